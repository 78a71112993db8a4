// ZFnNumericAttribute: numbers and numeric compounds, their defaults and limits.
#include "api/Support.h"
#include "base/Diagnostics.h"
#include "dg/Node.h"

#include <OpenZinnor/ZFnNumericAttribute.h>

using namespace zinnor;
using namespace zinnor::api;

// Creates, reads and edits number attributes through one handle, m_attribute, which the
// constructor or a create call sets and the other methods look up again with attr(). A plain
// number keeps its default on itself. A compound keeps no default of its own, so its values are
// written to and read from its children. Limits are different: they sit on the attached attribute
// itself, in three slots, even for a compound. Attach or create first, because without an
// attribute the setters return an error and the simple queries return neutral values.
ZFnNumericAttribute::ZFnNumericAttribute() = default;
ZFnNumericAttribute::ZFnNumericAttribute(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attr(attribute);
    // A compound that carries lightData is refused although its kind matches. On refusal
    // m_attribute stays empty, so later calls on this object report that there is no attribute.
    if (!a || !(a->kind == AttrKind::Numeric || (a->kind == AttrKind::Compound && !a->lightData))) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not a numeric attribute"));
        return;
    }
    m_attribute = attribute;
    setStatus(status, ZS::kSuccess);
}
ZFnNumericAttribute::~ZFnNumericAttribute() = default;

ZObject ZFnNumericAttribute::create(const ZString& longName, const ZString& shortName,
                                    ZFnNumericData::Type type, double defaultValue,
                                    ZStatus* status) {
    // The previous attribute is let go before any check, so after a failed create this object is
    // attached to nothing rather than still editing the old one.
    m_attribute = ZObject();
    if (longName.isEmpty()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "an attribute needs a long name"));
        return ZObject();
    }
    // Only types with a non-zero numericSize describe one number. Types such as k3Float come from
    // the overload that takes children.
    if (numericSize(type) == 0) {
        setStatus(status, ZStatus(ZS::kInvalidParameter,
                                  "numeric type " + std::to_string(type) +
                                      " is not a single number; make a compound from children"));
        return ZObject();
    }
    if (faults().shouldFail("createAttribute")) {
        setStatus(status, ZStatus(ZS::kFailure, Faults::message("createAttribute")));
        return ZObject();
    }
    auto* a = new Attribute(AttrKind::Numeric, longName.str(), shortName.str());
    // A boolean default is stored as exactly 0 or 1: passing 2.5 stores 1.0, passing 0.0 stores
    // 0.0. setDefaults applies the same rule, so the stored value has one form whichever way it
    // was set.
    a->numericType = type;
    a->defaultValue =
        type == ZFnNumericData::kBoolean ? (defaultValue != 0.0 ? 1.0 : 0.0) : defaultValue;
    m_attribute = handleOf(a);
    setStatus(status, ZS::kSuccess);
    return m_attribute;
}

// Builds a compound from two or three existing numeric attributes. Every check runs before the
// first change to a child, so a refused call leaves the children without a parent and free to be
// used again.
ZObject ZFnNumericAttribute::create(const ZString& longName, const ZString& shortName,
                                    const ZObject& child1, const ZObject& child2,
                                    const ZObject& child3, ZStatus* status) {
    m_attribute = ZObject();
    std::vector<Attribute*> kids{attr(child1), attr(child2)};
    // A null third child means a compound of two. The first two are not optional and go through
    // the checks as they are.
    if (!child3.isNull()) kids.push_back(attr(child3));
    for (Attribute* k : kids) {
        // This test has to come before k->parent is read, since it is what rejects an entry that
        // is not usable as a child.
        if (!isCompoundChild(k)) {
            setStatus(status, ZStatus(ZS::kInvalidParameter,
                                      "compound '" + longName.str() +
                                          "': every child must be a single numeric attribute"));
            return ZObject();
        }
        if (k->parent) {
            setStatus(status,
                      ZStatus(ZS::kInvalidParameter, "compound '" + longName.str() + "': child '" +
                                                         k->longName + "' already has a parent"));
            return ZObject();
        }
    }
    // The parent test above cannot catch a repeated child, because parents are set only at the end
    // and both entries still look free. The comparisons cover each pair of two or three children.
    if (kids[0] == kids[1] || (kids.size() == 3 && (kids[2] == kids[0] || kids[2] == kids[1]))) {
        setStatus(status, ZStatus(ZS::kInvalidParameter,
                                  "compound '" + longName.str() + "': a child is given twice"));
        return ZObject();
    }
    auto* a = new Attribute(AttrKind::Compound, longName.str(), shortName.str());
    ZFnNumericData::Type t = kids[0]->numericType;
    bool same = true;
    // The compound gets a numeric type only if all its children share one. Three kFloat children
    // give k3Float and two give k2Float, while two kLong and one kFloat leave it kInvalid.
    for (Attribute* k : kids) same = same && k->numericType == t;
    a->numericType = ZFnNumericData::kInvalid;
    if (same) {
        const bool three = kids.size() == 3;
        switch (t) {
            case ZFnNumericData::kShort:
                a->numericType = three ? ZFnNumericData::k3Short : ZFnNumericData::k2Short;
                break;
            case ZFnNumericData::kLong:
                a->numericType = three ? ZFnNumericData::k3Long : ZFnNumericData::k2Long;
                break;
            case ZFnNumericData::kFloat:
                a->numericType = three ? ZFnNumericData::k3Float : ZFnNumericData::k2Float;
                break;
            case ZFnNumericData::kDouble:
                a->numericType = three ? ZFnNumericData::k3Double : ZFnNumericData::k2Double;
                break;
            // Children of another shared type, such as kBoolean, have no matching compound type
            // here, so kInvalid stays.
            default:
                break;
        }
    }
    // Linking goes both ways: the child points up to the compound, and the compound's list takes
    // the child. Their order here is the index order used by child(), setDefault and getDefault.
    for (Attribute* k : kids) {
        k->parent = a;
        a->children.emplace_back(k);
    }
    m_attribute = handleOf(a);
    setStatus(status, ZS::kSuccess);
    return m_attribute;
}

