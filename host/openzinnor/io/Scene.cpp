/*
 * Turns attributes into plain declarations and back. describeAttribute copies an attribute tree
 * into an AttrDecl; buildAttribute goes the other way in two steps, with Checker walking the whole
 * declaration before make creates anything. A declaration that fails therefore leaves no
 * half-built tree, and make can rely on what Checker has established.
 */
#include "io/Scene.h"

#include <cctype>
#include <set>

namespace zinnor::io {

std::string Location::describe() const {
    return binary ? "offset " + std::to_string(offset) : "line " + std::to_string(line);
}

SceneSink::~SceneSink() = default;

// dataTypeName is left empty here, because finding it takes a registry; captureScene fills it in
// afterwards.
AttrDecl describeAttribute(const Attribute& a) {
    AttrDecl d;
    d.kind = a.kind;
    d.longName = a.longName;
    d.shortName = a.shortName;
    d.numericType = a.numericType;
    d.lightData = a.lightData;
    d.matrixType = a.matrixType;
    d.dataKind = a.dataKind;
    d.dataTypeId = a.dataTypeId;
    d.unitKind = a.unitKind;
    d.flags = a.flags;
    d.defaultValue = a.defaultValue;
    d.matrixDefault = a.matrixDefault;
    d.enumFields = a.enumFields;
    d.hasMin = a.hasMin;
    d.hasMax = a.hasMax;
    for (int i = 0; i < 3; ++i) {
        d.minValue[i] = a.minValue[i];
        d.maxValue[i] = a.maxValue[i];
    }
    for (const auto& c : a.children) d.children.push_back(describeAttribute(*c));
    return d;
}

namespace {

// The top attribute is at depth 0, so depth 16 passes and 17 fails. This bounds the recursion of
// check, and of make after it.
constexpr size_t kMaxDepth = 16;
// Counts the whole tree, the top attribute included: the 4096th passes, the next fails.
constexpr size_t kMaxAttributes = 4096;
constexpr size_t kMaxName = 256;

// "_a1" passes and "1a" does not. Dots and brackets are refused too, which matters because they
// divide the parts of a plug path.
bool validName(const std::string& n) {
    if (n.empty() || n.size() > kMaxName) return false;
    // The cast is needed because isalpha and isalnum are undefined for negative char values.
    if (!(std::isalpha(static_cast<unsigned char>(n[0])) || n[0] == '_')) return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

bool isCompoundNumeric(ZFnNumericData::Type t) {
    switch (t) {
        case ZFnNumericData::k2Short:
        case ZFnNumericData::k3Short:
        case ZFnNumericData::k2Long:
        case ZFnNumericData::k3Long:
        case ZFnNumericData::k2Float:
        case ZFnNumericData::k3Float:
        case ZFnNumericData::k2Double:
        case ZFnNumericData::k3Double:
            return true;
        default:
            return false;
    }
}

// State of one walk: names and count run across the whole tree, so each declaration needs a fresh
// Checker.
struct Checker {
    std::set<std::string> names;
    size_t count = 0;
    std::string error;

    bool fail(const std::string& name, const std::string& why) {
        error = "attribute '" + name + "': " + why;
        return false;
    }

    // Stops at the first fault, with error naming the attribute at hand. insideArray tells whether
    // any compound above is an array.
    bool check(const AttrDecl& d, size_t depth, bool insideArray) {
        if (!validName(d.longName)) return fail(d.longName, "not a valid attribute name");
        if (!d.shortName.empty() && !validName(d.shortName))
            return fail(d.longName, "'" + d.shortName + "' is not a valid short name");
        for (const std::string* n : {&d.longName, &d.shortName}) {
            // Long and short names of the whole tree share one set, so a child's short name may
            // not repeat another attribute's long name. An absent short name is not entered, or
            // two of them would clash.
            if (n->empty()) continue;
            if (!names.insert(*n).second)
                return fail(d.longName, "the name '" + *n + "' is used twice");
        }
        if (++count > kMaxAttributes) return fail(d.longName, "too many attributes in one tree");
        if (depth > kMaxDepth) return fail(d.longName, "compounds nested too deeply");
        const bool array = (d.flags & kArray) != 0;
        // An array any number of levels up counts: an array child of a plain compound inside an
        // array compound is refused.
        if (array && insideArray) return fail(d.longName, "arrays cannot be nested");
        if (d.kind != AttrKind::Compound && !d.children.empty())
            return fail(d.longName, "only a compound has children");
        switch (d.kind) {
            case AttrKind::Numeric:
                if (numericSize(d.numericType) == 0)
                    return fail(d.longName, "numeric type " + std::to_string(d.numericType) +
                                                " is not a single number");
                break;
            case AttrKind::Compound:
                if (d.children.empty()) return fail(d.longName, "a compound without children");
                // A compound either has no numeric type or one of the pairs and triples.
                if (d.numericType != ZFnNumericData::kInvalid && !isCompoundNumeric(d.numericType))
                    return fail(d.longName, "numeric type " + std::to_string(d.numericType) +
                                                " is not a compound's");
                break;
            case AttrKind::Matrix:
                if (d.matrixType != 0 && d.matrixType != 1)
                    return fail(d.longName, "matrix precision " + std::to_string(d.matrixType));
                break;
            case AttrKind::Typed:
                // Compared as an unsigned number, since a value from a file need not be a named
                // enumerator. Kinds up to VectorArray pass, and Plugin is let in by name.
                if (static_cast<unsigned>(d.dataKind) >
                        static_cast<unsigned>(DataKind::VectorArray) &&
                    d.dataKind != DataKind::Plugin)
                    return fail(d.longName, "unknown data kind " +
                                                std::to_string(static_cast<unsigned>(d.dataKind)));
                // Id 0 stands for no type, so nothing could say later which type the data has.
                if (d.dataKind == DataKind::Plugin && d.dataTypeId == 0)
                    return fail(d.longName, "plug-in data without a type id");
                break;
            case AttrKind::Unit:
                if (d.unitKind < 1 || d.unitKind > 3)
                    return fail(d.longName, "unit kind " + std::to_string(d.unitKind));
                break;
            case AttrKind::Enum:
            case AttrKind::Message:
                break;
            default:
                return fail(d.longName, "unknown attribute kind");
        }
        for (const AttrDecl& c : d.children)
            if (!check(c, depth + 1, insideArray || array)) return false;
        return true;
    }
};

// Checks nothing itself, so call it only on a declaration that Checker has passed. It sets the
// declared fields and the tree links, not the storage root, leaves or default bytes.
Ref<Attribute> make(const AttrDecl& d) {
    Ref<Attribute> a(new Attribute(d.kind, d.longName, d.shortName));
    a->numericType = d.numericType;
    a->lightData = d.lightData;
    a->matrixType = d.matrixType;
    a->dataKind = d.dataKind;
    a->dataTypeId = d.dataTypeId;
    a->unitKind = d.unitKind;
    a->flags = d.flags;
    a->defaultValue = d.defaultValue;
    a->matrixDefault = d.matrixDefault;
    a->enumFields = d.enumFields;
    a->hasMin = d.hasMin;
    a->hasMax = d.hasMax;
    for (int i = 0; i < 3; ++i) {
        a->minValue[i] = d.minValue[i];
        a->maxValue[i] = d.maxValue[i];
    }
    for (const AttrDecl& c : d.children) {
        Ref<Attribute> child = make(c);
        // Walks that climb from a leaf to its root, such as the storable test in the capture, need
        // this upward link.
        child->parent = a.get();
        a->children.push_back(child);
    }
    return a;
}

}  // namespace

// error is written only on failure, so judge success by the returned reference and not by an empty
// error.
Ref<Attribute> buildAttribute(const AttrDecl& decl, std::string& error) {
    Checker checker;
    if (!checker.check(decl, 0, false)) {
        error = checker.error;
        return Ref<Attribute>();
    }
    return make(decl);
}

}  // namespace zinnor::io
