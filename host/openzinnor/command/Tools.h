// Tool contexts: the contexts the context commands made, the current tool and
// the state of the gesture the views' events make.
#pragma once

#include <OpenZinnor/ZPxNode.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZPxContext;
class ZPxToolCommand;

namespace zinnor {

class PluginRecord;

/// One context, owned by the host: what made it and what its tool command is.
struct ToolContextRecord {
    std::string name;         ///< "boxSelectToolContext1"
    std::string commandName;  ///< "boxSelectToolContext"
    std::string toolName;     ///< the tool command registered with it, or ""
    ZCreatorFunction toolCreator = nullptr;
    PluginRecord* owner = nullptr;
    ZPxContext* context = nullptr;  ///< owned

    ToolContextRecord() = default;
    ToolContextRecord(const ToolContextRecord&) = delete;
    ToolContextRecord& operator=(const ToolContextRecord&) = delete;
    ~ToolContextRecord();
};

struct ToolState {
    std::vector<std::unique_ptr<ToolContextRecord>> contexts;
    ToolContextRecord* current = nullptr;
    /// A press was delivered and its release not yet.
    bool gestureOpen = false;
    /// How many contexts each context command has made (for their names).
    std::map<std::string, unsigned> made;
    /// Tool commands finished while the undo queue was suspended: deleted once
    /// the event that finished them returns.
    std::vector<ZPxToolCommand*> doomed;

    ToolContextRecord* find(const std::string& name) const;
    /// Deletes the doomed tool commands.
    void flushDoomed();
    /// Switches the current tool off (toolOffCleanup) and deletes every context
    /// (and doomed command) whose code lives in `plugin`. `switchedOff` runs
    /// after the current tool's cleanup, to end the drawing it left begun.
    void destroyOwnedBy(const PluginRecord* plugin, const std::function<void()>& switchedOff);
    void clear();
};

}  // namespace zinnor
