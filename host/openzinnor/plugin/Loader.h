// Loading and unloading plug-in libraries.
#pragma once

#include "plugin/Registry.h"

#include <Foundation/ZStatus.h>

#include <functional>
#include <string>
#include <vector>

namespace zinnor {

class Loader {
  public:
    explicit Loader(Registry& registry);
    ~Loader();

    /// Finds NAME.so in the search path (or takes a path), opens it, checks its
    /// three symbols and its API version, and calls initializePlugin. A failed
    /// initialisation is reported, whatever it registered is removed, and the
    /// library is closed. `name` receives the plug-in's name.
    ZStatus load(const std::string& nameOrPath, std::string& name);
    /// Calls uninitializePlugin; refuses to close a library that still has
    /// registrations (naming them); otherwise destroys everything made by its
    /// code and really closes it.
    ZStatus unload(const std::string& name);
    /// Unloads every plug-in, newest first (at exit).
    void unloadAll();

    PluginRecord* find(const std::string& name) const;
    const std::vector<Ref<PluginRecord>>& plugins() const { return m_plugins; }

    std::vector<std::string> searchPath;
    /// Called before a library closes, to destroy what its code made (nodes,
    /// queued commands, contexts, solver instances, data values).
    std::function<void(PluginRecord*)> releaseCode;

  private:
    std::string locate(const std::string& nameOrPath, std::string& error) const;
    void close(PluginRecord* plugin);

    Registry& m_registry;
    std::vector<Ref<PluginRecord>> m_plugins;
};

}  // namespace zinnor
