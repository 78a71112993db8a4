// The dotted rectangle the selection tools draw in a view's overlay.
#pragma once

namespace zinnor::view {

class View;

/// Clears the overlay and draws a dotted loop (every other pixel lit) through
/// the corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) in port pixels, then
/// swaps, as the marquee tool does. The overlay must be the drawing target.
void drawMarquee(View& view, int x0, int y0, int x1, int y1);

}  // namespace zinnor::view
