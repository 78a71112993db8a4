/*
 * Keeps two framebuffers for a view, one for the scene and one for the overlay, and turns them
 * into snapshots and PNG files. beginGL, refresh, read and the overlay calls first go through
 * ensureBuffers, which makes the context current and remakes the buffers when the port's size or
 * format has changed. bindTarget then picks the framebuffer by m_overlay, so that flag must be
 * right before it runs. swapBuffers copies both buffers to memory; saveOverlay works from those
 * copies, while saveView reads the live buffers.
 */
#include "view/View.h"

#include "base/Diagnostics.h"
#include "dg/Graph.h"
#include "render/Image.h"
#include "select/Selection.h"
#include "view/Gl.h"
#include "view/GlContext.h"
#include "view/SceneDraw.h"

#include <algorithm>
#include <set>

namespace zinnor::view {

namespace {

std::set<const View*>& liveViews() {
    // Allocated once and never deleted, so a view destroyed during static destruction can still
    // erase itself from the set.
    static auto* views = new std::set<const View*>;
    return *views;
}

/// The camera shape a name refers to: the camera itself or the first camera
/// shape under a transform.
NodeImpl* cameraShapeOf(NodeImpl* n) {
    if (!n) return nullptr;
    if (n->type->apiType == ZFn::kCamera) return n;
    if (!dag::isTransform(n)) return nullptr;
    // Looks one level down only; a camera below a nested transform is not found from here.
    for (NodeImpl* c : dag::childrenOf(n))
        if (c->type->apiType == ZFn::kCamera) return c;
    return nullptr;
}

/// Lays `over` (alpha as coverage) onto `under`, both of one size.
void composite(Pixels& under, const Pixels& over) {
    for (size_t i = 0; i + 3 < under.rgba.size() && i + 3 < over.rgba.size(); i += 4) {
        const unsigned a = over.rgba[i + 3];
        // A rounded integer blend. White at alpha 128 over black gives (255 * 128 + 0 + 127) / 255
        // = 128; alpha 0 keeps the lower value and alpha 255 replaces it.
        for (size_t c = 0; c < 3; ++c)
            under.rgba[i + c] = static_cast<uint8_t>(
                (over.rgba[i + c] * a + under.rgba[i + c] * (255 - a) + 127) / 255);
        under.rgba[i + 3] = 255;
    }
}

ZStatus writePng(const Pixels& pixels, const std::string& path) {
    render::Image image;
    image.resize(pixels.width, pixels.height);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const uint8_t* p = pixels.at(x, pixels.height - 1 - y);  // the file's top row first
            float* q = image.pixel(x, y);
            for (int c = 0; c < 3; ++c) q[c] = static_cast<float>(p[c]) / 255.0f;
            q[3] = 1.0f;
        }
    return render::writeImage(image, path);
}

}  // namespace

View::View(Graph& graph, ActiveSelection& selection, SelectMode& mode)
    : m_graph(graph), m_selection(selection), m_mode(mode) {
    liveViews().insert(this);
}

View::~View() {
    liveViews().erase(this);
    releaseBuffers();
}

View* View::fromDeviceContext(const void* context) {
    auto& views = liveViews();
    // The handle is only compared as a pointer, never dereferenced, so a stale or foreign one
    // simply is not found.
    auto it = views.find(static_cast<const View*>(context));
    return it == views.end() ? nullptr : const_cast<View*>(*it);
}

ZStatus View::setCamera(const std::string& name) {
    NodeImpl* n = m_graph.find(name);
    if (!n) return ZStatus(ZS::kInvalidParameter, "no node named '" + name + "'");
    if (!cameraShapeOf(n)) return ZStatus(ZS::kInvalidParameter, "'" + name + "' is not a camera");
    // The name is kept, not the node, so cameraRoute looks it up afresh each time and no pointer
    // can dangle when the camera is deleted.
    m_camera = name;
    return ZS::kSuccess;
}

dag::Path View::cameraRoute() const {
    NodeImpl* n = m_graph.find(m_camera);
    NodeImpl* shape = cameraShapeOf(n);
    if (!shape) return {};
    return dag::firstPath(shape);
}

ZStatus View::setSize(int width, int height) {
    GlContext& gl = GlContext::instance();
    // Without a context there is no limit to ask for, so a fixed one lets the size still be
    // checked and set.
    const int most = gl.available() ? gl.maxSize() : 16384;
    if (width < 1 || height < 1 || width > most || height > most)
        return ZStatus(ZS::kInvalidParameter,
                       "a port of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels is refused: each side must be 1 to " + std::to_string(most));
    m_width = width;
    m_height = height;
    return ZS::kSuccess;
}

Projection View::projection() const {
    return projectionOf(cameraRoute(), m_width, m_height);
}

ZStatus View::setFloatColor(bool on) {
    m_float = on;
    return ZS::kSuccess;
}

