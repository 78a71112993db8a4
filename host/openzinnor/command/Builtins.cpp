// The host's own commands of the command language.
#include "HostState.h"
#include "base/Diagnostics.h"
#include "dag/Scene.h"
#include "dg/Data.h"

#include <OpenZinnor/ZPxNode.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

CommandOutcome ok(Value v = {}) {
    return CommandOutcome{true, std::move(v), {}};
}
CommandOutcome error(const std::string& message) {
    return CommandOutcome{false, {}, message};
}

/// A command's words split into flags (with the words that follow them) and positional words.
class Words {
  public:
    /// `valueFlags` take one value each; other flags stand alone.
    Words(const std::vector<Word>& words, std::initializer_list<const char*> valueFlags,
          std::initializer_list<const char*> plainFlags) {
        for (size_t i = 0; i < words.size(); ++i) {
            const Word& w = words[i];
            if (!w.isFlag) {
                positional.push_back(w.value);
                continue;
            }
            const std::string f = w.value.asString();
            bool known = false;
            for (const char* v : valueFlags) {
                if (f == v) {
                    known = true;
                    if (i + 1 >= words.size()) {
                        problem = "flag '" + f + "' needs a value";
                        return;
                    }
                    values[f] = words[++i].value;
                }
            }
            for (const char* p : plainFlags)
                if (f == p) {
                    known = true;
                    flags.push_back(f);
                }
            if (!known) {
                problem = "unknown flag '" + f + "'";
                return;
            }
        }
    }
    bool has(const char* a, const char* b = nullptr) const {
        for (auto& f : flags)
            if (f == a || (b && f == b)) return true;
        return values.count(a) || (b && values.count(b));
    }
    const Value* value(const char* a, const char* b = nullptr) const {
        auto it = values.find(a);
        if (it == values.end() && b) it = values.find(b);
        return it == values.end() ? nullptr : &it->second;
    }
    std::vector<Value> positional;
    std::vector<std::string> flags;
    std::map<std::string, Value> values;
    std::string problem;
};

/// Positional words with arrays spread out, as texts.
std::vector<std::string> names(const std::vector<Value>& values) {
    std::vector<std::string> out;
    for (const Value& v : values) {
        if (v.isArray())
            for (size_t i = 0; i < v.size(); ++i) out.push_back(v.element(i).asString());
        else
            out.push_back(v.asString());
    }
    return out;
}

bool numberFromText(const std::string& t, double& out) {
    if (t == "true" || t == "on" || t == "yes") {
        out = 1;
        return true;
    }
    if (t == "false" || t == "off" || t == "no") {
        out = 0;
        return true;
    }
    if (t.empty()) return false;
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    return end && *end == '\0';
}

bool numberFromValue(const Value& v, double& out) {
    if (v.isNumber()) {
        out = v.asFloat();
        return true;
    }
    return numberFromText(v.asString(), out);
}

bool numberLike(const Attribute* a) {
    return a->kind == AttrKind::Numeric || a->kind == AttrKind::Enum || a->kind == AttrKind::Unit;
}

ZFnNumericData::Type storageType(const Attribute* a) {
    if (a->kind == AttrKind::Enum) return ZFnNumericData::kShort;
    if (a->kind == AttrKind::Unit) return ZFnNumericData::kDouble;
    return a->numericType;
}

// Angles are radians inside the host; the language shows and takes degrees.
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
bool isAngle(const Attribute* a) {
    return a->kind == AttrKind::Unit && a->unitKind == 2;
}
double shown(const Attribute* leaf, double stored) {
    return isAngle(leaf) ? stored / kRadiansPerDegree : stored;
}
double toStored(const Attribute* leaf, double given) {
    return isAngle(leaf) ? given * kRadiansPerDegree : given;
}

bool integral(ZFnNumericData::Type t) {
    return t == ZFnNumericData::kBoolean || t == ZFnNumericData::kByte ||
           t == ZFnNumericData::kChar || t == ZFnNumericData::kShort ||
           t == ZFnNumericData::kLong || t == ZFnNumericData::kAddr;
}

PlugRef plugArg(HostState& h, const Value& v, std::string& err) {
    return resolvePlug(h.graph, v.asString(), err);
}

