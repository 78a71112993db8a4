// The overlay recipe the tool contexts share.
#include "tools/overlay.h"

#include <OpenZinnor/ZWindowSystem.h>

#include <GL/gl.h>
#include <GL/glu.h>

namespace overlay {

// Maps modifier keys to a list adjustment and brackets overlay drawing: beginDottedPixelLines sets
// matrices, stipple and colour, the caller draws, then show swaps the buffers and ends the
// stipple.
ZGlobal::ListAdjustment adjustmentFor(const ZEvent& event) {
    const bool shift = event.isModifierShift();
    const bool control = event.isModifierControl();
    // Tested first, since either single-key test below would also match with both held.
    if (shift && control) return ZGlobal::kAddToList;
    if (shift) return ZGlobal::kXORWithList;
    if (control) return ZGlobal::kRemoveFromList;
    return ZGlobal::kReplaceList;
}

void beginDottedPixelLines(const Z3dView& view) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, static_cast<GLdouble>(view.portWidth()), 0.0,
               static_cast<GLdouble>(view.portHeight()));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.375f, 0.375f, 0.0f);
    // Alternate bits are set, so every other pixel is drawn.
    glLineStipple(1, 0x5555);
    glLineWidth(1.0f);
    glEnable(GL_LINE_STIPPLE);
    useOverlayColor();
}

void useOverlayColor() {
    glIndexi(2);
}

void show(const Z3dView& view) {
    SwapBuffers(view.deviceContext());
    glDisable(GL_LINE_STIPPLE);
}

}  // namespace overlay
