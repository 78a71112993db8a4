// The registries of what plug-ins (and the host) provide: node types, commands,
// context and tool commands, data types and IK solvers, each with its owner.
#pragma once

#include "base/Object.h"
#include "dg/NodeType.h"

#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZPxNode.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zinnor {

/// A loaded plug-in library.
class PluginRecord : public ObjectImpl {
  public:
    ZFn::Type apiType() const override { return ZFn::kPlugin; }
    bool alive() const override { return loaded; }

    std::string name;  ///< file name without folder and ".so"
    std::string path;
    void* handle = nullptr;
    bool loaded = false;
    bool initialized = false;
    /// Texts of the latest ZFnPlugin made on this plug-in.
    std::string vendor, version, apiVersion;
    /// Node types it deregistered whose instances may still exist until unload.
    std::vector<std::unique_ptr<NodeType>> retired;
};

struct CommandEntry {
    enum class Kind { Command, ContextCommand, ToolCommand };
    Kind kind;
    std::string name;
    ZCreatorFunction creator;
    std::string toolName;  ///< context commands with a tool command
    Owner owner;
};

struct DataTypeEntry {
    std::string name;
    unsigned id;
    ZCreatorFunction creator;
    Owner owner;
};

struct SolverEntry {
    std::string name;
    ZCreatorFunction creator;
    Owner owner;
};

/// One registration event, in the order they happened (for tests and reports).
struct RegistrationEvent {
    std::string operation;  ///< "registerNode", "deregisterCommand", ...
    std::string name;
    bool ok;
};

class Registry {
  public:
    Registry();
    ~Registry();

    ZStatus registerNode(const Owner& owner, const std::string& name, unsigned id,
                         ZCreatorFunction creator, ZInitializeFunction initialize, int kind,
                         const std::string* classification);
    ZStatus deregisterNode(const Owner& owner, unsigned id);
    /// The host's own node types (owner null); `setup` configures kind codes and DAG membership.
    NodeType* registerHostType(const std::string& name, unsigned id, ZCreatorFunction creator,
                               ZInitializeFunction initialize, ZFn::Type apiType, bool dag,
                               std::vector<ZFn::Type> alsoKinds = {});

    ZStatus registerCommand(const Owner& owner, const std::string& name, ZCreatorFunction creator);
    ZStatus deregisterCommand(const Owner& owner, const std::string& name);
    ZStatus registerContextCommand(const Owner& owner, const std::string& name,
                                   ZCreatorFunction creator, const std::string* toolName,
                                   ZCreatorFunction toolCreator);
    ZStatus deregisterContextCommand(const Owner& owner, const std::string& name,
                                     const std::string* toolName);
    ZStatus registerData(const Owner& owner, const std::string& name, unsigned id,
                         ZCreatorFunction creator);
    ZStatus deregisterData(const Owner& owner, unsigned id);
    ZStatus registerIkSolver(const Owner& owner, const std::string& name, ZCreatorFunction creator);
    ZStatus deregisterIkSolver(const Owner& owner, const std::string& name);

    NodeType* nodeType(const std::string& name) const;
    NodeType* nodeType(unsigned id) const;
    const CommandEntry* command(const std::string& name) const;
    const DataTypeEntry* dataType(unsigned id) const;
    const DataTypeEntry* dataType(const std::string& name) const;
    const SolverEntry* solver(const std::string& name) const;

    const std::vector<std::unique_ptr<NodeType>>& nodeTypes() const { return m_nodeTypes; }
    const std::vector<CommandEntry>& commands() const { return m_commands; }
    const std::vector<DataTypeEntry>& dataTypes() const { return m_dataTypes; }
    const std::vector<SolverEntry>& solvers() const { return m_solvers; }
    const std::vector<RegistrationEvent>& events() const { return m_events; }
    /// Forgets the events so far (the log grows with every registration).
    void clearEvents() { std::vector<RegistrationEvent>().swap(m_events); }

    /// Texts describing everything `plugin` still has registered ("node type 'x' (0x81000)").
    std::vector<std::string> ownedBy(const PluginRecord* plugin) const;
    /// Removes everything `plugin` has registered (a failed load); returns what was removed.
    std::vector<std::string> removeAllOwnedBy(PluginRecord* plugin);

    /// The type whose `initialize` is running, the target of addAttribute and attributeAffects.
    NodeType* currentType() const { return m_current; }

    /// Adds what the host gives every locator type (its DAG attributes); run
    /// while a locator type initialises, after the plug-in's initialize.
    std::function<void()> addLocatorAttributes;

    /// Whether a command name is taken by a host built-in (checked by registerCommand).
    std::function<bool(const std::string&)> isBuiltinCommand;

  private:
    ZStatus fail(const std::string& op, const std::string& name, const std::string& message);
    void record(const std::string& op, const std::string& name, bool ok);
    bool idTaken(unsigned id) const;
    bool commandNameTaken(const std::string& name) const;
    bool ownerMatches(const Owner& asking, const Owner& registered) const;

    std::vector<std::unique_ptr<NodeType>> m_nodeTypes;
    std::vector<CommandEntry> m_commands;
    std::vector<DataTypeEntry> m_dataTypes;
    std::vector<SolverEntry> m_solvers;
    std::vector<RegistrationEvent> m_events;
    NodeType* m_current = nullptr;
    std::vector<std::unique_ptr<NodeType>> m_retiredHost;
};

std::string hexId(unsigned id);

}  // namespace zinnor
