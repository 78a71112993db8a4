// The attribute commands: setting, reading, connecting and listing attributes, with undo.
#include "HostState.h"
#include "base/Diagnostics.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/Words.h"
#include "deform/Lattices.h"
#include "dg/Data.h"
#include "io/Text.h"
#include "plugin/DataValues.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

/// A number for an attribute: a number, a text that reads as one, or a switch
/// word (true, on, yes; false, off, no).
bool numberOrSwitch(const Value& v, double& out) {
    // A value that is already a number skips the switch words. Any other text that is not one of
    // the six words goes on to numberFrom, which decides.
    if (!v.isNumber()) {
        const std::string t = v.asString();
        if (t == "true" || t == "on" || t == "yes") {
            out = 1;
            return true;
        }
        if (t == "false" || t == "off" || t == "no") {
            out = 0;
            return true;
        }
    }
    return numberFrom(v, out);
}

// The kinds that readNumber and writeNumber are used on here; callers test a leaf with this before
// they ask for its storageType.
bool numberLike(const Attribute* a) {
    return a->kind == AttrKind::Numeric || a->kind == AttrKind::Enum || a->kind == AttrKind::Unit;
}

// An enum is stored as a short and a unit as a double, whatever numericType says; numericType
// counts just for the remaining kinds, so the result has meaning only where numberLike holds.
ZFnNumericData::Type storageType(const Attribute* a) {
    if (a->kind == AttrKind::Enum) return ZFnNumericData::kShort;
    if (a->kind == AttrKind::Unit) return ZFnNumericData::kDouble;
    return a->numericType;
}

// Angles are radians inside the host; the language shows and takes degrees.
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
// Units with another unitKind pass through shown and toStored unscaled.
bool isAngle(const Attribute* a) {
    return a->kind == AttrKind::Unit && a->unitKind == 2;
}
// A stored 1.5708 on an angle is shown as about 90; a leaf that is not an angle comes back
// unchanged.
double shown(const Attribute* leaf, double stored) {
    return isAngle(leaf) ? stored / kRadiansPerDegree : stored;
}
// The inverse of shown: 180 given for an angle is stored as about 3.14159. setAttr skips this step
// under -radians.
double toStored(const Attribute* leaf, double given) {
    return isAngle(leaf) ? given * kRadiansPerDegree : given;
}

// Decides whether leafValue returns an integer or a float. Enums come out as integers, since their
// storage type is kShort.
bool integral(ZFnNumericData::Type t) {
    return t == ZFnNumericData::kBoolean || t == ZFnNumericData::kByte ||
           t == ZFnNumericData::kChar || t == ZFnNumericData::kShort ||
           t == ZFnNumericData::kLong || t == ZFnNumericData::kAddr;
}

PlugRef plugArg(HostState& h, const Value& v, std::string& err) {
    // A lattice's points are named by their three indices: `lattice1.pt[1][2][0]`.
    std::string text = v.asString(), element;
    // A true result with err set ends the lookup with an invalid plug. A true result without an
    // error replaces the text with the element path, and any other text goes to resolvePlug as it
    // was given.
    if (deform::latticePointPath(h.graph, text, element, err)) {
        if (!err.empty()) return PlugRef{};
        text = element;
    }
    return resolvePlug(h.graph, text, err);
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
        // A slot with no object, or with one that is not a string, reads as an empty text.
        DataObject* d = storedData(p);
        if (auto* s = dynamic_cast<StringData*>(d)) return Value::fromString(s->value);
        return Value::fromString("");
    }
    return Value();
}

