/*
 * Owns the tool contexts and the finished tool commands that wait for deletion. Code that switches
 * tools clears the current pointer before a context goes, so it does not dangle.
 */
#include "command/Tools.h"

#include "base/ApiAccess.h"

#include <OpenZinnor/ZPxContext.h>
#include <OpenZinnor/ZPxToolCommand.h>

#include <algorithm>

namespace zinnor {

ToolContextRecord::~ToolContextRecord() {
    delete context;
}

ToolContextRecord* ToolState::find(const std::string& name) const {
    for (const auto& c : contexts)
        if (c->name == name) return c.get();
    return nullptr;
}

void ToolState::flushDoomed() {
    std::vector<ZPxToolCommand*> gone;
    // The list is emptied first, so a command added by a destructor waits for the next flush and
    // does not disturb the loop.
    gone.swap(doomed);
    for (ZPxToolCommand* c : gone) delete c;
}

void ToolState::destroyOwnedBy(const PluginRecord* plugin,
                               const std::function<void()>& switchedOff) {
    if (current && current->owner == plugin) {
        ToolContextRecord* off = current;
        current = nullptr;
        gestureOpen = false;
        try {
            off->context->toolOffCleanup();
        } catch (...) {
        }
        if (switchedOff) switchedOff();
    }
    // Their numbering starts again when the plug-in comes back.
    for (const auto& c : contexts)
        if (c->owner == plugin) made.erase(c->commandName);
    contexts.erase(std::remove_if(contexts.begin(), contexts.end(),
                                  [plugin](const auto& c) { return c->owner == plugin; }),
                   contexts.end());
    std::vector<ZPxToolCommand*> kept;
    for (ZPxToolCommand* c : doomed) {
        if (ApiAccess::toolCommandOwner(*c) == plugin)
            delete c;
        else
            kept.push_back(c);
    }
    doomed.swap(kept);
}

// Unlike destroyOwnedBy, this runs no toolOffCleanup and keeps the numbering in `made`.
void ToolState::clear() {
    flushDoomed();
    current = nullptr;
    gestureOpen = false;
    contexts.clear();
}

}  // namespace zinnor
