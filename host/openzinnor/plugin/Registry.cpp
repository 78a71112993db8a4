/*
 * Keeps the tables of node types, commands, data types and IK solvers, and decides who may add to
 * or remove from them. A registration first passes all its checks and then changes a table, so a
 * refusal leaves the tables as they were; successes and refusals both go into the event log.
 * Removal requires the asking owner to be the one that registered the entry. Removed node types
 * are set aside instead of destroyed, because nodes of those types may outlive the registration.
 * The loader uses the ownership queries to decide whether a library can close and to clear up
 * after one that failed.
 */
#include "plugin/Registry.h"

#include "base/Diagnostics.h"

#include <algorithm>
#include <cstdio>

namespace zinnor {

// For example 528384 gives "0x81000". The longest result, "0xFFFFFFFF", needs 11 bytes with its
// terminator, so the buffer suffices.
std::string hexId(unsigned id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", id);
    return buf;
}

Registry::Registry() = default;
Registry::~Registry() = default;

void Registry::record(const std::string& op, const std::string& name, bool ok) {
    m_events.push_back({op, name, ok});
}

// Logs the refusal and builds the status in one step, so that a refused operation cannot be
// missing from the event log.
ZStatus Registry::fail(const std::string& op, const std::string& name, const std::string& message) {
    record(op, name, false);
    return ZStatus(ZS::kFailure, message);
}

// Node types and data types share one id space, so an id used by either kind is taken for both.
bool Registry::idTaken(unsigned id) const {
    if (nodeType(id)) return true;
    return dataType(id) != nullptr;
}

// Plain, context and tool commands share one name space with the host's built-ins; command()
// searches m_commands without looking at the kind. The built-in test is skipped while no callback
// is set.
bool Registry::commandNameTaken(const std::string& name) const {
    if (isBuiltinCommand && isBuiltinCommand(name)) return true;
    return command(name) != nullptr;
}

// Compares just the plug-in record. Vendor and version texts play no part, and two null plug-ins
// match, which is how the host owns its own entries.
bool Registry::ownerMatches(const Owner& asking, const Owner& registered) const {
    return asking.plugin == registered.plugin;
}

namespace {
std::string ownerText(const Owner& o) {
    return o.plugin ? "plug-in '" + o.plugin->name + "'" : std::string("the host");
}
}  // namespace

// The result stays valid when other types are added or removed, because the vector holds pointers
// and the NodeType itself does not move.
NodeType* Registry::nodeType(const std::string& name) const {
    for (auto& t : m_nodeTypes)
        if (t->name == name) return t.get();
    return nullptr;
}

NodeType* Registry::nodeType(unsigned id) const {
    for (auto& t : m_nodeTypes)
        if (t->id == id) return t.get();
    return nullptr;
}

// Points into the vector itself, so any later registration or removal of a command may invalidate
// it; look it up again instead of keeping it. The same holds for the data type and solver lookups
// below.
const CommandEntry* Registry::command(const std::string& name) const {
    for (auto& c : m_commands)
        if (c.name == name) return &c;
    return nullptr;
}

const DataTypeEntry* Registry::dataType(unsigned id) const {
    for (auto& d : m_dataTypes)
        if (d.id == id) return &d;
    return nullptr;
}

const DataTypeEntry* Registry::dataType(const std::string& name) const {
    for (auto& d : m_dataTypes)
        if (d.name == name) return &d;
    return nullptr;
}

const SolverEntry* Registry::solver(const std::string& name) const {
    for (auto& s : m_solvers)
        if (s.name == name) return &s;
    return nullptr;
}

// Checks everything first, then adds the type, runs its initialize and finalizes it. A failing
// initialize does not undo the registration, so a failed status can come back with the type in the
// table.
ZStatus Registry::registerNode(const Owner& owner, const std::string& name, unsigned id,
                               ZCreatorFunction creator, ZInitializeFunction initialize, int kind,
                               const std::string* classification) {
    const char* op = "registerNode";
    if (faults().shouldFail(op)) return fail(op, name, Faults::message(op));
    if (name.empty()) return fail(op, name, "registerNode: empty node type name");
    if (!creator) return fail(op, name, "registerNode: node type '" + name + "' has no creator");
    // Accepts the range from kDependNode to kIkSolverNode, both included.
    if (kind < ZPxNode::kDependNode || kind > ZPxNode::kIkSolverNode)
        return fail(
            op, name,
            "registerNode: unknown node kind " + std::to_string(kind) + " for '" + name + "'");
    // Names and ids are each checked against node types and data types. The four tests are
    // separate, instead of one call to idTaken, so that the message can name the entry in the way.
    if (NodeType* t = nodeType(name))
        return fail(
            op, name,
            "node type name '" + name + "' is already registered by " + ownerText(t->owner));
    if (const DataTypeEntry* d = dataType(name))
        return fail(op, name,
                    "type name '" + name + "' is already registered as a data type by " +
                        ownerText(d->owner));
    if (NodeType* t = nodeType(id))
        return fail(op, name,
                    "type id " + hexId(id) + " is already used by node type '" + t->name + "'");
    if (const DataTypeEntry* d = dataType(id))
        return fail(op, name,
                    "type id " + hexId(id) + " is already used by data type '" + d->name + "'");

    auto type = std::make_unique<NodeType>(name, id, creator, initialize, kind);
    type->owner = owner;
    if (classification) {
        type->hasClassification = true;
        type->classification = *classification;
    }
    // Set before initialize runs, so that the type already counts as a DAG locator while its
    // attributes are being added.
    if (kind == ZPxNode::kLocatorNode) {
        type->apiType = ZFn::kPluginLocatorNode;
        type->alsoKinds = {ZFn::kLocator};
        type->dag = true;
    }
    // Taken before the move, which empties `type`. The NodeType stays at the same address inside
    // the vector.
    NodeType* t = type.get();
    m_nodeTypes.push_back(std::move(type));
    ZStatus initialized;
    if (initialize) {
        // Attributes added during initialize go to m_current. The earlier value is saved and put
        // back, so a registration made from inside another type's initialize does not redirect the
        // outer one.
        NodeType* previous = m_current;
        m_current = t;
        try {
            // Catching here also ensures that m_current is restored; otherwise later attributes
            // would go to the wrong type.
            initialized = initialize();
        } catch (...) {
            initialized = ZStatus(ZS::kFailure, "initialize threw an exception");
        }
        m_current = previous;
    }
    // Runs even when the plug-in's initialize has failed, because the type stays registered and
    // still needs the host's locator attributes.
    if (kind == ZPxNode::kLocatorNode && addLocatorAttributes) {
        NodeType* previous = m_current;
        m_current = t;
        addLocatorAttributes();
        m_current = previous;
    }
    // Comes last, once the plug-in and the host have both added their attributes.
    t->finalize();
    // The event says whether the type was registered, so it is logged as ok even if initialize
    // failed; that failure reaches the caller through the status alone.
    record(op, name, true);
    if (!initialized) {
        // The type stays registered with the attributes it added; the caller
        // hears of the failure (and a plug-in whose load fails loses the type).
        return ZStatus(initialized.statusCode(), "initialize of node type '" + name + "' failed: " +
                                                     initialized.errorString().str());
    }
    return ZS::kSuccess;
}

// Registers through registerNode as a plain dependency node, then overwrites the kind codes and
// DAG flag. Two things follow: initialize runs before apiType, dag and alsoKinds have their final
// values, and addLocatorAttributes is not called for host types, even those that are locators.
NodeType* Registry::registerHostType(const std::string& name, unsigned id, ZCreatorFunction creator,
                                     ZInitializeFunction initialize, ZFn::Type apiType, bool dag,
                                     std::vector<ZFn::Type> alsoKinds) {
    Owner host;
    host.vendor = "Zinnor";
    host.version = "1.0.1";
    host.apiVersion = "1.0.1";
    if (!registerNode(host, name, id, creator, initialize, ZPxNode::kDependNode, nullptr))
        return nullptr;
    NodeType* t = nodeType(name);
    t->apiType = apiType;
    t->dag = dag;
    t->alsoKinds = std::move(alsoKinds);
    return t;
}

// Takes the type out of the lookups without destroying it. Until it has been found, the log shows
// the hex id in place of a name; afterwards it shows the type's name.
ZStatus Registry::deregisterNode(const Owner& owner, unsigned id) {
    const char* op = "deregisterNode";
    if (faults().shouldFail(op)) return fail(op, hexId(id), Faults::message(op));
    auto it =
        std::find_if(m_nodeTypes.begin(), m_nodeTypes.end(), [&](auto& t) { return t->id == id; });
    if (it == m_nodeTypes.end())
        return fail(op, hexId(id), "no node type with id " + hexId(id) + " is registered");
    NodeType* t = it->get();
    if (!ownerMatches(owner, t->owner))
        return fail(
            op, t->name,
            "node type '" + t->name + "' (" + hexId(id) + ") belongs to " + ownerText(t->owner));
    // Lets holders of the type see that it is gone from the registry, since the object itself
    // lives on in a retired list.
    t->registered = false;
    record(op, t->name, true);
    // Instances may still exist; the type lives on with its plug-in until the
    // plug-in's nodes are destroyed at unload.
    if (owner.plugin)
        owner.plugin->retired.push_back(std::move(*it));
    else
        m_retiredHost.push_back(std::move(*it));
    m_nodeTypes.erase(it);
    return ZS::kSuccess;
}

ZStatus Registry::registerCommand(const Owner& owner, const std::string& name,
                                  ZCreatorFunction creator) {
    const char* op = "registerCommand";
    if (faults().shouldFail(op)) return fail(op, name, Faults::message(op));
    if (name.empty() || !creator)
        return fail(op, name, "registerCommand: a command needs a name and a creator");
    if (commandNameTaken(name))
        return fail(op, name, "command name '" + name + "' is already taken");
    // The empty text means that no tool command belongs to this entry.
    m_commands.push_back({CommandEntry::Kind::Command, name, creator, "", owner});
    record(op, name, true);
    return ZS::kSuccess;
}

ZStatus Registry::deregisterCommand(const Owner& owner, const std::string& name) {
    const char* op = "deregisterCommand";
    if (faults().shouldFail(op)) return fail(op, name, Faults::message(op));
    // The kind is part of the match, so a context or tool command cannot be removed this way;
    // those go in pairs through deregisterContextCommand.
    auto it = std::find_if(m_commands.begin(), m_commands.end(), [&](auto& c) {
        return c.name == name && c.kind == CommandEntry::Kind::Command;
    });
    if (it == m_commands.end())
        return fail(op, name, "no command named '" + name + "' is registered");
    if (!ownerMatches(owner, it->owner))
        return fail(op, name, "command '" + name + "' belongs to " + ownerText(it->owner));
    m_commands.erase(it);
    record(op, name, true);
    return ZS::kSuccess;
}

// Adds one or two entries: the context command and, if `toolName` is not null, its tool command.
// `toolCreator` is ignored without a tool name.
ZStatus Registry::registerContextCommand(const Owner& owner, const std::string& name,
                                         ZCreatorFunction creator, const std::string* toolName,
                                         ZCreatorFunction toolCreator) {
    const char* op = "registerContextCommand";
    if (faults().shouldFail(op)) return fail(op, name, Faults::message(op));
    if (name.empty() || !creator)
        return fail(op, name, "registerContextCommand: needs a name and a creator");
    if (commandNameTaken(name))
        return fail(op, name, "command name '" + name + "' is already taken");
    if (toolName) {
        if (toolName->empty() || !toolCreator)
            return fail(op, name,
                        "registerContextCommand: the tool command needs a name and a creator");
        // The comparison with `name` is needed because neither entry is in the table yet, so
        // commandNameTaken would not notice the two being equal.
        if (*toolName == name || commandNameTaken(*toolName))
            return fail(op, name, "command name '" + *toolName + "' is already taken");
    }
    // Both entries are added after all checks, so the pair goes in whole or not at all. The
    // context command remembers the tool's name so that deregistration can find its partner. One
    // event, under the context command's name, stands for both.
    m_commands.push_back(
        {CommandEntry::Kind::ContextCommand, name, creator, toolName ? *toolName : "", owner});
    if (toolName)
        m_commands.push_back({CommandEntry::Kind::ToolCommand, *toolName, toolCreator, "", owner});
    record(op, name, true);
    return ZS::kSuccess;
}

// Removes the context command together with its tool command. A null `toolName` skips the
// comparison, but the tool command is removed all the same; a name that differs from the
// registered one is refused before anything changes.
ZStatus Registry::deregisterContextCommand(const Owner& owner, const std::string& name,
                                           const std::string* toolName) {
    const char* op = "deregisterContextCommand";
    if (faults().shouldFail(op)) return fail(op, name, Faults::message(op));
    auto it = std::find_if(m_commands.begin(), m_commands.end(), [&](auto& c) {
        return c.name == name && c.kind == CommandEntry::Kind::ContextCommand;
    });
    if (it == m_commands.end())
        return fail(op, name, "no context command named '" + name + "' is registered");
    if (!ownerMatches(owner, it->owner))
        return fail(op, name, "context command '" + name + "' belongs to " + ownerText(it->owner));
    // A copy, because the entry that holds the text is erased before the tool command is looked
    // up.
    const std::string registeredTool = it->toolName;
    if (toolName && *toolName != registeredTool)
        return fail(op, name,
                    "context command '" + name + "' was registered with tool command '" +
                        registeredTool + "', not '" + *toolName + "'");
    m_commands.erase(it);
    if (!registeredTool.empty()) {
        // Searched for after the first erase, which shifts the later entries and would invalidate
        // an iterator found earlier.
        auto t = std::find_if(m_commands.begin(), m_commands.end(), [&](auto& c) {
            return c.name == registeredTool && c.kind == CommandEntry::Kind::ToolCommand;
        });
        if (t != m_commands.end()) m_commands.erase(t);
    }
    record(op, name, true);
    return ZS::kSuccess;
}

ZStatus Registry::registerData(const Owner& owner, const std::string& name, unsigned id,
                               ZCreatorFunction creator) {
    const char* op = "registerData";
    if (faults().shouldFail(op)) return fail(op, name, Faults::message(op));
    if (name.empty() || !creator)
        return fail(op, name, "registerData: a data type needs a name and a creator");
    // Node types and data types share their names as well as their ids; registerNode makes the
    // same check from its side.
    if (dataType(name) || nodeType(name))
        return fail(op, name, "type name '" + name + "' is already registered");
    if (idTaken(id)) return fail(op, name, "type id " + hexId(id) + " is already used");
    m_dataTypes.push_back({name, id, creator, owner});
    record(op, name, true);
    return ZS::kSuccess;
}

ZStatus Registry::deregisterData(const Owner& owner, unsigned id) {
    const char* op = "deregisterData";
    if (faults().shouldFail(op)) return fail(op, hexId(id), Faults::message(op));
    auto it =
        std::find_if(m_dataTypes.begin(), m_dataTypes.end(), [&](auto& d) { return d.id == id; });
    if (it == m_dataTypes.end())
        return fail(op, hexId(id), "no data type with id " + hexId(id) + " is registered");
    if (!ownerMatches(owner, it->owner))
        return fail(op, it->name,
                    "data type '" + it->name + "' belongs to " + ownerText(it->owner));
    // Logged before the erase, since the name is read from the entry that is about to go.
    record(op, it->name, true);
    m_dataTypes.erase(it);
    return ZS::kSuccess;
}

ZStatus Registry::registerIkSolver(const Owner& owner, const std::string& name,
                                   ZCreatorFunction creator) {
    const char* op = "registerIkSolver";
    if (faults().shouldFail(op)) return fail(op, name, Faults::message(op));
    if (name.empty() || !creator)
        return fail(op, name, "registerIkSolver: a solver needs a name and a creator");
    // Solver names are compared with other solvers alone, so a solver may share its name with a
    // command or a node type.
    if (solver(name)) return fail(op, name, "IK solver '" + name + "' is already registered");
    m_solvers.push_back({name, creator, owner});
    record(op, name, true);
    return ZS::kSuccess;
}

ZStatus Registry::deregisterIkSolver(const Owner& owner, const std::string& name) {
    const char* op = "deregisterIkSolver";
    if (faults().shouldFail(op)) return fail(op, name, Faults::message(op));
    auto it =
        std::find_if(m_solvers.begin(), m_solvers.end(), [&](auto& s) { return s.name == name; });
    if (it == m_solvers.end())
        return fail(op, name, "no IK solver named '" + name + "' is registered");
    if (!ownerMatches(owner, it->owner))
        return fail(op, name, "IK solver '" + name + "' belongs to " + ownerText(it->owner));
    m_solvers.erase(it);
    record(op, name, true);
    return ZS::kSuccess;
}

// An empty result is what lets Loader::unload close the library. Retired node types are not
// listed, because they have left m_nodeTypes, so they do not block an unload.
std::vector<std::string> Registry::ownedBy(const PluginRecord* plugin) const {
    std::vector<std::string> out;
    for (auto& t : m_nodeTypes)
        if (t->owner.plugin == plugin)
            out.push_back("node type '" + t->name + "' (" + hexId(t->id) + ")");
    for (auto& c : m_commands) {
        if (c.owner.plugin != plugin) continue;
        const char* what = c.kind == CommandEntry::Kind::Command          ? "command"
                           : c.kind == CommandEntry::Kind::ContextCommand ? "context command"
                                                                          : "tool command";
        out.push_back(std::string(what) + " '" + c.name + "'");
    }
    for (auto& d : m_dataTypes)
        if (d.owner.plugin == plugin)
            out.push_back("data type '" + d.name + "' (" + hexId(d.id) + ")");
    for (auto& s : m_solvers)
        if (s.owner.plugin == plugin) out.push_back("IK solver '" + s.name + "'");
    return out;
}

// Removes without asking the plug-in and without adding events to the log; the returned texts are
// the caller's record of what went.
std::vector<std::string> Registry::removeAllOwnedBy(PluginRecord* plugin) {
    // Collected first, because the texts are built from entries that the steps below remove.
    std::vector<std::string> removed = ownedBy(plugin);
    for (auto it = m_nodeTypes.begin(); it != m_nodeTypes.end();) {
        if ((*it)->owner.plugin == plugin) {
            (*it)->registered = false;
            // Node types move to the plug-in's retired list, as in deregisterNode, because
            // instances may still exist. They are destroyed when the loader closes the plug-in.
            // The other entries are plain records and are simply erased.
            plugin->retired.push_back(std::move(*it));
            it = m_nodeTypes.erase(it);
        } else {
            ++it;
        }
    }
    // A generic lambda, so that one test serves the three different entry types, which all have an
    // `owner`.
    auto owned = [&](auto& e) { return e.owner.plugin == plugin; };
    m_commands.erase(std::remove_if(m_commands.begin(), m_commands.end(), owned), m_commands.end());
    m_dataTypes.erase(std::remove_if(m_dataTypes.begin(), m_dataTypes.end(), owned),
                      m_dataTypes.end());
    m_solvers.erase(std::remove_if(m_solvers.begin(), m_solvers.end(), owned), m_solvers.end());
    return removed;
}

}  // namespace zinnor