// --- buffers -----------------------------------------------------------------------

bool View::ensureBuffers(std::string& error) {
    if (!GlContext::instance().makeCurrent()) {
        error = noContextMessage();
        return false;
    }
    // setSize and setFloatColor only record what is wanted; the mismatch is found here, at the
    // next use, and the old contents are then lost.
    if (m_fbo && m_bufferWidth == m_width && m_bufferHeight == m_height && m_bufferFloat == m_float)
        return true;
    releaseBuffers();
    glGenFramebuffers(1, &m_fbo);
    glGenRenderbuffers(1, &m_color);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_color);
    glRenderbufferStorage(GL_RENDERBUFFER, m_float ? GL_RGBA32F : GL_RGBA8, m_width, m_height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_width, m_height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              m_depth);
    // The status call reports on the framebuffer bound at that moment, so it must come before the
    // overlay's is bound. Both results are judged together below, and one cleanup serves either
    // failure.
    const GLenum mainStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glGenFramebuffers(1, &m_overlayFbo);
    glGenRenderbuffers(1, &m_overlayColor);
    glBindRenderbuffer(GL_RENDERBUFFER, m_overlayColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_width, m_height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_overlayFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              m_overlayColor);
    const GLenum overlayStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (mainStatus != GL_FRAMEBUFFER_COMPLETE || overlayStatus != GL_FRAMEBUFFER_COMPLETE) {
        // Also zeroes m_fbo, so the next call tries again instead of taking a half-made set for a
        // match.
        releaseBuffers();
        error = "the view's framebuffers for " + std::to_string(m_width) + " x " +
                std::to_string(m_height) + " pixels could not be made";
        return false;
    }
    // Lets float reads return values outside 0 to 1. The setting belongs to the context, not to
    // this framebuffer.
    if (m_float) glClampColor(GL_CLAMP_READ_COLOR, GL_FALSE);
    // A new port starts empty: the background in the colour buffer, 0 in the overlay.
    glClearColor(0, 0, 0, 0);
    // The overlay's framebuffer is still bound from its status check, so this clears the overlay.
    // It has no depth attachment, hence the colour bit alone.
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glClearColor(colors::kBackground[0], colors::kBackground[1], colors::kBackground[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    m_bufferWidth = m_width;
    m_bufferHeight = m_height;
    m_bufferFloat = m_float;
    return true;
}

void View::releaseBuffers() {
    // A view that never drew has no buffers, and its destructor then leaves the context alone.
    if (!m_fbo && !m_overlayFbo) return;
    if (GlContext::instance().makeCurrent()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const GLuint fbos[2] = {m_fbo, m_overlayFbo};
        const GLuint rbs[3] = {m_color, m_depth, m_overlayColor};
        glDeleteFramebuffers(2, fbos);
        glDeleteRenderbuffers(3, rbs);
    }
    // Reset even when the context could not be made current. No port can have a side of 0, so
    // these sizes never match one.
    m_fbo = m_color = m_depth = m_overlayFbo = m_overlayColor = 0;
    m_bufferWidth = m_bufferHeight = 0;
}

void View::bindTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, m_overlay ? m_overlayFbo : m_fbo);
    glViewport(0, 0, m_width, m_height);
}

void View::loadCameraMatrices() {
    const Projection p = projection();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(&p.projection[0][0]);
    // Loaded second, which leaves callers in modelview mode.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(&p.view[0][0]);
}

// --- the drawing state ---------------------------------------------------------------

ZStatus View::beginGL() {
    std::string error;
    if (!ensureBuffers(error)) return ZStatus(ZS::kFailure, error);
    // Counted only once the buffers exist, so a beginGL that failed must not be paired with an
    // endGL.
    ++m_glDepth;
    bindTarget();
    // A locator drawing inside the host's pass keeps the matrices the host set
    // for it (its world matrix); anyone else gets the camera's.
    if (!m_drawPass) loadCameraMatrices();
    return ZS::kSuccess;
}

ZStatus View::endGL() {
    if (m_glDepth == 0) return ZStatus(ZS::kFailure, "endGL without beginGL");
    glFlush();
    --m_glDepth;
    return ZS::kSuccess;
}

ZStatus View::beginOverlayDrawing() {
    std::string error;
    if (!ensureBuffers(error)) return ZStatus(ZS::kFailure, error);
    // Set before bindTarget, which reads it. Until endOverlayDrawing, a tool's beginGL also lands
    // in the overlay.
    m_overlay = true;
    bindTarget();
    glColor3fv(kOverlayColor);
    return ZS::kSuccess;
}

ZStatus View::endOverlayDrawing() {
    if (!m_overlay) return ZStatus(ZS::kFailure, "endOverlayDrawing without beginOverlayDrawing");
    std::string error;
    if (!ensureBuffers(error)) return ZStatus(ZS::kFailure, error);
    // Dropped only after the buffers are known to be usable; on failure overlay drawing stays on.
    m_overlay = false;
    bindTarget();
    return ZS::kSuccess;
}

