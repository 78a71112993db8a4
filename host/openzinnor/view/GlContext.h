// The process's one OpenGL context: EGL on Mesa's surfaceless platform, made on
// first use, with an exact 8-bit RGBA configuration and a desktop
// compatibility context (OpenGL 1.x immediate mode and GLU work in it).
#pragma once

#include <string>

namespace zinnor::view {

class GlContext {
  public:
    /// The context (made on the first call that needs it).
    static GlContext& instance();

    /// Makes the context current, creating it the first time. False when no
    /// context can be made; `failure()` then says why, and every later call
    /// fails the same way without trying again.
    bool makeCurrent();
    /// Whether a context exists or can be made (tries once).
    bool available() { return makeCurrent(); }
    /// Why no context could be made ("" while none failed).
    const std::string& failure() const { return m_failure; }
    /// What was made: the GL version and renderer and the configuration chosen
    /// ("4.5 (Compatibility Profile) Mesa 22.3.6, llvmpipe; EGL config 23: RGBA 8/8/8/8, depth 24,
    /// stencil 8").
    const std::string& description() const { return m_description; }
    /// The largest colour buffer side the context supports.
    int maxSize() const { return m_maxSize; }

    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

  private:
    GlContext() = default;
    bool create();

    enum class State { Untried, Ready, Failed } m_state = State::Untried;
    void* m_display = nullptr;
    void* m_context = nullptr;
    std::string m_failure;
    std::string m_description;
    int m_maxSize = 0;
};

/// The message every view operation gives when there is no context:
/// "no OpenGL context for the 3D view: REASON".
std::string noContextMessage();

}  // namespace zinnor::view
