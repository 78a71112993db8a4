/*
 * Makes one OpenGL context through EGL with no window or surface, and makes it current on request.
 * The first `makeCurrent` runs `create`, whose outcome is remembered for good. `create` goes from
 * display to configuration to context, then reads the limits and description, which needs the
 * context to be current. When a step fails it records the reason for `failure()`, and once the
 * display is initialised it also terminates it.
 */
#include "view/GlContext.h"

#include "view/Gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <string>

namespace zinnor::view {

namespace {

// `eglGetError` reports on the latest EGL call and resets the error, so this must run before any
// cleanup call.
std::string eglError(const char* call) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(call) + " failed (EGL error " + code + ")";
}

// The value stays 0 if the query fails, so such a configuration does not pass the size tests in
// `create`.
int attribute(EGLDisplay display, EGLConfig config, EGLint name) {
    EGLint value = 0;
    eglGetConfigAttrib(display, config, name, &value);
    return value;
}

}  // namespace

GlContext& GlContext::instance() {
    // It is never deleted, so code that runs during process exit can still reach it.
    static GlContext* context = new GlContext;  // lives as long as the process
    return *context;
}

bool GlContext::makeCurrent() {
    if (m_state == State::Untried) m_state = create() ? State::Ready : State::Failed;
    if (m_state != State::Ready) return false;
    // EGL tracks the current context per thread, so the check concerns the calling thread and
    // saves a needless switch.
    if (eglGetCurrentContext() == static_cast<EGLContext>(m_context)) return true;
    return eglMakeCurrent(static_cast<EGLDisplay>(m_display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(m_context)) == EGL_TRUE;
}

bool GlContext::create() {
    // This is an extension function, so its address is asked for at run time and may be null.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        m_failure = "EGL has no platform displays (eglGetPlatformDisplayEXT is missing)";
        return false;
    }
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        m_failure =
            "the surfaceless EGL platform is not available (is Mesa's EGL driver, "
            "libegl-mesa0, installed?)";
        return false;
    }
    // The bound API decides what kind of context `eglCreateContext` makes. EGL's default is OpenGL
    // ES, so desktop OpenGL has to be bound before that call.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        m_failure = eglError("eglBindAPI(EGL_OPENGL_API)");
        eglTerminate(display);
        return false;
    }
    // Every configuration is looked at: the driver offers 10-bit ones first,
    // which would change colours read back, so an exact 8-bit one is taken.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_NONE};
    EGLint count = 0;
    // With a null array the call gives just the number of matches, which sizes the vector for the
    // second call.
    eglChooseConfig(display, wanted, nullptr, 0, &count);
    std::vector<EGLConfig> configs(static_cast<size_t>(count > 0 ? count : 0));
    if (count > 0) eglChooseConfig(display, wanted, configs.data(), count, &count);
    EGLConfig chosen = nullptr;
    int chosenIndex = -1;
    for (int i = 0; i < count; ++i) {
        EGLConfig c = configs[static_cast<size_t>(i)];
        // EGL treats the requested colour sizes as minimums, so a 10-bit red also satisfies a
        // request for 8; hence the equality tests. Depth is not in `wanted` and is checked only
        // here. The first match wins.
        if (attribute(display, c, EGL_RED_SIZE) == 8 &&
            attribute(display, c, EGL_GREEN_SIZE) == 8 &&
            attribute(display, c, EGL_BLUE_SIZE) == 8 &&
            attribute(display, c, EGL_ALPHA_SIZE) == 8 &&
            attribute(display, c, EGL_DEPTH_SIZE) >= 24) {
            chosen = c;
            chosenIndex = i;
            break;
        }
    }
    // This covers both an empty list of configurations and one in which none passed.
    if (!chosen) {
        m_failure =
            "EGL offers no configuration with exactly 8 bits of red, green, blue and "
            "alpha and a 24-bit depth buffer";
        eglTerminate(display);
        return false;
    }
    // A desktop context with the compatibility profile: the fixed-function
    // pipeline, immediate mode and GLU, besides framebuffer objects.
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, chosen, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        m_failure = eglError("eglCreateContext");
        eglTerminate(display);
        return false;
    }
    // The views draw into framebuffer objects, so the context needs no surface.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        m_failure = eglError("eglMakeCurrent without a surface");
        // The context belongs to the display, so it is destroyed before the display is terminated.
        eglDestroyContext(display, context);
        eglTerminate(display);
        return false;
    }
    // The handles are stored only once everything that can fail has succeeded, so they stay null
    // after a failure.
    m_display = display;
    m_context = context;
    GLint maxRenderbuffer = 0, maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    // The smallest limit wins: a renderbuffer limit of 16384 with viewport limits of 16384 by 8192
    // gives 8192.
    m_maxSize = std::min({maxRenderbuffer, maxViewport[0], maxViewport[1]});
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    char config[160];
    std::snprintf(config, sizeof config, "EGL %d.%d config %d: RGBA 8/8/8/8, depth %d, stencil %d",
                  major, minor, chosenIndex, attribute(display, chosen, EGL_DEPTH_SIZE),
                  attribute(display, chosen, EGL_STENCIL_SIZE));
    // `glGetString` may return null, which must not reach `std::string`, so "?" takes its place.
    m_description =
        std::string(version ? version : "?") + ", " + (renderer ? renderer : "?") + "; " + config;
    return true;
}

std::string noContextMessage() {
    GlContext& gl = GlContext::instance();
    // Called for its side effect: without a first attempt to make the context, `failure()` would
    // still be empty.
    gl.available();
    return "no OpenGL context for the 3D view: " + gl.failure();
}

}  // namespace zinnor::view
