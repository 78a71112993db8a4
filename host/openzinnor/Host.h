// The host: one per process. Owns the scene, the registries, the undo queue and
// the interpreter; the application reaches it through the SDK's ZApplication,
// the host's tests and benchmarks directly.
#pragma once

#include <string>
#include <vector>

namespace zinnor {

namespace lang {
class Interpreter;
}

class Host {
  public:
    static Host& instance();

    /// The command-language interpreter, with the host's commands attached.
    lang::Interpreter& interpreter();

    /// Folders where `loadPlugin NAME` looks for NAME.so, in order. By default
    /// the build's plug-in folder (or ZINNOR_PLUGIN_PATH, colon-separated).
    void setPluginSearchPath(const std::vector<std::string>& folders);
    const std::vector<std::string>& pluginSearchPath() const;

    /// Sources the startup scripts shipped with the host (the render-node window
    /// and tool procedures). Runs once; later calls do nothing.
    void runStartupScripts();

    /// Unloads every plug-in and clears the scene; used at exit and between tests.
    void shutdown();

  private:
    Host();
    ~Host() = default;
};

}  // namespace zinnor