/// The value of a laid-out leaf as a language value.
Value leafValue(const Attribute* leaf, const unsigned char* p) {
    if (numberLike(leaf)) {
        const ZFnNumericData::Type t = storageType(leaf);
        const double d = shown(leaf, readNumber(p, t));
        if (integral(t)) return Value::fromInt(static_cast<int64_t>(d));
        return Value::fromFloat(d, t == ZFnNumericData::kFloat);
    }
    if (leaf->kind == AttrKind::Typed) {
        DataObject* d = storedData(p);
        if (auto* s = dynamic_cast<StringData*>(d)) return Value::fromString(s->value);
        return Value::fromString("");
    }
    return Value();
}

CommandOutcome getValue(HostState& h, const PlugRef& p, Value& out) {
    (void)h;
    Attribute* a = p.attr;
    NodeImpl* n = p.node;
    if (a->isArray() && p.element < 0) {
        ZStatus s = n->evaluateArray(a);
        if (!s && s != ZS::kUnknownParameter)
            diagnostics().warn("evaluating '" + plugName(p) + "' failed: " + s.errorString().str());
        Slot* slot = n->slotFor(a);
        if (a->leaves.size() != 1 || !numberLike(a->leaves[0].attribute))
            return error("'" + plugName(p) + "' is an array of " + a->typeName() +
                         "; give an element index");
        std::vector<double> vals;
        bool single = storageType(a) == ZFnNumericData::kFloat;
        if (slot)
            for (const Element& e : slot->elements)
                vals.push_back(readNumber(e.data.data(), storageType(a)));
        out = Value::fromFloatArray(vals, single);
        return ok();
    }
    ZStatus s = n->evaluate(a, p.element);
    if (!s && s != ZS::kUnknownParameter)
        diagnostics().warn("computing '" + plugName(p) + "' failed: " + s.errorString().str());
    const unsigned char* base = n->valuePtr(a, p.element, false);
    if (!base) {
        if (p.element >= 0)
            return error("'" + plugName(p) + "' has no element " + std::to_string(p.element));
        return error("'" + plugName(p) + "' has no value");
    }
    if (a->kind == AttrKind::Matrix) {
        std::vector<double> vals;
        for (int i = 0; i < 16; ++i)
            vals.push_back(a->matrixType == 0 ? reinterpret_cast<const float*>(base)[i]
                                              : reinterpret_cast<const double*>(base)[i]);
        out = Value::fromFloatArray(vals, a->matrixType == 0);
        return ok();
    }
    if (a->leaves.size() == 1 && a->leaves[0].attribute == a) {
        out = leafValue(a, base);
        return ok();
    }
    std::vector<double> vals;
    bool single = true;
    for (const Leaf& leaf : a->leaves) {
        if (!numberLike(leaf.attribute))
            return error("'" + plugName(p) + "' holds values that cannot be listed");
        vals.push_back(
            shown(leaf.attribute, readNumber(base + leaf.offset, storageType(leaf.attribute))));
        single = single && storageType(leaf.attribute) == ZFnNumericData::kFloat;
    }
    out = Value::fromFloatArray(vals, single);
    return ok();
}

// --- plug-ins ------------------------------------------------------------

CommandOutcome loadPlugin(HostState& h, const std::vector<Word>& words) {
    Words w(words, {}, {"-quiet", "-q"});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: loadPlugin NAME|PATH");
    std::string name;
    ZStatus s = h.loader.load(w.positional[0].asString(), name);
    if (!s) return error(s.errorString().str());
    return ok(Value::fromString(name));
}

CommandOutcome unloadPlugin(HostState& h, const std::vector<Word>& words) {
    Words w(words, {}, {});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: unloadPlugin NAME");
    const std::string name = w.positional[0].asString();
    ZStatus s = h.loader.unload(name);
    if (!s) return error(s.errorString().str());
    return ok(Value::fromString(name));
}