// Evaluates the plug first and reads its storage afterwards. A failed evaluation is a warning and
// not an error, so what the storage holds is still returned. The cases go from the whole array
// through matrix and plug-in data to a single leaf, and a compound is left for last as a list of
// its leaves.
CommandOutcome getValue(HostState& h, const PlugRef& p, Value& out) {
    (void)h;
    Attribute* a = p.attr;
    NodeImpl* n = p.node;
    if (a->isArray() && p.element < 0) {
        // kUnknownParameter passes without a warning, here and for a single value below.
        ZStatus s = n->evaluateArray(a);
        if (!s && s != ZS::kUnknownParameter)
            diagnostics().warn("evaluating '" + plugName(p) + "' failed: " + s.errorString().str());
        // Fetched after the evaluation, so that elements it may have made are included. A null
        // slot is listed as an empty array.
        Slot* slot = n->slotFor(a);
        // A whole array can be listed only when each element is one number; an element with
        // several leaves needs an index.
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
    // The false asks for no new element, so reading a missing index gives an error instead of
    // creating the element.
    const unsigned char* base = n->valuePtr(a, p.element, false);
    if (!base) {
        if (p.element >= 0)
            return error("'" + plugName(p) + "' has no element " + std::to_string(p.element));
        return error("'" + plugName(p) + "' has no value");
    }
    // A matrixType of 0 means 16 floats in storage and any other value 16 doubles; reading with
    // the wrong width would give garbage.
    if (a->kind == AttrKind::Matrix) {
        std::vector<double> vals;
        vals.reserve(16);
        for (int i = 0; i < 16; ++i)
            vals.push_back(a->matrixType == 0 ? reinterpret_cast<const float*>(base)[i]
                                              : reinterpret_cast<const double*>(base)[i]);
        out = Value::fromFloatArray(vals, a->matrixType == 0);
        return ok();
    }
    if (a->kind == AttrKind::Typed) {
        // Strings and other host data are not PluginData and fall through to the leaf case below.
        if (auto* d = dynamic_cast<PluginData*>(storedData(base))) {
            // A custom value shows its text form: what its writeText writes, or
            // the words kept while its type is not loaded.
            if (!d->isRaw()) {
                std::string text, why;
                if (!writeValueText(*d, text, why)) return error("'" + plugName(p) + "': " + why);
                out = Value::fromString(text);
                return ok();
            }
            // A raw value given through -rawBytes has bytes but no words, so there is no text to
            // show for it.
            if (!d->hasWords)
                return error("'" + plugName(p) + "' holds a value of data type '" + d->typeName +
                             "', which is not loaded; only its bytes are kept");
            std::string joined;
            for (const std::string& w : d->words) joined += (joined.empty() ? "" : " ") + w;
            out = Value::fromString(joined);
            return ok();
        }
    }
    // A plain attribute is its own single leaf and gives one value. A compound with just one child
    // fails the second test and gives a list of one.
    if (a->leaves.size() == 1 && a->leaves[0].attribute == a) {
        out = leafValue(a, base);
        return ok();
    }
    std::vector<double> vals;
    // Stays true while each leaf is stored as kFloat; one double, angle or enum among them turns
    // the whole list to double precision.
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

// One attribute value kept for undo. The bytes are a plain copy of the storage, in which a typed
// leaf is a pointer that holds no reference, so data keeps a counted reference to the object of
// each typed leaf, in leaf order.
struct SavedValue {
    std::vector<unsigned char> bytes;
    std::vector<Ref<DataObject>> data;
};

SavedValue saveValue(const Attribute* a, const unsigned char* p) {
    SavedValue s;
    // The whole value is copied, typed leaves included, so that a leaf's offset is the same in the
    // copy as in storage.
    s.bytes.assign(p, p + a->size);
    for (const Leaf& leaf : a->leaves)
        if (leaf.attribute->kind == AttrKind::Typed)
            s.data.emplace_back(storedData(p + leaf.offset));
    return s;
}

void restoreValue(const Attribute* a, unsigned char* p, const SavedValue& s) {
    // Counts typed leaves alone, in the order saveValue met them. With leaves number, string,
    // number, string, data[0] belongs to the second leaf and data[1] to the fourth.
    size_t di = 0;
    for (const Leaf& leaf : a->leaves) {
        // Copying a saved pointer back would bypass the reference counts, so typed leaves are left
        // to the second loop, which hands the object to storeData.
        if (leaf.attribute->kind == AttrKind::Typed) continue;
        std::memcpy(p + leaf.offset, s.bytes.data() + leaf.offset, leaf.attribute->size);
    }
    for (const Leaf& leaf : a->leaves)
        if (leaf.attribute->kind == AttrKind::Typed) storeData(p + leaf.offset, s.data[di++].get());
}

/// A data value for a typed attribute from `setAttr -type TYPE WORDS...`: host
/// data (a mesh, a curve, ...) read from its words, or a value of a plug-in
/// data type read by the type's readText from the words (or from kept bytes).
/// A value of a plug-in data type that is not loaded is kept raw, with a warning.
CommandOutcome typedValue(HostState& h, Attribute* a, const std::string& name,
                          const std::string& typeText, const std::vector<Value>& flat,
                          const Value* rawBytes, Ref<DataObject>& out) {
    std::vector<io::TextWord> words;
    words.reserve(flat.size());
    // The second field is true for a word that came as text and false for one that came as a
    // number, a difference the text alone would lose.
    for (const Value& v : flat) words.push_back({v.asString(), !v.isNumber()});
    std::string why;
    if (io::isHostDataName(typeText)) {
        if (!io::readData(typeText, words, 0, out, why))
            return error("'" + name + "': a " + typeText + " value: " + why);
        // The kind is known only once the words have been read. An attribute whose dataKind is
        // None accepts whatever host data came out.
        if (a->dataKind != DataKind::None && a->dataKind != out->kind)
            return error("'" + name + "' holds " + a->typeName() + " data, not " + typeText);
        return ok();
    }
    // From here on typeText is not a host data name, so the attribute must hold plug-in data or
    // have no fixed kind.
    if (a->dataKind != DataKind::Plugin && a->dataKind != DataKind::None)
        return error("'" + name + "' holds " + a->typeName() + " data, not " + typeText);
    const DataTypeEntry* type = h.registry.dataType(typeText);
    // Types are matched by id, and the message gives both ids because the attribute itself records
    // no type name.
    if (type && a->dataKind == DataKind::Plugin && type->id != a->dataTypeId)
        return error("'" + name + "' holds data of type " + hexId(a->dataTypeId) + ", not '" +
                     typeText + "' (" + hexId(type->id) + ")");
    std::vector<std::string> texts;
    texts.reserve(words.size());
    for (const io::TextWord& t : words) texts.push_back(t.text);
    std::vector<unsigned char> bytes;
    // Raw bytes and words exclude each other, and the text must decode completely: "0aff" gives
    // two bytes.
    if (rawBytes && (!flat.empty() || !io::decodeHex(rawBytes->asString(), bytes)))
        return error("-rawBytes takes the value's bytes alone, as pairs of hexadecimal digits");
    if (!type) {
        // Keeping an unloaded value needs a type id, and the attribute's own is the only one at
        // hand. An attribute of no fixed kind has none to offer, so the name is refused.
        if (a->dataKind != DataKind::Plugin) return error("unknown data type '" + typeText + "'");
        // When the attribute's own type is loaded, typeText is a wrong name and not a missing
        // plug-in, so the value is refused instead of being kept raw.
        if (const DataTypeEntry* own = h.registry.dataType(a->dataTypeId))
            return error("'" + name + "' holds data of type '" + own->name + "' (" +
                         hexId(own->id) + "), not '" + typeText + "'");
        // Filed under the attribute's type id and the name as typed. Either bytes or words are
        // kept, and getValue later looks at hasWords to see whether there is a text to show.
        Ref<PluginData> raw(new PluginData(a->dataTypeId, typeText));
        if (rawBytes) {
            raw->bytes = bytes;
            raw->hasBytes = true;
        } else {
            raw->words = texts;
            raw->hasWords = true;
        }
        diagnostics().warn("data type '" + typeText + "' is not loaded; the value of '" + name +
                           "' is kept as it is");
        out = Ref<DataObject>(raw.get());
        return ok();
    }
    // The type is loaded, so its own reader fills a new value. out is set after the read has
    // succeeded, and a refused text therefore leaves the caller's Ref untouched.
    Ref<PluginData> value = newPluginValue(*type, why);
    if (!value) return error("'" + name + "': " + why);
    bool read;
    if (rawBytes) {
        size_t used = 0;
        read = readValueBytes(*value->value, bytes, used, why);
    } else {
        unsigned used = 0;
        read = readValueWords(*value->value, texts, used, why);
    }
    if (!read) return error("'" + name + "': data type '" + typeText + "': " + why);
    out = Ref<DataObject>(value.get());
    return ok();
}

// Works in two stages. The branch for the attribute's kind checks the words and leaves a closure
// in write that holds the converted value. Only then is the storage found or made, the old value
// saved, the closure run, the change propagated and the undo item pushed. A new kind of check
// belongs before the call of valuePtr that creates.
CommandOutcome setAttr(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-type", nullptr, 1}, {"-radians", nullptr, 0}, {"-rawBytes", nullptr, 1}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.empty()) return error("usage: setAttr NODE.ATTRIBUTE VALUE...");
    const bool radians = w.has("-radians");
    std::string err;
    PlugRef p = plugArg(h, w.positional[0], err);
    if (!p.valid()) return error(err);
    Attribute* a = p.attr;
    const std::string name = plugName(p);
    // Arrays given as one word are spread out.
    const std::vector<Value> flat =
        spread(std::vector<Value>(w.positional.begin() + 1, w.positional.end()));
    // An element below 0 means that no index was given.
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
    // Without -type there would be no type to read the bytes with, and host data has no byte form
    // here, so both are refused.
    if (w.has("-rawBytes") &&
        (a->kind != AttrKind::Typed || typeText.empty() || io::isHostDataName(typeText)))
        return error("-rawBytes gives the kept bytes of a value of a plug-in data type");
    // "-type string" goes to the next branch, which takes exactly one text, the same as giving no
    // type at all.
    if (a->kind == AttrKind::Typed && !typeText.empty() && typeText != "string") {
        Ref<DataObject> made;
        CommandOutcome o = typedValue(h, a, name, typeText, flat, w.value("-rawBytes"), made);
        if (!o.ok) return o;
        // The captured Ref keeps the new value alive until it has been stored.
        write = [made](unsigned char* ptr) { storeData(ptr, made.get()); };
    } else if (a->kind == AttrKind::Typed) {
        if (a->dataKind != DataKind::String && a->dataKind != DataKind::None)
            return error("'" + name + "' holds " + a->typeName() +
                         " data; give its type with -type");
        if (flat.size() != 1)
            return error("'" + name + "' takes one text, got " + std::to_string(flat.size()) +
                         " values");
        const std::string text = flat[0].asString();
        // The text is copied into the closure, and the StringData is made when write runs, so a
        // set refused further down makes no object.
        write = [text](unsigned char* ptr) { storeData(ptr, new StringData(text)); };
    } else if (a->kind == AttrKind::Matrix) {
        // Either matrix name is accepted for either precision; matrixType alone decides how the
        // numbers are stored.
        if (!typeText.empty() && typeText != "matrix" && typeText != "fltMatrix")
            return error("'" + name + "' is a matrix, not " + typeText);
        // Counted after spreading, so one array of 16 numbers is as good as 16 separate words.
        if (flat.size() != 16)
            return error("'" + name + "' takes 16 values, got " + std::to_string(flat.size()));
        std::vector<double> m(16);
        for (size_t i = 0; i < 16; ++i) {
            if (!numberOrSwitch(flat[i], m[i]))
                return error("'" + flat[i].asString() + "' is not a number (for '" + name + "')");
            if (!std::isfinite(m[i]))
                return error("'" + flat[i].asString() + "' is not a finite number (for '" + name +
                             "')");
        }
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
        // A loose check: the common number type names pass on any attribute that reaches this
        // branch. The count of values comes from the leaves, so "-type double3" on an attribute
        // with one leaf still takes one value.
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
            bool got = numberOrSwitch(flat[i], d);
            // Field names are tried after numbers and switch words, so "on" sets 1 even when the
            // enum has a field of that name with another value.
            if (!got && leaf->kind == AttrKind::Enum) {
                for (auto& f : leaf->enumFields)
                    if (f.second == flat[i].asString()) {
                        d = f.first;
                        got = true;
                    }
            }
            if (!got)
                return error("'" + flat[i].asString() + "' is not a number (for '" + name + "')");
            // No attribute holds an infinity or NaN (1e309 reads as an infinity).
            if (!std::isfinite(d))
                return error("'" + flat[i].asString() + "' is not a finite number (for '" + name +
                             "')");
            // 90 for an angle is stored as about 1.5708; with -radians the number is stored as
            // given.
            nums[i] = radians ? d : toStored(leaf, d);
        }
        // nums[i] belongs to leaves[i], whose offset is its place within the value and whose
        // storage type sets the width written.
        write = [a, nums](unsigned char* ptr) {
            for (size_t i = 0; i < a->leaves.size(); ++i)
                writeNumber(ptr + a->leaves[i].offset, storageType(a->leaves[i].attribute),
                            nums[i]);
        };
    }

    // An element set for the first time is made now; undo takes it away again.
    const bool inArray = a->storageRoot && a->storageRoot->isArray();
    // Must be asked before the next call, which creates the element and would make the answer true
    // each time. A value outside an array counts as existing, since there is no element for undo
    // to remove.
    const bool existed = !inArray || p.node->valuePtr(a, p.element, false) != nullptr;
    unsigned char* ptr = p.node->valuePtr(a, p.element, true);
    if (!ptr) return error("'" + name + "' has no storage");
    // For a new element this holds its starting content, which undo does not use because it
    // removes the element instead.
    SavedValue before = saveValue(a, ptr);
    write(ptr);
    propagateChange(p.node, a, p.element);
    if (!h.undo.suspended()) {
        SavedValue after = saveValue(a, ptr);
        // The reference keeps the node's memory valid after the node is deleted; alive() then
        // tells whether it is still part of the host.
        Ref<NodeImpl> keep(p.node);
        PlugRef pr = p;
        // Shared by undo and redo. The storage is looked up again on each run, because ptr may no
        // longer point at the value once elements have been added or removed.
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
            // Removes the element from the root array as a whole, even when pr.attr is a child
            // inside it. The change is then reported for the root with index -1, as the element is
            // gone.
            keep->removeElement(pr.attr->storageRoot, static_cast<uint32_t>(pr.element));
            propagateChange(keep.get(), pr.attr->storageRoot, -1);
            return ZStatus(ZS::kSuccess);
        };
        // Redo asks valuePtr to create, so it makes the element again after an undo that removed
        // it.
        h.undo.push(std::make_unique<FunctionUndoItem>(Dispatcher::commandText("setAttr", words),
                                                       undo,
                                                       [apply, after]() { return apply(after); }));
    }
    return ok();
}

