// An offscreen 3D view: a camera, a port, the colour buffer the scene is drawn
// into and an overlay plane the tools draw into, both framebuffer objects of
// the process's OpenGL context.
#pragma once

#include "base/Object.h"
#include "dag/Dag.h"
#include "view/Projection.h"
#include "view/SelectMode.h"

#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZFn.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zinnor {

class Graph;
struct ActiveSelection;

namespace view {

/// RGBA pixels, 8 bits a channel, bottom row first (as OpenGL reads them).
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool empty() const { return rgba.empty(); }
    const uint8_t* at(int x, int y) const {
        return rgba.data() +
               (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    }
};

/// The colour the overlay's colour index 2 is drawn in (there is no
/// colour-index mode, so the overlay is RGBA and the tools' index is shown in
/// this fixed colour).
constexpr float kOverlayColor[3] = {1.0f, 0.85f, 0.1f};

class View : public ObjectImpl {
  public:
    static constexpr int kDefaultWidth = 640;
    static constexpr int kDefaultHeight = 480;

    View(Graph& graph, ActiveSelection& selection, SelectMode& mode);
    ~View() override;
    ZFn::Type apiType() const override { return ZFn::kInvalid; }

    /// The view behind a device context handle, or null for anything that is
    /// not a live view's.
    static View* fromDeviceContext(const void* context);
    const void* deviceContext() const { return this; }

    // --- camera and port ----------------------------------------------------------
    /// The camera by name: a camera shape or the transform above one.
    const std::string& cameraName() const { return m_camera; }
    /// Looks through another camera; fails, changing nothing, for a name that is
    /// not a camera in the scene.
    ZStatus setCamera(const std::string& name);
    /// The route to the camera shape; empty when the camera has left the scene.
    dag::Path cameraRoute() const;
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// Resizes the port; fails, changing nothing, for sizes below 1 or above
    /// what the OpenGL context supports (16384 with Mesa's software driver).
    ZStatus setSize(int width, int height);
    /// The size portWidth and portHeight report, where a test makes it differ
    /// from the port (0: the port's own).
    void setReportedSize(int width, int height) {
        m_reportedWidth = width;
        m_reportedHeight = height;
    }
    int reportedWidth() const { return m_reportedWidth > 0 ? m_reportedWidth : m_width; }
    int reportedHeight() const { return m_reportedHeight > 0 ? m_reportedHeight : m_height; }
    /// The camera's projection onto the port (no camera: identity matrices).
    Projection projection() const;

    // --- drawing state, as the SDK's Z3dView drives it ---------------------------
    /// Makes the context current with this view's buffer (the overlay while
    /// overlay drawing is on) and its camera's matrices loaded; nests.
    ZStatus beginGL();
    ZStatus endGL();
    ZStatus beginOverlayDrawing();
    ZStatus endOverlayDrawing();
    /// Clears the overlay to 0 (transparent black), leaving other state alone.
    ZStatus clearOverlayPlane();
    /// Finishes drawing and keeps a snapshot of the overlay: what the user saw.
    ZStatus swapBuffers();
    /// Ends whatever a tool left begun (a tool switched off mid-gesture).
    void resetDrawingState();
    bool inGL() const { return m_glDepth > 0; }
    bool inOverlay() const { return m_overlay; }
    unsigned swapCount() const { return m_swaps; }
    const Pixels& lastOverlay() const { return m_lastOverlay; }

    /// Redraws the scene into the colour buffer. While a tool draws (between
    /// its beginGL and endGL) the state it relies on is put back afterwards.
    ZStatus refresh();
    unsigned refreshCount() const { return m_refreshes; }

    /// Reads the colour buffer (or the overlay plane as it is now).
    ZStatus read(Pixels& out, bool overlay);
    /// Writes what the view shows as a PNG: the colour buffer, with the overlay
    /// laid over it while a tool draws there.
    ZStatus saveView(const std::string& path);
    /// Writes the last overlay snapshot as a PNG, laid over the colour buffer as
    /// it was when the snapshot was taken.
    ZStatus saveOverlay(const std::string& path);

    // --- for the tests ------------------------------------------------------------
    /// Replaces the scene in `refresh`: called with the buffer bound and cleared.
    std::function<void()> drawOverride;
    /// Forgets the overlay snapshot (as if nothing had been swapped yet).
    void forgetSnapshot() {
        m_lastOverlay = Pixels();
        m_colorAtSnapshot = Pixels();
    }
    /// A floating-point colour buffer, read back unclamped (only tests need one).
    ZStatus setFloatColor(bool on);
    bool floatColor() const { return m_float; }

    /// Draws a plug-in locator (its own `draw`), set by the API layer; called
    /// inside refresh with the locator's world matrix loaded.
    std::function<void(View&, NodeImpl* shape, const dag::Path& route, bool selected)> drawLocator;
    /// Runs `drawLocator` for one locator of the scene being drawn.
    void drawPluginLocator(NodeImpl* shape, const dag::Path& route, bool selected);
    /// Whether a locator's draw is running (its beginGL keeps the matrices).
    bool inDrawPass() const { return m_drawPass; }

    Graph& graph() const { return m_graph; }
    ActiveSelection& selection() const { return m_selection; }
    SelectMode& selectMode() const { return m_mode; }

  private:
    bool ensureBuffers(std::string& error);
    void releaseBuffers();
    void bindTarget();
    void loadCameraMatrices();
    void readBuffer(unsigned framebuffer, Pixels& out);

    Graph& m_graph;
    ActiveSelection& m_selection;
    SelectMode& m_mode;
    std::string m_camera = "persp";
    int m_width = kDefaultWidth, m_height = kDefaultHeight;
    int m_reportedWidth = 0, m_reportedHeight = 0;
    bool m_float = false;

    // Framebuffer objects, made for a size and remade when it changes.
    unsigned m_fbo = 0, m_color = 0, m_depth = 0;
    unsigned m_overlayFbo = 0, m_overlayColor = 0;
    int m_bufferWidth = 0, m_bufferHeight = 0;
    bool m_bufferFloat = false;

    int m_glDepth = 0;
    bool m_overlay = false;
    bool m_drawPass = false;
    unsigned m_swaps = 0, m_refreshes = 0;
    Pixels m_lastOverlay;
    Pixels m_colorAtSnapshot;
};

}  // namespace view
}  // namespace zinnor