CommandOutcome pluginInfo(HostState& h, const std::vector<Word>& words) {
    Words w(words, {}, {"-listPlugins", "-lp", "-registered", "-r"});
    if (!w.problem.empty()) return error(w.problem);
    if (w.has("-registered", "-r")) {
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
    Words w(words, {}, {});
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

// --- nodes ---------------------------------------------------------------

PluginRecord* codeOf(NodeImpl* n) {
    return n->type->owner.plugin;
}

CommandOutcome createNode(HostState& h, const std::vector<Word>& words) {
    Words w(words, {"-n", "-name", "-p", "-parent"}, {"-ss", "-skipSelect"});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: createNode TYPE [-n NAME]");
    const std::string typeName = w.positional[0].asString();
    NodeType* type = h.registry.nodeType(typeName);
    if (!type) return error("unknown node type '" + typeName + "'");
    const Value* nm = w.value("-n", "-name");
    Ref<NodeImpl> node;
    ZStatus s = h.graph.create(type, nm ? nm->asString() : "", node);
    if (!s) return error(s.errorString().str());
    if (!h.undo.suspended()) {
        auto detached = std::make_shared<Graph::Detached>();
        NodeImpl* raw = node.get();
        h.undo.push(std::make_unique<FunctionUndoItem>(
            "createNode " + typeName + " -n " + node->name,
            [&h, detached, raw]() {
                *detached = h.graph.detach(raw);
                return ZStatus(ZS::kSuccess);
            },
            [&h, detached]() { return h.graph.reattach(*detached); }, codeOf(node.get())));
    }
    return ok(Value::fromString(node->name));
}

CommandOutcome deleteNodes(HostState& h, const std::vector<Word>& words) {
    Words w(words, {}, {});
    if (!w.problem.empty()) return error(w.problem);
    std::vector<std::string> list = names(w.positional);
    if (list.empty()) return error("usage: delete NODE...");
    std::vector<NodeImpl*> nodes;
    for (const std::string& n : list) {
        NodeImpl* node = h.graph.find(n);
        if (!node) return error("no node named '" + n + "'");
        if (node->locked) return error("node '" + n + "' is locked and cannot be deleted");
        // A DAG node goes with everything below it.
        std::vector<NodeImpl*> tree{node};
        dag::descendants(node, tree);
        for (NodeImpl* t : tree)
            if (std::find(nodes.begin(), nodes.end(), t) == nodes.end()) nodes.push_back(t);
    }
    auto saved = std::make_shared<std::vector<Graph::Detached>>();
    PluginRecord* code = nullptr;
    for (NodeImpl* n : nodes) {
        if (!code) code = codeOf(n);
        saved->push_back(h.graph.detach(n));
    }
    if (!h.undo.suspended()) {
        h.undo.push(std::make_unique<FunctionUndoItem>(
            "delete",
            [&h, saved]() {
                // Parents come back before their children, so the tree is rebuilt. A
                // node whose plug-in has unloaded since cannot come back (a warning
                // says so); the others do.
                for (auto& d : *saved) {
                    ZStatus s = h.graph.reattach(d);
                    if (!s) diagnostics().warn(s.errorString().str());
                }
                return ZStatus(ZS::kSuccess);
            },
            [&h, saved]() {
                for (auto& d : *saved)
                    if (d.node->alive()) d = h.graph.detach(d.node.get());
                return ZStatus(ZS::kSuccess);
            },
            code));
    } else {
        for (auto& d : *saved) d.node->destroy();
    }
    return ok();
}

CommandOutcome renameNode(HostState& h, const std::vector<Word>& words) {
    Words w(words, {}, {});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 2) return error("usage: rename OLD NEW");
    NodeImpl* node = h.graph.find(w.positional[0].asString());
    if (!node) return error("no node named '" + w.positional[0].asString() + "'");
    const std::string old = node->name;
    std::string given;
    ZStatus s = h.graph.rename(node, w.positional[1].asString(), given);
    if (!s) return error(s.errorString().str());
    if (!h.undo.suspended()) {
        Ref<NodeImpl> keep(node);
        h.undo.push(std::make_unique<FunctionUndoItem>(
            "rename " + old + " " + given,
            [&h, keep, old]() {
                std::string g;
                return h.graph.rename(keep.get(), old, g);
            },
            [&h, keep, given]() {
                std::string g;
                return h.graph.rename(keep.get(), given, g);
            },
            codeOf(node)));
    }
    return ok(Value::fromString(given));
}

CommandOutcome ls(HostState& h, const std::vector<Word>& words) {
    Words w(words, {"-type"}, {"-sl", "-selection"});
    if (!w.problem.empty()) return error(w.problem);
    const Value* type = w.value("-type");
    std::vector<std::string> out;
    for (auto& n : h.graph.nodes()) {
        if (type && n->type->name != type->asString()) continue;
        out.push_back(n->name);
    }
    if (w.has("-sl", "-selection")) out.clear();  // nothing is selectable yet
    return ok(Value::fromStringArray(out));
}

// --- attributes ----------------------------------------------------------

struct SavedValue {
    std::vector<unsigned char> bytes;
    std::vector<Ref<DataObject>> data;
};

SavedValue saveValue(const Attribute* a, const unsigned char* p) {
    SavedValue s;
    s.bytes.assign(p, p + a->size);
    for (const Leaf& leaf : a->leaves)
        if (leaf.attribute->kind == AttrKind::Typed)
            s.data.emplace_back(storedData(p + leaf.offset));
    return s;
}

void restoreValue(const Attribute* a, unsigned char* p, const SavedValue& s) {
    size_t di = 0;
    for (const Leaf& leaf : a->leaves) {
        if (leaf.attribute->kind == AttrKind::Typed) continue;
        std::memcpy(p + leaf.offset, s.bytes.data() + leaf.offset, leaf.attribute->size);
    }
    for (const Leaf& leaf : a->leaves)
        if (leaf.attribute->kind == AttrKind::Typed) storeData(p + leaf.offset, s.data[di++].get());
}

CommandOutcome setAttr(HostState& h, const std::vector<Word>& words) {
    Words w(words, {"-type"}, {});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.empty()) return error("usage: setAttr NODE.ATTRIBUTE VALUE...");
    std::string err;
    PlugRef p = plugArg(h, w.positional[0], err);
    if (!p.valid()) return error(err);
    Attribute* a = p.attr;
    const std::string name = plugName(p);
    std::vector<Value> values(w.positional.begin() + 1, w.positional.end());
    // Arrays given as one word are spread out.
    std::vector<Value> flat;
    for (const Value& v : values) {
        if (v.isArray())
            for (size_t i = 0; i < v.size(); ++i) flat.push_back(v.element(i));
        else
            flat.push_back(v);
    }
    if (a->isArray() && p.element < 0)
        return error("'" + name + "' is an array; set one of its elements (" + name + "[0])");
    if (!a->flag(kWritable)) return error("'" + name + "' is not writable");
    if (Connection* c = h.graph.incomingTo(p))
        return error("'" + name + "' is connected from '" +
                     plugName(PlugRef{c->src, c->srcAttr, c->srcIndex}) + "'; disconnect it first");
    const Value* type = w.value("-type");
    const std::string typeText = type ? type->asString() : "";
    // Everything is checked before anything is stored, so a refused value
    // leaves no trace (not even a new array element).
    std::function<void(unsigned char*)> write;
    if (a->kind == AttrKind::Typed) {
        if (a->dataKind != DataKind::String || (!typeText.empty() && typeText != "string"))
            return error("'" + name + "' holds " + a->typeName() +
                         " data; only string data can be set here");
        if (flat.size() != 1)
            return error("'" + name + "' takes one text, got " + std::to_string(flat.size()) +
                         " values");
        const std::string text = flat[0].asString();
        write = [text](unsigned char* ptr) { storeData(ptr, new StringData(text)); };
    } else if (a->kind == AttrKind::Matrix) {
        if (!typeText.empty() && typeText != "matrix" && typeText != "fltMatrix")
            return error("'" + name + "' is a matrix, not " + typeText);
        if (flat.size() != 16)
            return error("'" + name + "' takes 16 values, got " + std::to_string(flat.size()));
        std::vector<double> m(16);
        for (size_t i = 0; i < 16; ++i)
            if (!numberFromValue(flat[i], m[i]))
                return error("'" + flat[i].asString() + "' is not a number (for '" + name + "')");
        const bool single = a->matrixType == 0;
        write = [m, single](unsigned char* ptr) {
            for (size_t i = 0; i < 16; ++i) {
                if (single)
                    reinterpret_cast<float*>(ptr)[i] = static_cast<float>(m[i]);
                else
                    reinterpret_cast<double*>(ptr)[i] = m[i];
            }
        };
    } else {
        if (!typeText.empty() && typeText != "double" && typeText != "double3" &&
            typeText != "float3" && typeText != "float2" && typeText != "double2" &&
            typeText != a->typeName())
            return error("'" + name + "' is " + a->typeName() + ", not " + typeText);
        const auto& leaves = a->leaves;
        if (flat.size() != leaves.size())
            return error("'" + name + "' (" + a->typeName() + ") takes " +
                         std::to_string(leaves.size()) + " value" +
                         (leaves.size() == 1 ? "" : "s") + ", got " + std::to_string(flat.size()));
        std::vector<double> nums(leaves.size());
        for (size_t i = 0; i < leaves.size(); ++i) {
            const Attribute* leaf = leaves[i].attribute;
            if (!numberLike(leaf))
                return error("'" + name + "' holds values that cannot be set from numbers");
            double d = 0;
            bool got = numberFromValue(flat[i], d);
            if (!got && leaf->kind == AttrKind::Enum) {
                for (auto& f : leaf->enumFields)
                    if (f.second == flat[i].asString()) {
                        d = f.first;
                        got = true;
                    }
            }
            if (!got)
                return error("'" + flat[i].asString() + "' is not a number (for '" + name + "')");
            nums[i] = toStored(leaf, d);
        }
        write = [a, nums](unsigned char* ptr) {
            for (size_t i = 0; i < a->leaves.size(); ++i)
                writeNumber(ptr + a->leaves[i].offset, storageType(a->leaves[i].attribute),
                            nums[i]);
        };
    }

    // An element set for the first time is made now; undo takes it away again.
    const bool inArray = a->storageRoot && a->storageRoot->isArray();
    const bool existed = !inArray || p.node->valuePtr(a, p.element, false) != nullptr;
    unsigned char* ptr = p.node->valuePtr(a, p.element, true);
    if (!ptr) return error("'" + name + "' has no storage");
    SavedValue before = saveValue(a, ptr);
    write(ptr);
    propagateChange(p.node, a, p.element);
    if (!h.undo.suspended()) {
        SavedValue after = saveValue(a, ptr);
        Ref<NodeImpl> keep(p.node);
        PlugRef pr = p;
        auto apply = [keep, pr](const SavedValue& v) -> ZStatus {
            if (!keep->alive()) return ZStatus(ZS::kFailure, "the node no longer exists");
            unsigned char* q = keep->valuePtr(pr.attr, pr.element, true);
            if (!q) return ZStatus(ZS::kFailure, "the value no longer exists");
            restoreValue(pr.attr, q, v);
            propagateChange(keep.get(), pr.attr, pr.element);
            return ZStatus(ZS::kSuccess);
        };
        auto undo = [apply, before, existed, keep, pr]() -> ZStatus {
            if (existed) return apply(before);
            if (!keep->alive()) return ZStatus(ZS::kFailure, "the node no longer exists");
            keep->removeElement(pr.attr->storageRoot, static_cast<uint32_t>(pr.element));
            propagateChange(keep.get(), pr.attr->storageRoot, -1);
            return ZStatus(ZS::kSuccess);
        };
        h.undo.push(std::make_unique<FunctionUndoItem>(
            Dispatcher::commandText("setAttr", words), undo,
            [apply, after]() { return apply(after); }, codeOf(p.node)));
    }
    return ok();
}