ZStatus View::clearOverlayPlane() {
    std::string error;
    if (!ensureBuffers(error)) return ZStatus(ZS::kFailure, error);
    // A tool may call this in the middle of its drawing, so the state changed here is saved and
    // put back. The scissor test and colour mask have to be lifted, or the clear would miss pixels
    // or channels. Only the draw binding moves; the read binding stays.
    GLint drawBinding = 0;
    GLfloat clearColor[4];
    GLboolean mask[4];
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_overlayFbo);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
    return ZS::kSuccess;
}

ZStatus View::swapBuffers() {
    std::string error;
    if (!ensureBuffers(error)) return ZStatus(ZS::kFailure, error);
    glFinish();
    // Both buffers are copied at the same moment, so saveOverlay can pair the overlay with the
    // scene it was drawn over even after later refreshes. The live overlay is not cleared.
    readBuffer(m_overlayFbo, m_lastOverlay);
    readBuffer(m_fbo, m_colorAtSnapshot);
    ++m_swaps;
    return ZS::kSuccess;
}

void View::resetDrawingState() {
    // Taken before the flags are reset. When nothing was begun, the overlay's pixels and the GL
    // bindings stay as they are.
    const bool drew = m_glDepth > 0 || m_overlay;
    m_glDepth = 0;
    m_overlay = false;
    if (drew && m_fbo && GlContext::instance().makeCurrent()) {
        clearOverlayPlane();
        // clearOverlayPlane puts back the binding it found, which may be the overlay; with
        // m_overlay now false this moves drawing to the colour buffer.
        bindTarget();
    }
}

ZStatus View::refresh() {
    std::string error;
    if (!ensureBuffers(error)) return ZStatus(ZS::kFailure, error);
    const Projection p = projection();
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, m_width, m_height);
    glMatrixMode(GL_PROJECTION);
    // Projection and modelview have separate stacks, so each is pushed, and later popped, in its
    // own mode.
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The scene goes into the colour buffer even while a tool draws in the overlay.
    const bool overlay = m_overlay;
    // A beginGL made during the pass, as by a locator, binds by this flag and must reach the
    // colour buffer too.
    m_overlay = false;
    if (drawOverride) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawOverride();
    } else {
        drawScene(*this, p);
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    m_overlay = overlay;
    // A tool in the middle of its drawing goes on where it was.
    bindTarget();
    // The current colour is not covered by the matrix stacks, and drawing the scene may have
    // changed it.
    if (m_overlay) glColor3fv(kOverlayColor);
    glFlush();
    ++m_refreshes;
    return ZS::kSuccess;
}

void View::drawPluginLocator(NodeImpl* shape, const dag::Path& route, bool selected) {
    if (!drawLocator) return;
    // Spans just this call, so a beginGL outside a locator's draw loads the camera's matrices
    // again.
    m_drawPass = true;
    drawLocator(*this, shape, route, selected);
    m_drawPass = false;
}

// --- reading back --------------------------------------------------------------------

void View::readBuffer(unsigned framebuffer, Pixels& out) {
    GLint readBinding = 0, alignment = 4, rowLength = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Rows must be packed tightly, because Pixels::at steps width * 4 bytes a row. With an
    // alignment of 8, a row of 3 pixels would take 16 bytes instead of 12. The caller's pack
    // settings are put back below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    out.width = m_width;
    out.height = m_height;
    out.rgba.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 0);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
}

ZStatus View::read(Pixels& out, bool overlay) {
    std::string error;
    if (!ensureBuffers(error)) return ZStatus(ZS::kFailure, error);
    glFinish();
    readBuffer(overlay ? m_overlayFbo : m_fbo, out);
    return ZS::kSuccess;
}

ZStatus View::saveView(const std::string& path) {
    Pixels pixels;
    ZStatus s = read(pixels, false);
    if (!s) return s;
    // Overlay pixels can outlast endOverlayDrawing, but they are laid over the picture only while
    // overlay drawing is on.
    if (m_overlay) {
        Pixels over;
        read(over, true);
        composite(pixels, over);
    }
    return writePng(pixels, path);
}

ZStatus View::saveOverlay(const std::string& path) {
    // Empty until the first swapBuffers, and again after forgetSnapshot.
    if (m_lastOverlay.empty())
        return ZStatus(ZS::kFailure,
                       "there is no overlay snapshot yet: no tool has drawn in the overlay");
    // A copy, since composite writes into its first argument; the snapshot can be saved again
    // unchanged.
    Pixels pixels = m_colorAtSnapshot;
    composite(pixels, m_lastOverlay);
    return writePng(pixels, path);
}

}  // namespace zinnor::view
