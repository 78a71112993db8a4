// Z3dView: a 3D view of the scene: its camera, its port, and OpenGL drawing into it.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZColor.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZWindowSystem.h>

#include <vector>

/// A handle to one of the host's 3D views. A view looks at the scene through a
/// camera (a perspective camera, or one of the orthographic ones such as
/// "top", "front" and "side") onto a port of portWidth × portHeight pixels.
/// Port coordinates are pixels with their origin at the port's lower left
/// corner; pixel (x, y) covers [x, x + 1) × [y, y + 1).
///
/// The views are offscreen: each draws with OpenGL into a colour buffer of the
/// port's size, in the host's one OpenGL context (a desktop compatibility
/// context, so OpenGL 1.x immediate mode and GLU work). Beside it, each view
/// has an overlay plane: a second buffer that tools draw rubber bands into
/// while the scene stays as it is. The overlay is cleared to 0; it has no real
/// colour indices (the context is RGBA), so while overlay drawing is on the
/// current colour is the overlay's fixed colour, which stands for colour index
/// 2 (`glIndexi` changes nothing).
///
/// Drawing: OpenGL calls made between `beginGL` and `endGL` draw into the
/// view; between `beginOverlayDrawing` and `endOverlayDrawing` they draw into
/// its overlay. beginGL loads the view's camera projection (GL_PROJECTION)
/// and view matrix (GL_MODELVIEW) and sets the viewport to the port, so
/// world-space vertices land where the view shows them; the host loads them
/// afresh at every beginGL and every redraw, so a tool may change them freely.
/// During the host's own redraw, a locator's `draw` (ZPxLocatorNode) finds its
/// world matrix already on the model-view matrix, and beginGL there keeps it.
///
/// Projection: drawing, `worldToView`, `viewToWorld` and the host's picking
/// (ZGlobal::selectFromScreen) use one and the same projection of the camera
/// onto the port.
///
/// A Z3dView is a small value: copies refer to the same view. An empty one
/// (made by the default constructor, or returned with a failure) refers to
/// none, and every call on it fails with kInvalidParameter "the view handle is
/// empty". When the host has no OpenGL context (no OpenGL driver is installed)
/// the calls that draw or read pixels fail with kFailure "no OpenGL context for
/// the 3D view: ...", saying why; the others work.
///
/// Threading: the host's thread, like every SDK call; nothing here may be kept
/// across calls except the handle itself.
///
/// Example, a tool drawing a line in the overlay during a drag:
/// \code
///     ZStatus LineContext::doDrag(ZEvent& event) {
///         short x, y;
///         event.getPosition(x, y);
///         m_view.clearOverlayPlane();
///         glMatrixMode(GL_PROJECTION);
///         glLoadIdentity();
///         gluOrtho2D(0.0, m_view.portWidth(), 0.0, m_view.portHeight());
///         glMatrixMode(GL_MODELVIEW);
///         glLoadIdentity();
///         glBegin(GL_LINES);
///         glVertex2i(m_startX, m_startY);
///         glVertex2i(x, y);
///         glEnd();
///         SwapBuffers(m_view.deviceContext());
///         return ZS::kSuccess;
///     }
/// \endcode
/// (m_view = ZGlobal::active3dView(), beginGL and beginOverlayDrawing at the
/// press; clearOverlayPlane, endOverlayDrawing and endGL at the release.)
class ZAPI Z3dView {
  public:
    /// How a locator is asked to draw (ZPxLocatorNode::draw); the codes are
    /// part of the API.
    enum DisplayStyle {
        kBoundingBox = 0,
        kFlatShaded = 1,
        kGouraudShaded = 2,
        kWireFrame = 3,
        kPoints = 4
    };
    /// What a drawn object is to the selection; the codes are part of the API.
    enum DisplayStatus {
        /// Selected.
        kActive = 0,
        /// Not selected.
        kDormant = 1,
        /// Hidden (never passed to a draw).
        kInvisible = 2,
        /// Selected, and the last object selected.
        kLead = 3
    };

    /// A handle referring to no view.
    Z3dView();
    Z3dView(const Z3dView& other);
    Z3dView& operator=(const Z3dView& other);
    ~Z3dView();