CommandOutcome getAttr(HostState& h, const std::vector<Word>& words) {
    Words w(words, {}, {"-type", "-size"});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: getAttr [-type|-size] NODE.ATTRIBUTE");
    std::string err;
    PlugRef p = plugArg(h, w.positional[0], err);
    if (!p.valid()) return error(err);
    if (w.has("-type")) return ok(Value::fromString(p.attr->typeName()));
    if (w.has("-size")) {
        if (!p.attr->isArray()) return ok(Value::fromInt(1));
        p.node->evaluateArray(p.attr);
        Slot* slot = p.node->slotFor(p.attr);
        return ok(Value::fromInt(slot ? static_cast<int64_t>(slot->elements.size()) : 0));
    }
    Value v;
    CommandOutcome o = getValue(h, p, v);
    if (!o.ok) return o;
    return ok(v);
}

CommandOutcome connectAttr(HostState& h, const std::vector<Word>& words) {
    Words w(words, {}, {"-f", "-force"});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 2) return error("usage: connectAttr SOURCE DESTINATION");
    std::string err;
    PlugRef src = plugArg(h, w.positional[0], err);
    if (!src.valid()) return error(err);
    PlugRef dst = plugArg(h, w.positional[1], err);
    if (!dst.valid()) return error(err);
    // What the destination held, so that undo gives it back: its value (or no
    // element at all) and the connection a forced connect replaces.
    const bool force = w.has("-f", "-force");
    PlugRef replacedSrc, replacedDst;
    if (Connection* c = h.graph.incomingTo(dst); c && force) {
        replacedSrc = PlugRef{c->src, c->srcAttr, c->srcIndex};
        replacedDst = PlugRef{c->dst, c->dstAttr, c->dstIndex};
    }
    const bool inArray = dst.attr->storageRoot && dst.attr->storageRoot->isArray();
    const unsigned char* old =
        dst.element >= 0 || !inArray ? dst.node->valuePtr(dst.attr, dst.element, false) : nullptr;
    const bool existed = old != nullptr;
    SavedValue before = existed ? saveValue(dst.attr, old) : SavedValue{};
    ZStatus s = h.graph.connect(src, dst, force);
    if (!s) return error(s.errorString().str());
    if (dst.attr->isArray() && dst.element < 0) {
        // The connection went to the next free element: find which.
        for (Connection* c : dst.node->incoming)
            if (c->src == src.node && c->srcAttr == src.attr && c->dstAttr == dst.attr)
                dst.element = c->dstIndex;
    }
    if (!h.undo.suspended()) {
        Ref<NodeImpl> ks(src.node), kd(dst.node), kr(replacedSrc.node);
        auto undo = [&h, ks, kd, kr, src, dst, replacedSrc, replacedDst, existed,
                     before]() -> ZStatus {
            ZStatus st = h.graph.disconnect(src, dst);
            if (!st) return st;
            if (replacedSrc.valid() && kr->alive())
                return h.graph.connect(replacedSrc, replacedDst, false);
            if (existed) {
                if (unsigned char* q = kd->valuePtr(dst.attr, dst.element, true))
                    restoreValue(dst.attr, q, before);
            } else if (dst.element >= 0 && dst.attr->storageRoot) {
                kd->removeElement(dst.attr->storageRoot, static_cast<uint32_t>(dst.element));
            }
            propagateChange(kd.get(), dst.attr, dst.element);
            return ZStatus(ZS::kSuccess);
        };
        h.undo.push(std::make_unique<FunctionUndoItem>(
            "connectAttr " + plugName(src) + " " + plugName(dst), undo,
            [&h, ks, kd, src, dst]() { return h.graph.connect(src, dst, true); },
            codeOf(src.node) ? codeOf(src.node) : codeOf(dst.node)));
    }
    return ok(Value::fromString(plugName(src) + " " + plugName(dst)));
}

