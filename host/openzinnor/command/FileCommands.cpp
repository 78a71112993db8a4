// The scene-file commands: file (new, save, open), requires, and addAttr, the
// statement that declares a dynamic attribute in a text scene.
#include "HostState.h"
#include "base/Diagnostics.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/Words.h"
#include "io/SceneFile.h"
#include "io/Text.h"

#include <memory>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

CommandOutcome openScene(HostState& h, const std::string& path) {
    // The new scene is read into a graph of its own; the open one is replaced
    // only when every statement of the file has been read and checked.
    Graph scene;
    // The temporary graph gets the same callbacks as the open one, so nodes made while reading are
    // announced just as others are.
    scene.onCreate = h.graph.onCreate;
    scene.onRemove = h.graph.onRemove;
    ShadingAssignments shading;
    std::vector<std::string> warnings;
    ZStatus s = io::readScene(path, scene, shading, h.registry, &h.loader, warnings);
    if (!s) {
        // A failed read leaves the open scene, its undo queue and its selection as they were. The
        // warnings gathered so far are not shown.
        scene.clear();
        return error(s.errorString().str());
    }
    // Undo entries and the selection belong to the scene about to go, so both are emptied before
    // the graphs trade contents.
    h.undo.clear();
    h.selection.clear();
    h.graph.swapContents(scene);
    h.shading = std::move(shading);
    // After the swap this local graph holds the old nodes.
    scene.clear();  // the scene that was open
    for (const std::string& w : warnings) diagnostics().warn(w);
    return ok(Value::fromString(path));
}

CommandOutcome fileCommand(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-new", nullptr, 0},
                    {"-f", "-force", 0},
                    {"-save", nullptr, 1},
                    {"-open", nullptr, 1},
                    {"-type", nullptr, 1}});
    if (!w.problem.empty()) return error(w.problem);
    const int actions =
        (w.has("-new") ? 1 : 0) + (w.has("-save") ? 1 : 0) + (w.has("-open") ? 1 : 0);
    // Exactly one action is allowed: "-new -open a" counts two and gets the usage text, as does a
    // call with no action or with a stray word.
    if (actions != 1 || !w.positional.empty())
        return error("usage: file -new | file -save PATH [-type text|binary] | file -open PATH");
    if (w.has("-new")) {
        if (w.has("-type")) return error("-type goes with -save");
        h.newScene();
        return ok();
    }
    if (w.has("-open")) {
        if (w.has("-type")) return error("-type goes with -save; -open reads either form");
        return openScene(h, w.value("-open")->asString());
    }
    const std::string path = w.value("-save")->asString();
    if (path.empty()) return error("file -save needs a path");
    // The path decides the form unless -type is given, which then overrides it.
    io::SceneForm form = io::formForPath(path);
    if (const Value* type = w.value("-type")) {
        const std::string t = type->asString();
        if (t == "text")
            form = io::SceneForm::Text;
        else if (t == "binary")
            form = io::SceneForm::Binary;
        else
            return error("-type takes text or binary, not '" + t + "'");
    }
    ZStatus s = io::saveScene(path, form, h.graph, h.shading, h.registry);
    if (!s) return error(s.errorString().str());
    return ok(Value::fromString(path));
}

CommandOutcome requiresCommand(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-data", nullptr, 0}, {"-dataType", nullptr, 2}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.empty() || w.positional.size() > 2)
        return error("usage: requires [-data] PLUGIN [VERSION] [-dataType NAME ID]");
    const std::string name = w.positional[0].asString();
    // A plug-in that is already loaded counts as success, so a scene may require it more than
    // once.
    if (h.loader.find(name)) return ok();
    std::string loaded;
    ZStatus s = h.loader.load(name, loaded);
    if (s) return ok();
    // With -data a plug-in that fails to load costs only a warning, and the scene can go on.
    // Without it the statement fails.
    if (w.has("-data")) {
        diagnostics().warn("plug-in '" + name + "' cannot be loaded (" + s.errorString().str() +
                           "); values of its data types are kept as they are");
        return ok();
    }
    return error("the scene needs plug-in '" + name + "': " + s.errorString().str());
}

/// addAttr statements that wait for the children of a compound.
io::AttributeAssembler& pendingAttributes() {
    // One assembler serves all addAttr calls and outlives each of them, so the statements for a
    // compound's children can join the parent declared earlier.
    static io::AttributeAssembler assembler;
    return assembler;
}

CommandOutcome addAttr(HostState& h, const std::vector<Word>& words) {
    // Rebuilds the statement as text words, with one entry for each element of an array word. The
    // bool is true only for a value that is neither a flag nor a number.
    std::vector<io::TextWord> text;
    for (const Word& w : words) {
        for (size_t i = 0; i < w.value.size(); ++i) {
            const Value v = w.value.isArray() ? w.value.element(i) : w.value;
            text.push_back({v.asString(), !w.isFlag && !v.isNumber()});
        }
    }
    bool complete = false;
    io::AttrDecl decl;
    std::string nodeName, why;
    if (!pendingAttributes().add(text, complete, decl, nodeName, why)) return error(why);
    // A compound still waiting for children reports success without touching a node. The node name
    // is looked up only once the declaration is complete.
    if (!complete) return ok();
    NodeImpl* node = h.graph.find(nodeName);
    if (!node) return error("no node named '" + nodeName + "'");
    Ref<Attribute> a = io::buildAttribute(decl, why);
    if (!a) return error(why);
    ZStatus s = node->addDynamic(a.get());
    if (!s) return error(s.errorString().str());
    // The first function undoes and the second redoes, both with the same Attribute object. The
    // captured references keep the node and the attribute in memory, but the node may have left
    // the scene meanwhile, hence the alive() checks.
    if (!h.undo.suspended()) {
        Ref<NodeImpl> keep(node);
        h.undo.push(std::make_unique<FunctionUndoItem>(
            "addAttr -ln " + decl.longName + " " + nodeName,
            [keep, a]() {
                if (!keep->alive()) return ZStatus(ZS::kFailure, "the node no longer exists");
                return keep->removeDynamic(a.get());
            },
            [keep, a]() {
                if (!keep->alive()) return ZStatus(ZS::kFailure, "the node no longer exists");
                return keep->addDynamic(a.get());
            }));
    }
    // For a node "ball" and the long name "mass" the result is "ball.mass".
    return ok(Value::fromString(nodeName + "." + decl.longName));
}

}  // namespace

// The functions keep a reference to h, so the host state must live as long as the dispatcher can
// call them.
void registerFileCommands(HostState& h) {
    h.dispatcher.addBuiltin(
        "file", [&h](auto& w) { return fileCommand(h, w); },
        "file -new | file -save PATH [-type text|binary] | file -open PATH");
    h.dispatcher.addBuiltin(
        "requires", [&h](auto& w) { return requiresCommand(h, w); },
        "requires [-data] PLUGIN [VERSION] [-dataType NAME ID]");
    h.dispatcher.addBuiltin(
        "addAttr", [&h](auto& w) { return addAttr(h, w); },
        "addAttr -ln NAME [-sn SHORT] (-at TYPE | -dt DATATYPE [-dataTypeId ID]) [-m] [-nc N] "
        "[-p PARENT] [-dv VALUE...] [-min V...] [-max V...] [-field NAME N]... NODE");
}

}  // namespace zinnor