CommandOutcome getAttr(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-type", nullptr, 0}, {"-size", nullptr, 0}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: getAttr [-type|-size] NODE.ATTRIBUTE");
    std::string err;
    PlugRef p = plugArg(h, w.positional[0], err);
    if (!p.valid()) return error(err);
    // Answered from the attribute's definition without evaluating anything, and ahead of -size
    // when both are given.
    if (w.has("-type")) return ok(Value::fromString(p.attr->typeName()));
    if (w.has("-size")) {
        if (!p.attr->isArray()) return ok(Value::fromInt(1));
        // Evaluated first so that the count covers elements the evaluation makes; a missing slot
        // counts as 0.
        p.node->evaluateArray(p.attr);
        Slot* slot = p.node->slotFor(p.attr);
        return ok(Value::fromInt(slot ? static_cast<int64_t>(slot->elements.size()) : 0));
    }
    Value v;
    CommandOutcome o = getValue(h, p, v);
    if (!o.ok) return o;
    return ok(v);
}

// Notes what the destination holds, connects, finds out which element was used, and then builds an
// undo item from those notes. The notes must come before the connect, which changes the very
// things they record.
CommandOutcome connectAttr(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-f", "-force", 0}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 2) return error("usage: connectAttr SOURCE DESTINATION");
    std::string err;
    PlugRef src = plugArg(h, w.positional[0], err);
    if (!src.valid()) return error(err);
    PlugRef dst = plugArg(h, w.positional[1], err);
    if (!dst.valid()) return error(err);
    // What the destination held, so that undo gives it back: its value (or no
    // element at all) and the connection a forced connect replaces.
    const bool force = w.has("-f");
    PlugRef replacedSrc, replacedDst;
    // Without force nothing is noted, because connect is then not asked to replace anything.
    if (Connection* c = h.graph.incomingTo(dst); c && force) {
        replacedSrc = PlugRef{c->src, c->srcAttr, c->srcIndex};
        replacedDst = PlugRef{c->dst, c->dstAttr, c->dstIndex};
    }
    const bool inArray = dst.attr->storageRoot && dst.attr->storageRoot->isArray();
    const unsigned char* old =
        dst.element >= 0 || !inArray ? dst.node->valuePtr(dst.attr, dst.element, false) : nullptr;
    // Also false for an array named without an index, since the element is not chosen yet; undo
    // then removes the one that connect picked.
    const bool existed = old != nullptr;
    SavedValue before = existed ? saveValue(dst.attr, old) : SavedValue{};
    ZStatus s = h.graph.connect(src, dst, force);
    if (!s) return error(s.errorString().str());
    // When the same source feeds several elements of this array, the last match in the incoming
    // list is taken. From here on dst carries the index, for undo, redo and the returned text.
    if (dst.attr->isArray() && dst.element < 0) {
        // The connection went to the next free element: find which.
        for (Connection* c : dst.node->incoming)
            if (c->src == src.node && c->srcAttr == src.attr && c->dstAttr == dst.attr)
                dst.element = c->dstIndex;
    }
    if (!h.undo.suspended()) {
        // kr is empty when no connection was replaced, which is why undo tests replacedSrc before
        // it uses kr.
        Ref<NodeImpl> ks(src.node), kd(dst.node), kr(replacedSrc.node);
        auto undo = [&h, ks, kd, kr, src, dst, replacedSrc, replacedDst, existed,
                     before]() -> ZStatus {
            // An end destroyed with its plug-in took the connection with it.
            if (!ks->alive() || !kd->alive()) return ZStatus(ZS::kSuccess);
            // The new connection goes first, because the old one is put back without force and
            // needs the destination free.
            ZStatus st = h.graph.disconnect(src, dst);
            if (!st) return st;
            // With the replaced source connected again, the saved value is not written back and no
            // element is removed.
            if (replacedSrc.valid() && kr->alive())
                return h.graph.connect(replacedSrc, replacedDst, false);
            if (existed) {
                if (unsigned char* q = kd->valuePtr(dst.attr, dst.element, true))
                    restoreValue(dst.attr, q, before);
            } else if (dst.element >= 0 && dst.attr->storageRoot) {
                // Takes away the element that the connect made, so the array is as long as it was
                // before.
                kd->removeElement(dst.attr->storageRoot, static_cast<uint32_t>(dst.element));
            }
            propagateChange(kd.get(), dst.attr, dst.element);
            return ZStatus(ZS::kSuccess);
        };
        h.undo.push(std::make_unique<FunctionUndoItem>(
            "connectAttr " + plugName(src) + " " + plugName(dst), undo, [&h, ks, kd, src, dst]() {
                if (!ks->alive() || !kd->alive())
                    return ZStatus(ZS::kFailure, "a node of the connection no longer exists");
                // Forced, because undo may have put the replaced connection back. dst already has
                // its index, so redo uses the same element and not the next free one.
                return h.graph.connect(src, dst, true);
            }));
    }
    return ok(Value::fromString(plugName(src) + " " + plugName(dst)));
}

