// The plug-in commands: loading, unloading and what plug-ins registered.
#include "HostState.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/Words.h"
#include "base/Diagnostics.h"

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

// Loads one plug-in and returns the name the loader fills in, not the argument, which may have
// been a path. A word count other than one is refused before the loader is called.
CommandOutcome loadPlugin(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-quiet", "-q", 0}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: loadPlugin NAME|PATH");
    std::string name;
    ZStatus s = h.loader.load(w.positional[0].asString(), name);
    if (!s) return error(s.errorString().str());
    return ok(Value::fromString(name));
}

/// "a, b, c" of the first few names, and how many more there are.
std::string someNames(const std::vector<std::string>& names) {
    // Keeps messages short when a plug-in has many nodes: 8 names are listed in full, while 10
    // names give the first eight followed by " and 2 more". An empty list gives an empty string.
    constexpr size_t kShown = 8;
    std::string list;
    for (size_t i = 0; i < names.size() && i < kShown; ++i) list += (i ? ", " : "") + names[i];
    if (names.size() > kShown) list += " and " + std::to_string(names.size() - kShown) + " more";
    return list;
}

/// Refuses to unload a plug-in whose node types the scene still uses, naming
/// them; with -f those nodes are destroyed with it, and since the undo history
/// may lead back to them, it is cut there (both sides), with a warning saying
/// what went.
CommandOutcome unloadPlugin(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-f", "-force", 0}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: unloadPlugin [-f] NAME");
    const std::string name = w.positional[0].asString();
    PluginRecord* plugin = h.loader.find(name);
    if (!plugin) return error("plug-in '" + name + "' is not loaded");
    // The names are gathered as strings before the unload, because the warning at the end still
    // needs them when the nodes themselves are gone.
    std::vector<std::string> nodes;
    // A node counts as the plug-in's when its code() is this very record, so the test compares
    // pointers, not names.
    for (const Ref<NodeImpl>& n : h.graph.nodes())
        if (n->code() == plugin) nodes.push_back(n->name);
    const bool force = w.has("-f");
    if (!nodes.empty() && !force)
        return error("plug-in '" + plugin->name + "' has " + std::to_string(nodes.size()) +
                     (nodes.size() == 1 ? " node" : " nodes") + " in the scene (" +
                     someNames(nodes) + "); delete " + (nodes.size() == 1 ? "it" : "them") +
                     " first, or unload with -f to delete " + (nodes.size() == 1 ? "it" : "them") +
                     " too");
    // Copied out while the record is known to exist; `plugin` must not be used once the loader has
    // unloaded it.
    const std::string pluginName = plugin->name;
    // A failed unload returns here, before the undo history is touched, so the user keeps the
    // history when the plug-in stays.
    ZStatus s = h.loader.unload(name);
    if (!s) return error(s.errorString().str());
    // Without nodes in the scene there is nothing for undo to lead back to, so the history
    // survives the unload. This block is reached with nodes only under -f, since the check above
    // has refused the other case.
    if (!nodes.empty()) {
        h.undo.clear();
        h.keepTypesOfGoneNodes(nullptr);
        diagnostics().warn("unloadPlugin: deleted " + std::to_string(nodes.size()) + " node" +
                           (nodes.size() == 1 ? "" : "s") + " of '" + pluginName + "' (" +
                           someNames(nodes) + "); the undo history was cut here");
    }
    return ok(Value::fromString(name));
}

// Lists the loaded plug-ins, or with -registered what one of them registered. Listing is the
// default, so -listPlugins gives the same result as no flag.
CommandOutcome pluginInfo(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-listPlugins", "-lp", 0}, {"-registered", "-r", 0}});
    if (!w.problem.empty()) return error(w.problem);
    // The flag is declared with no value of its own, so NAME arrives as a positional word and is
    // counted here.
    if (w.has("-registered")) {
        if (w.positional.size() != 1) return error("usage: pluginInfo -registered NAME");
        PluginRecord* p = h.loader.find(w.positional[0].asString());
        if (!p) return error("plug-in '" + w.positional[0].asString() + "' is not loaded");
        return ok(Value::fromStringArray(h.registry.ownedBy(p)));
    }
    // Checked after the -registered branch, because that form takes a positional word and the
    // plain listing takes none.
    if (!w.positional.empty())
        return error("unexpected argument '" + w.positional[0].asString() + "'");
    std::vector<std::string> out;
    for (auto& p : h.loader.plugins()) out.push_back(p->name);
    return ok(Value::fromStringArray(out));
}

// Lists the names of the registered node types, narrowed to one classification and those below it
// when an argument is given.
CommandOutcome listNodeTypes(HostState& h, const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    // The first word is the classification, so the second is the one reported as unexpected.
    if (w.positional.size() > 1)
        return error("unexpected argument '" + w.positional[1].asString() + "'");
    std::string want = w.positional.empty() ? "" : w.positional[0].asString();
    std::vector<std::string> out;
    for (auto& t : h.registry.nodeTypes()) {
        if (!want.empty()) {
            // Types without a classification appear in the unfiltered list but cannot match a
            // filter.
            if (!t->hasClassification) continue;
            const std::string& c = t->classification;
            // Matches whole path parts: "a/b" admits "a/b" and "a/b/c" but not "a/bc", whose next
            // character is not '/'. The size test comes first so that c[want.size()] is a
            // character of the string. A filter ending in '/' matches just a classification
            // spelled the same way, or one with a second '/' straight after it.
            if (!(c == want || (c.size() > want.size() && c.compare(0, want.size(), want) == 0 &&
                                c[want.size()] == '/')))
                continue;
        }
        out.push_back(t->name);
    }
    return ok(Value::fromStringArray(out));
}

}  // namespace

// The lambdas hold `h` by reference, so the host must outlive the commands registered in its
// dispatcher.
void registerPluginCommands(HostState& h) {
    Dispatcher& d = h.dispatcher;
    d.addBuiltin(
        "loadPlugin", [&h](auto& w) { return loadPlugin(h, w); }, "loadPlugin NAME|PATH");
    d.addBuiltin(
        "unloadPlugin", [&h](auto& w) { return unloadPlugin(h, w); }, "unloadPlugin [-f] NAME");
    d.addBuiltin(
        "pluginInfo", [&h](auto& w) { return pluginInfo(h, w); },
        "pluginInfo [-listPlugins] | pluginInfo -registered NAME");
    d.addBuiltin(
        "listNodeTypes", [&h](auto& w) { return listNodeTypes(h, w); },
        "listNodeTypes [CLASSIFICATION]");
}

}  // namespace zinnor