CommandOutcome disconnectAttr(HostState& h, const std::vector<Word>& words) {
    Words w(words, {}, {});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 2) return error("usage: disconnectAttr SOURCE DESTINATION");
    std::string err;
    PlugRef src = plugArg(h, w.positional[0], err);
    if (!src.valid()) return error(err);
    PlugRef dst = plugArg(h, w.positional[1], err);
    if (!dst.valid()) return error(err);
    ZStatus s = h.graph.disconnect(src, dst);
    if (!s) return error(s.errorString().str());
    if (!h.undo.suspended()) {
        Ref<NodeImpl> ks(src.node), kd(dst.node);
        h.undo.push(std::make_unique<FunctionUndoItem>(
            "disconnectAttr " + plugName(src) + " " + plugName(dst),
            [&h, ks, kd, src, dst]() { return h.graph.connect(src, dst, false); },
            [&h, ks, kd, src, dst]() { return h.graph.disconnect(src, dst); },
            codeOf(src.node) ? codeOf(src.node) : codeOf(dst.node)));
    }
    return ok();
}

CommandOutcome listAttr(HostState& h, const std::vector<Word>& words) {
    Words w(words, {}, {"-dynamic", "-ud", "-shortNames", "-sn"});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: listAttr NODE");
    NodeImpl* node = h.graph.find(w.positional[0].asString());
    if (!node) return error("no node named '" + w.positional[0].asString() + "'");
    const bool shortNames = w.has("-shortNames", "-sn");
    std::vector<std::string> out;
    for (Attribute* a : node->allAttributes()) {
        if (w.has("-dynamic", "-ud") && !a->dynamic && a->ownerType == node->type) continue;
        out.push_back(shortNames && !a->shortName.empty() ? a->shortName : a->longName);
    }
    return ok(Value::fromStringArray(out));
}

