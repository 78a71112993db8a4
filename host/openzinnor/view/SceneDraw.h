// Drawing the scene into a view's colour buffer.
#pragma once

namespace zinnor::view {

class View;
struct Projection;

/// Clears the bound colour buffer and draws the visible shapes through
/// `projection`: meshes shaded with their edges, curves, surfaces by their
/// isoparms, locators as crosses and the plug-ins' locators by their own draw;
/// what is selected in the highlight colour; the components of shapes in
/// component mode as points, the selected ones highlighted. Leaves the GL
/// state (attributes, matrices, client arrays) as it found it.
void drawScene(View& view, const Projection& projection);

/// The colours, for the tests that read pixels back.
namespace colors {
constexpr float kBackground[3] = {0.36f, 0.37f, 0.40f};
constexpr float kGrid[3] = {0.45f, 0.46f, 0.49f};
constexpr float kWire[3] = {0.05f, 0.05f, 0.22f};
constexpr float kSelected[3] = {0.26f, 1.0f, 0.64f};
constexpr float kSurface[3] = {0.62f, 0.62f, 0.66f};
constexpr float kComponent[3] = {0.55f, 0.05f, 0.60f};
constexpr float kSelectedComponent[3] = {1.0f, 1.0f, 0.0f};
}  // namespace colors

}  // namespace zinnor::view