// The children are named by suffix, so "tint" with short name "t" gives tintR/tr, tintG/tg and
// tintB/tb, each a float with default 0.
ZObject ZFnNumericAttribute::createColor(const ZString& longName, const ZString& shortName,
                                         ZStatus* status) {
    // A separate function set makes the children, so this object's m_attribute only ever refers to
    // the compound.
    ZFnNumericAttribute c;
    ZObject r = c.create(longName + "R", shortName + "r", ZFnNumericData::kFloat, 0.0);
    ZObject g = c.create(longName + "G", shortName + "g", ZFnNumericData::kFloat, 0.0);
    ZObject b = c.create(longName + "B", shortName + "b", ZFnNumericData::kFloat, 0.0);
    ZObject color = create(longName, shortName, r, g, b, status);
    // setUsedAsColor works on the attached attribute, so it must follow the create call that
    // attached the compound.
    if (!color.isNull()) setUsedAsColor(true);
    return color;
}

ZObject ZFnNumericAttribute::createPoint(const ZString& longName, const ZString& shortName,
                                         ZStatus* status) {
    ZFnNumericAttribute c;
    ZObject x = c.create(longName + "X", shortName + "x", ZFnNumericData::kFloat, 0.0);
    ZObject y = c.create(longName + "Y", shortName + "y", ZFnNumericData::kFloat, 0.0);
    ZObject z = c.create(longName + "Z", shortName + "z", ZFnNumericData::kFloat, 0.0);
    return create(longName, shortName, x, y, z, status);
}

// kInvalid has two meanings: nothing is attached, or the compound's children have no common
// compound type.
ZFnNumericData::Type ZFnNumericAttribute::unitType() const {
    Attribute* a = attr(m_attribute);
    return a ? a->numericType : ZFnNumericData::kInvalid;
}

unsigned ZFnNumericAttribute::numChildren() const {
    Attribute* a = attr(m_attribute);
    return a ? static_cast<unsigned>(a->children.size()) : 0;
}

ZObject ZFnNumericAttribute::child(unsigned index) const {
    Attribute* a = attr(m_attribute);
    if (!a || index >= a->children.size()) return ZObject();
    return handleOf(a->children[index].get());
}

namespace {

// Shared by all setDefault overloads. The number of values must match the attribute exactly: one
// for a plain number, or one per child for a compound.
ZStatus setDefaults(const ZObject& o, std::initializer_list<double> values) {
    Attribute* a = attr(o);
    if (!a) return noAttribute();
    if (a->children.empty()) {
        if (values.size() != 1)
            return ZStatus(ZS::kInvalidParameter,
                           "attribute '" + a->longName + "' takes one default value");
        double v = *values.begin();
        if (a->numericType == ZFnNumericData::kBoolean) v = v != 0.0 ? 1.0 : 0.0;
        a->defaultValue = v;
        // Called after the new value is stored, so whatever it updates can read the new default.
        defaultsChanged(a);
        return ZS::kSuccess;
    }
    if (values.size() != a->children.size())
        return ZStatus(ZS::kInvalidParameter, "compound '" + a->longName + "' takes " +
                                                  std::to_string(a->children.size()) +
                                                  " default values");
    size_t i = 0;
    for (double v : values) {
        Attribute* c = a->children[i++].get();
        // Only one level of children is handled, since a child that is itself a compound has no
        // single default to receive.
        if (!c->children.empty())
            return ZStatus(ZS::kInvalidParameter,
                           "compound '" + a->longName + "' has compound children");
        c->defaultValue = c->numericType == ZFnNumericData::kBoolean ? (v != 0.0 ? 1.0 : 0.0) : v;
    }
    // One notification covers the whole compound, sent once every child has its value.
    defaultsChanged(a);
    return ZS::kSuccess;
}

}  // namespace