    /// The view the user works in: the one tool contexts get events from and
    /// captures read (the same as ZGlobal::active3dView). The host has one,
    /// from the start, looking through "persp" at 640 × 480. An empty handle
    /// with kFailure "no OpenGL context for the 3D view: ..." when the host
    /// cannot draw.
    static Z3dView active3dView(ZStatus* status = nullptr);

    /// Whether the handle refers to a view.
    bool isValid() const;

    // --- camera and port ---------------------------------------------------------------

    /// The path to the view's camera shape. Fails with kFailure "the view has
    /// no camera" when its camera has left the scene (deleted), leaving `camera`
    /// unchanged.
    ZStatus getCamera(ZDagPath& camera) const;
    /// Looks through another camera: a path to a camera shape or to the
    /// transform directly above one. Fails with kInvalidParameter "not a
    /// camera", changing nothing.
    ZStatus setCamera(const ZDagPath& camera);
    /// The port's size in pixels (0 for an empty handle).
    int portWidth(ZStatus* status = nullptr) const;
    int portHeight(ZStatus* status = nullptr) const;

    // --- projection ---------------------------------------------------------------------

    /// The pixel of the port that a world-space point lands on (the floor of
    /// its port position; it may lie outside the port). Returns false with
    /// kFailure "the point cannot be projected" when the point is behind a
    /// perspective camera (or on its eye plane), or its pixel lies outside the
    /// 16-bit range; `x` and `y` are unchanged then. Fails the same way when the
    /// view has no camera.
    bool worldToView(const ZPoint& worldPoint, short& x, short& y, ZStatus* status = nullptr) const;
    /// The world-space point on the camera's near clipping plane under the
    /// centre of pixel (x, y), and the unit direction of the ray from the eye
    /// through it (for an orthographic camera, its viewing direction). Fails
    /// with kFailure "the view has no camera".
    ZStatus viewToWorld(short x, short y, ZPoint& worldPoint, ZVector& worldVector) const;

    // --- drawing -------------------------------------------------------------------------

    /// Redraws the scene into the view's colour buffer: the shapes, what is
    /// selected highlighted, components of shapes in component mode, and the
    /// locators by their own draw. `all` (every view) and `force` (even when
    /// nothing changed) are accepted; this host always redraws the one view.
    /// A tool drawing in the overlay meanwhile keeps its overlay and state.
    ZStatus refresh(bool all = false, bool force = false);
    /// Makes the view's OpenGL context current with its colour buffer (the
    /// overlay while overlay drawing is on) as the target, the viewport set to
    /// the port and the camera's matrices loaded. Calls nest; each needs an
    /// endGL.
    ZStatus beginGL();
    /// Ends a beginGL: what was drawn is flushed. Fails with kFailure "endGL
    /// without beginGL".
    ZStatus endGL();
    /// Directs drawing to the overlay plane, with the overlay colour current.
    ZStatus beginOverlayDrawing();
    /// Directs drawing back to the colour buffer. Fails with kFailure
    /// "endOverlayDrawing without beginOverlayDrawing".
    ZStatus endOverlayDrawing();
    /// Clears the overlay plane to 0, erasing what was drawn there; nothing else
    /// (bound buffer, clear colour, scissor) changes.
    ZStatus clearOverlayPlane();
    /// Whether the view draws with colour indices: always false (the views are
    /// RGBA).
    bool isColorIndexMode(ZStatus* status = nullptr) const;
    /// Sets the current OpenGL drawing colour (red, green, blue; alpha 1).
    ZStatus setDrawColor(const ZColor& color);
    /// The view's device context, for SwapBuffers (null for an empty handle).
    ZDeviceContext deviceContext(ZStatus* status = nullptr) const;

    /// The colour buffer as it is now, or the overlay plane: portWidth ×
    /// portHeight pixels of 4 bytes (red, green, blue, alpha), the bottom row
    /// first, in place of what `rgba` held. Fails with kFailure when the host
    /// cannot draw.
    ZStatus readColorBuffer(std::vector<unsigned char>& rgba, bool overlay = false) const;

  private:
    friend struct zinnor::ApiAccess;
    ZObject m_view;  ///< the host's view
};