CommandOutcome disconnectAttr(HostState& h, const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 2) return error("usage: disconnectAttr SOURCE DESTINATION");
    std::string err;
    PlugRef src = plugArg(h, w.positional[0], err);
    if (!src.valid()) return error(err);
    PlugRef dst = plugArg(h, w.positional[1], err);
    if (!dst.valid()) return error(err);
    // Done before the undo item is built, so a refused disconnect leaves nothing on the undo
    // stack.
    ZStatus s = h.graph.disconnect(src, dst);
    if (!s) return error(s.errorString().str());
    if (!h.undo.suspended()) {
        Ref<NodeImpl> ks(src.node), kd(dst.node);
        h.undo.push(std::make_unique<FunctionUndoItem>(
            "disconnectAttr " + plugName(src) + " " + plugName(dst),
            [&h, ks, kd, src, dst]() {
                if (!ks->alive() || !kd->alive())
                    return ZStatus(ZS::kFailure, "a node of the connection no longer exists");
                // Connecting again needs both ends, so a deleted node makes this undo fail,
                // whereas the redo below counts the connection as already gone.
                return h.graph.connect(src, dst, false);
            },
            [&h, ks, kd, src, dst]() {
                if (!ks->alive() || !kd->alive()) return ZStatus(ZS::kSuccess);
                return h.graph.disconnect(src, dst);
            }));
    }
    return ok();
}