// --- undo ------------------------------------------------------------------

CommandOutcome undoCommand(HostState& h, const std::vector<Word>& words, bool redo) {
    if (!words.empty()) return error(std::string("usage: ") + (redo ? "redo" : "undo"));
    std::string what;
    ZStatus s = redo ? h.undo.redo(what) : h.undo.undo(what);
    if (!s) {
        if (!(redo ? h.undo.canRedo() : h.undo.canUndo()) && what.empty()) {
            diagnostics().warn(s.errorString().str());
            return ok();
        }
        return error((redo ? "redo of '" : "undo of '") + what +
                     "' failed: " + s.errorString().str());
    }
    return ok(Value::fromString(what));
}

// --- interface scripts -----------------------------------------------------

CommandOutcome window(HostState& h, const std::vector<Word>& words) {
    Words w(words, {"-title", "-t"}, {"-exists", "-ex"});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: window [-exists] NAME");
    const std::string name = w.positional[0].asString();
    if (w.has("-exists", "-ex")) return ok(Value::fromInt(h.windows.count(name) ? 1 : 0));
    h.windows.insert(name);
    return ok(Value::fromString(name));
}

CommandOutcome deleteUI(HostState& h, const std::vector<Word>& words) {
    Words w(words, {}, {});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: deleteUI NAME");
    const std::string name = w.positional[0].asString();
    if (!h.windows.erase(name)) return error("no window named '" + name + "'");
    return ok();
}

