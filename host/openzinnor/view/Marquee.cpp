/*
 * Draws a dotted rectangle in window pixels on a view's overlay plane, clearing the plane first so
 * that the previous rectangle disappears.
 */
#include "view/Marquee.h"

#include "view/Gl.h"
#include "view/View.h"

namespace zinnor::view {

void drawMarquee(View& view, int x0, int y0, int x1, int y1) {
    view.clearOverlayPlane();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, with y growing upward from the bottom edge.
    glOrtho(0.0, view.width(), 0.0, view.height(), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.375f, 0.375f, 0.0f);  // integer vertices at pixel centres
    // The pattern has every other bit set, so lit and unlit pixels alternate.
    glLineStipple(1, 0x5555);
    glLineWidth(1.0f);
    glEnable(GL_LINE_STIPPLE);
    glColor3fv(kOverlayColor);
    glBegin(GL_LINE_LOOP);
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
    glEnd();
    view.swapBuffers();
    glDisable(GL_LINE_STIPPLE);
}

}  // namespace zinnor::view