ZStatus ZFnNumericAttribute::setDefault(bool v) {
    return setDefaults(m_attribute, {v ? 1.0 : 0.0});
}
ZStatus ZFnNumericAttribute::setDefault(int v) {
    return setDefaults(m_attribute, {static_cast<double>(v)});
}
// Widening keeps the float's own rounding: 0.1f is stored as about 0.100000001, not as the double
// 0.1.
ZStatus ZFnNumericAttribute::setDefault(float v) {
    return setDefaults(m_attribute, {static_cast<double>(v)});
}
ZStatus ZFnNumericAttribute::setDefault(double v) {
    return setDefaults(m_attribute, {v});
}
// Needs a compound with exactly two children; a plain number or a three-child compound returns
// kInvalidParameter.
ZStatus ZFnNumericAttribute::setDefault(int a, int b) {
    return setDefaults(m_attribute, {static_cast<double>(a), static_cast<double>(b)});
}
ZStatus ZFnNumericAttribute::setDefault(float a, float b) {
    return setDefaults(m_attribute, {static_cast<double>(a), static_cast<double>(b)});
}
ZStatus ZFnNumericAttribute::setDefault(double a, double b) {
    return setDefaults(m_attribute, {a, b});
}
ZStatus ZFnNumericAttribute::setDefault(int a, int b, int c) {
    return setDefaults(m_attribute,
                       {static_cast<double>(a), static_cast<double>(b), static_cast<double>(c)});
}
ZStatus ZFnNumericAttribute::setDefault(float a, float b, float c) {
    return setDefaults(m_attribute,
                       {static_cast<double>(a), static_cast<double>(b), static_cast<double>(c)});
}
ZStatus ZFnNumericAttribute::setDefault(double a, double b, double c) {
    return setDefaults(m_attribute, {a, b, c});
}

// For a compound this gives the first child's default only, so a color with defaults (0.2, 0.5,
// 0.8) yields 0.2.
ZStatus ZFnNumericAttribute::getDefault(double& value) const {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    value = a->children.empty() ? a->defaultValue : a->children[0]->defaultValue;
    return ZS::kSuccess;
}

// Also accepts a two-child compound, in which case z is set to 0. On failure none of the outputs
// is written.
ZStatus ZFnNumericAttribute::getDefault(double& x, double& y, double& z) const {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    if (a->children.size() < 2) return ZStatus(ZS::kInvalidParameter, "not a compound");
    x = a->children[0]->defaultValue;
    y = a->children[1]->defaultValue;
    z = a->children.size() > 2 ? a->children[2]->defaultValue : 0.0;
    return ZS::kSuccess;
}

// One limit fills all three slots, so a compound gets the same minimum for each component. The
// stored default is not compared with it or changed.
ZStatus ZFnNumericAttribute::setMin(double v) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    a->hasMin = true;
    a->minValue[0] = a->minValue[1] = a->minValue[2] = v;
    return ZS::kSuccess;
}

ZStatus ZFnNumericAttribute::setMax(double v) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    a->hasMax = true;
    a->maxValue[0] = a->maxValue[1] = a->maxValue[2] = v;
    return ZS::kSuccess;
}

// Sets a limit per component on the attached attribute; the children's own limits are not touched.
ZStatus ZFnNumericAttribute::setMin(double x, double y, double z) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    a->hasMin = true;
    a->minValue[0] = x;
    a->minValue[1] = y;
    a->minValue[2] = z;
    return ZS::kSuccess;
}

ZStatus ZFnNumericAttribute::setMax(double x, double y, double z) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    a->hasMax = true;
    a->maxValue[0] = x;
    a->maxValue[1] = y;
    a->maxValue[2] = z;
    return ZS::kSuccess;
}

bool ZFnNumericAttribute::hasMin() const {
    Attribute* a = attr(m_attribute);
    return a && a->hasMin;
}
bool ZFnNumericAttribute::hasMax() const {
    Attribute* a = attr(m_attribute);
    return a && a->hasMax;
}
// Returns the first slot only: after setMin(1, 2, 3) it gives 1. Without an attribute or a minimum
// it fails and leaves v as it was.
ZStatus ZFnNumericAttribute::getMin(double& v) const {
    Attribute* a = attr(m_attribute);
    if (!a || !a->hasMin) return ZStatus(ZS::kFailure, "no minimum");
    v = a->minValue[0];
    return ZS::kSuccess;
}
ZStatus ZFnNumericAttribute::getMax(double& v) const {
    Attribute* a = attr(m_attribute);
    if (!a || !a->hasMax) return ZStatus(ZS::kFailure, "no maximum");
    v = a->maxValue[0];
    return ZS::kSuccess;
}