CommandOutcome injectFault(const std::vector<Word>& words) {
    Words w(words, {}, {});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.empty() || w.positional.size() > 2)
        return error("usage: injectFault OPERATION [N]");
    const int64_t n = w.positional.size() == 2 ? w.positional[1].asInt() : 1;
    if (n < 1) return error("injectFault: N must be at least 1");
    faults().arm(w.positional[0].asString(), static_cast<unsigned>(n));
    return ok();
}

CommandOutcome fileCommand(HostState& h, const std::vector<Word>& words) {
    Words w(words, {}, {"-new", "-f", "-force"});
    if (!w.problem.empty()) return error(w.problem);
    if (w.has("-new")) {
        h.newScene();
        return ok();
    }
    return error("usage: file -new");
}

}  // namespace

void registerBuiltinCommands(HostState& h) {
    Dispatcher& d = h.dispatcher;
    d.addBuiltin("loadPlugin", [&h](auto& w) { return loadPlugin(h, w); });
    d.addBuiltin("unloadPlugin", [&h](auto& w) { return unloadPlugin(h, w); });
    d.addBuiltin("pluginInfo", [&h](auto& w) { return pluginInfo(h, w); });
    d.addBuiltin("listNodeTypes", [&h](auto& w) { return listNodeTypes(h, w); });
    d.addBuiltin("createNode", [&h](auto& w) { return createNode(h, w); });
    d.addBuiltin("delete", [&h](auto& w) { return deleteNodes(h, w); });
    d.addBuiltin("rename", [&h](auto& w) { return renameNode(h, w); });
    d.addBuiltin("ls", [&h](auto& w) { return ls(h, w); });
    d.addBuiltin("setAttr", [&h](auto& w) { return setAttr(h, w); });
    d.addBuiltin("getAttr", [&h](auto& w) { return getAttr(h, w); });
    d.addBuiltin("connectAttr", [&h](auto& w) { return connectAttr(h, w); });
    d.addBuiltin("disconnectAttr", [&h](auto& w) { return disconnectAttr(h, w); });
    d.addBuiltin("listAttr", [&h](auto& w) { return listAttr(h, w); });
    d.addBuiltin("undo", [&h](auto& w) { return undoCommand(h, w, false); });
    d.addBuiltin("redo", [&h](auto& w) { return undoCommand(h, w, true); });
    d.addBuiltin("window", [&h](auto& w) { return window(h, w); });
    d.addBuiltin("deleteUI", [&h](auto& w) { return deleteUI(h, w); });
    d.addBuiltin("injectFault", [](auto& w) { return injectFault(w); });
    d.addBuiltin("file", [&h](auto& w) { return fileCommand(h, w); });
}

}  // namespace zinnor
