// ZWindowSystem: the buffer swap of the offscreen views.
#include <OpenZinnor/ZWindowSystem.h>

#include "view/View.h"

// A context that maps to no view gives false here and a count of 0 from swapCount, so neither call
// dereferences null.
bool ZWindowSystem::swapBuffers(ZDeviceContext context) {
    zinnor::view::View* v = zinnor::view::View::fromDeviceContext(context);
    return v && v->swapBuffers();
}

unsigned ZWindowSystem::swapCount(ZDeviceContext context) {
    zinnor::view::View* v = zinnor::view::View::fromDeviceContext(context);
    return v ? v->swapCount() : 0;
}
