// ZWindowSystem: the window system's side of a 3D view: device contexts and the buffer swap.
#pragma once

#include <Foundation/ZApi.h>

/// A handle to the window-system device context of a 3D view
/// (Z3dView::deviceContext). It names the view's drawing surface; a plug-in
/// only passes it back to the window system (SwapBuffers). A null handle names
/// no view.
typedef const void* ZDeviceContext;

/// The small part of the window system that tool contexts use. The host's 3D
/// views are offscreen (see Z3dView), so there is no window to show; a buffer
/// swap finishes the drawing and keeps a snapshot of the view's overlay plane,
/// which is what a user would have seen on the screen. The host counts the
/// swaps and keeps the last snapshot of each view (its `view -saveOverlay`
/// command writes it as a picture).
///
/// Call on the host's thread, while drawing in a view (between its beginGL
/// and endGL), like every SDK call.
class ZAPI ZWindowSystem {
  public:
    /// Finishes the OpenGL drawing of the view whose device context this is
    /// and snapshots its overlay plane. Returns false, doing nothing, for a
    /// context that is not a live view's (null, stale or made up), or when the
    /// view has no OpenGL context.
    static bool swapBuffers(ZDeviceContext context);
    /// How many buffer swaps the view whose context this is has had (0 for
    /// anything that is not a live view's).
    static unsigned swapCount(ZDeviceContext context);
};

/// The window system's buffer swap, as drawing code calls it after drawing a
/// frame: `SwapBuffers(view.deviceContext())`. See ZWindowSystem::swapBuffers.
inline bool SwapBuffers(ZDeviceContext context) {
    return ZWindowSystem::swapBuffers(context);
}