CommandOutcome listAttr(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-dynamic", "-ud", 0}, {"-shortNames", "-sn", 0}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return error("usage: listAttr NODE");
    NodeImpl* node = h.graph.find(w.positional[0].asString());
    if (!node) return error("no node named '" + w.positional[0].asString() + "'");
    const bool shortNames = w.has("-shortNames");
    std::vector<std::string> out;
    for (Attribute* a : node->allAttributes()) {
        // Under -dynamic an attribute is listed when it was added dynamically or when its
        // ownerType differs from the node's own type; the rest are passed over.
        if (w.has("-dynamic") && !a->dynamic && a->ownerType == node->type) continue;
        // An attribute without a short name is listed by its long name even under -shortNames.
        out.push_back(shortNames && !a->shortName.empty() ? a->shortName : a->longName);
    }
    return ok(Value::fromStringArray(out));
}

}  // namespace

// Each handler captures h by reference, so the HostState must outlive the commands registered
// here. The last argument is the usage text, which has to be kept in step with the options the
// handler parses.
void registerAttributeCommands(HostState& h) {
    Dispatcher& d = h.dispatcher;
    d.addBuiltin(
        "setAttr", [&h](auto& w) { return setAttr(h, w); },
        "setAttr NODE.ATTRIBUTE [-radians] VALUE... | setAttr NODE.ATTRIBUTE -type TYPE VALUE... | "
        "setAttr NODE.ATTRIBUTE -type DATATYPE -rawBytes HEX");
    d.addBuiltin(
        "getAttr", [&h](auto& w) { return getAttr(h, w); }, "getAttr [-type|-size] NODE.ATTRIBUTE");
    d.addBuiltin(
        "connectAttr", [&h](auto& w) { return connectAttr(h, w); },
        "connectAttr SOURCE DESTINATION");
    d.addBuiltin(
        "disconnectAttr", [&h](auto& w) { return disconnectAttr(h, w); },
        "disconnectAttr SOURCE DESTINATION");
    d.addBuiltin(
        "listAttr", [&h](auto& w) { return listAttr(h, w); }, "listAttr NODE");
}

}  // namespace zinnor
