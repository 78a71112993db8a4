// What the tool contexts share: the list adjustment the modifier keys choose,
// and the recipe for drawing in a view's overlay plane in port pixels.
#pragma once

#include <OpenZinnor/Z3dView.h>
#include <OpenZinnor/ZEvent.h>
#include <OpenZinnor/ZGlobal.h>

namespace overlay {

/// How a selection made with the modifiers of `event` combines with the
/// existing one: neither Shift nor Control replaces (0), Shift alone toggles
/// (1), Shift with Control adds (2), Control alone removes (3).
ZGlobal::ListAdjustment adjustmentFor(const ZEvent& event);

/// Sets up drawing in port pixels: an orthographic projection over the port
/// (0 to portWidth, 0 to portHeight), the model-view moved by (0.375, 0.375)
/// so that integer vertices fall on pixel centres, and 1-pixel dotted lines
/// (stipple factor 1, pattern 0x5555) in overlay colour index 2. The matrices
/// are not saved: the view loads its own at its next beginGL.
void beginDottedPixelLines(const Z3dView& view);

/// Colour index 2 of the overlay, for drawing in the view's own projection.
void useOverlayColor();

/// Shows what was drawn in the overlay (the window system's buffer swap on the
/// view's device context), then turns the stipple off again.
void show(const Z3dView& view);

}  // namespace overlay
