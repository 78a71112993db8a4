// The plug-in commands: loading, unloading and what plug-ins registered.
#include "HostState.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/Words.h"

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

CommandOutcome loadPlugin(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-quiet", "-q", 0}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: loadPlugin NAME|PATH");
    std::string name;
    ZStatus s = h.loader.load(w.positional[0].asString(), name);
    if (!s) return error(s.errorString().str());
    return ok(Value::fromString(name));
}

CommandOutcome unloadPlugin(HostState& h, const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: unloadPlugin NAME");
    const std::string name = w.positional[0].asString();
    ZStatus s = h.loader.unload(name);
    if (!s) return error(s.errorString().str());
    return ok(Value::fromString(name));
}

CommandOutcome pluginInfo(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-listPlugins", "-lp", 0}, {"-registered", "-r", 0}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.has("-registered")) {
        if (w.positional.size() != 1) return error("usage: pluginInfo -registered NAME");
        PluginRecord* p = h.loader.find(w.positional[0].asString());
        if (!p) return error("plug-in '" + w.positional[0].asString() + "' is not loaded");
        return ok(Value::fromStringArray(h.registry.ownedBy(p)));
    }
    std::vector<std::string> out;
    for (auto& p : h.loader.plugins()) out.push_back(p->name);
    return ok(Value::fromStringArray(out));
}

CommandOutcome listNodeTypes(HostState& h, const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    std::string want = w.positional.empty() ? "" : w.positional[0].asString();
    std::vector<std::string> out;
    for (auto& t : h.registry.nodeTypes()) {
        if (!want.empty()) {
            if (!t->hasClassification) continue;
            const std::string& c = t->classification;
            if (!(c == want || (c.size() > want.size() && c.compare(0, want.size(), want) == 0 &&
                                c[want.size()] == '/')))
                continue;
        }
        out.push_back(t->name);
    }
    return ok(Value::fromStringArray(out));
}

}  // namespace

void registerPluginCommands(HostState& h) {
    Dispatcher& d = h.dispatcher;
    d.addBuiltin(
        "loadPlugin", [&h](auto& w) { return loadPlugin(h, w); }, "loadPlugin NAME|PATH");
    d.addBuiltin(
        "unloadPlugin", [&h](auto& w) { return unloadPlugin(h, w); }, "unloadPlugin NAME");
    d.addBuiltin(
        "pluginInfo", [&h](auto& w) { return pluginInfo(h, w); },
        "pluginInfo [-listPlugins] | pluginInfo -registered NAME");
    d.addBuiltin(
        "listNodeTypes", [&h](auto& w) { return listNodeTypes(h, w); },
        "listNodeTypes [CLASSIFICATION]");
}

}  // namespace zinnor
