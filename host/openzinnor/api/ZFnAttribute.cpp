// The attribute function sets and ZPxNode's static type calls.
#include "HostState.h"
#include "base/Diagnostics.h"
#include "dg/Node.h"

#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnLightDataAttribute.h>
#include <OpenZinnor/ZFnMatrixAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPxNode.h>

using namespace zinnor;

namespace {

Attribute* attr(const ZObject& o) {
    return objectAs<Attribute>(o);
}

ZStatus noAttribute() {
    return ZStatus(ZS::kFailure, "the function set has no attribute");
}

void setStatus(ZStatus* out, const ZStatus& s) {
    if (out) *out = s;
}

/// After a default changes on an attribute already laid out, its storage root's
/// default bytes follow.
void defaultsChanged(Attribute* a) {
    if (a->laidOut && a->storageRoot) a->storageRoot->rebuildDefaults();
}

bool isNumericLeaf(const Attribute* a) {
    return a && a->kind == AttrKind::Numeric && a->children.empty();
}

/// Children a numeric compound can be made of: single numbers and unit values.
bool isCompoundChild(const Attribute* a) {
    return a && a->children.empty() && (a->kind == AttrKind::Numeric || a->kind == AttrKind::Unit);
}

bool isFloat3(const Attribute* a) {
    return a && a->kind == AttrKind::Compound && a->children.size() == 3 &&
           a->numericType == ZFnNumericData::k3Float;
}

}  // namespace

// --- ZPxNode --------------------------------------------------------------------

ZPxNode::ZPxNode() : m_node(nullptr) {}
ZPxNode::~ZPxNode() = default;
void ZPxNode::postConstructor() {}
ZStatus ZPxNode::compute(const ZPlug&, ZDataBlock&) {
    return ZS::kUnknownParameter;
}
ZObject ZPxNode::thisObject() const {
    return ZObject(m_node);
}
ZString ZPxNode::name() const {
    return m_node ? ZString(m_node->name) : ZString();
}
ZTypeId ZPxNode::typeId() const {
    return m_node ? ZTypeId(m_node->type->id) : ZTypeId();
}
ZString ZPxNode::typeName() const {
    return m_node ? ZString(m_node->type->name) : ZString();
}

ZStatus ZPxNode::addAttribute(const ZObject& attribute) {
    NodeType* type = hostState().registry.currentType();
    if (!type)
        return ZStatus(ZS::kFailure, "addAttribute is only possible while a node type initialises");
    if (faults().shouldFail("addAttribute"))
        return ZStatus(ZS::kFailure, Faults::message("addAttribute"));
    Attribute* a = attr(attribute);
    if (!a) {
        diagnostics().error("addAttribute on type '" + type->name + "': not an attribute");
        return ZStatus(ZS::kInvalidParameter, "addAttribute: not an attribute");
    }
    return type->addAttribute(a);
}

ZStatus ZPxNode::attributeAffects(const ZObject& whenChanges, const ZObject& isAffected) {
    NodeType* type = hostState().registry.currentType();
    if (!type)
        return ZStatus(ZS::kFailure,
                       "attributeAffects is only possible while a node type initialises");
    if (faults().shouldFail("attributeAffects"))
        return ZStatus(ZS::kFailure, Faults::message("attributeAffects"));
    return type->addAffects(attr(whenChanges), attr(isAffected));
}

// --- ZFnAttribute ---------------------------------------------------------------

ZFnAttribute::ZFnAttribute() = default;
ZFnAttribute::ZFnAttribute(const ZObject& attribute, ZStatus* status) {
    setStatus(status, setObject(attribute));
}
ZFnAttribute::~ZFnAttribute() = default;

ZStatus ZFnAttribute::setObject(const ZObject& attribute) {
    if (!attr(attribute)) {
        m_attribute = ZObject();
        return ZStatus(ZS::kInvalidParameter, "not an attribute");
    }
    m_attribute = attribute;
    return ZS::kSuccess;
}

ZString ZFnAttribute::name() const {
    Attribute* a = attr(m_attribute);
    return a ? ZString(a->longName) : ZString();
}
ZString ZFnAttribute::shortName() const {
    Attribute* a = attr(m_attribute);
    return a ? ZString(a->shortName) : ZString();
}
ZObject ZFnAttribute::parent() const {
    Attribute* a = attr(m_attribute);
    return (a && a->parent) ? ZObject(a->parent) : ZObject();
}

#define Z_FLAG_GET(fn, flagbit)           \
    bool ZFnAttribute::fn() const {       \
        Attribute* a = attr(m_attribute); \
        return a && a->flag(flagbit);     \
    }
Z_FLAG_GET(isReadable, kReadable)
Z_FLAG_GET(isWritable, kWritable)
Z_FLAG_GET(isStorable, kStorable)
Z_FLAG_GET(isKeyable, kKeyable)
Z_FLAG_GET(isHidden, kHidden)
Z_FLAG_GET(isArray, kArray)
Z_FLAG_GET(isCached, kCached)
Z_FLAG_GET(isConnectable, kConnectable)
Z_FLAG_GET(isUsedAsColor, kUsedAsColor)
#undef Z_FLAG_GET

bool ZFnAttribute::isDynamic() const {
    Attribute* a = attr(m_attribute);
    return a && a->dynamic;
}

#define Z_FLAG_SET(fn, flagbit)            \
    ZStatus ZFnAttribute::fn(bool state) { \
        Attribute* a = attr(m_attribute);  \
        if (!a) return noAttribute();      \
        a->setFlag(flagbit, state);        \
        return ZS::kSuccess;               \
    }
Z_FLAG_SET(setReadable, kReadable)
Z_FLAG_SET(setWritable, kWritable)
Z_FLAG_SET(setStorable, kStorable)
Z_FLAG_SET(setKeyable, kKeyable)
Z_FLAG_SET(setHidden, kHidden)
Z_FLAG_SET(setCached, kCached)
Z_FLAG_SET(setConnectable, kConnectable)
Z_FLAG_SET(setUsedAsColor, kUsedAsColor)
#undef Z_FLAG_SET

ZStatus ZFnAttribute::setArray(bool state) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    if (a->laidOut && a->isArray() != state)
        return ZStatus(ZS::kFailure, "attribute '" + a->longName +
                                         "' is in use; it cannot become (or stop being) an array");
    for (Attribute* p = a->parent; p; p = p->parent)
        if (state && p->isArray())
            return ZStatus(ZS::kFailure, "attribute '" + a->longName + "' is inside array '" +
                                             p->longName + "'; arrays cannot be nested");
    a->setFlag(kArray, state);
    return ZS::kSuccess;
}

// --- ZFnNumericAttribute --------------------------------------------------------

ZFnNumericAttribute::ZFnNumericAttribute() = default;
ZFnNumericAttribute::ZFnNumericAttribute(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attr(attribute);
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
    m_attribute = ZObject();
    if (longName.isEmpty()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "an attribute needs a long name"));
        return ZObject();
    }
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
    a->numericType = type;
    a->defaultValue =
        type == ZFnNumericData::kBoolean ? (defaultValue != 0.0 ? 1.0 : 0.0) : defaultValue;
    m_attribute = ZObject(a);
    setStatus(status, ZS::kSuccess);
    return m_attribute;
}

ZObject ZFnNumericAttribute::create(const ZString& longName, const ZString& shortName,
                                    const ZObject& child1, const ZObject& child2,
                                    const ZObject& child3, ZStatus* status) {
    m_attribute = ZObject();
    std::vector<Attribute*> kids{attr(child1), attr(child2)};
    if (!child3.isNull()) kids.push_back(attr(child3));
    for (Attribute* k : kids) {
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
    if (kids[0] == kids[1] || (kids.size() == 3 && (kids[2] == kids[0] || kids[2] == kids[1]))) {
        setStatus(status, ZStatus(ZS::kInvalidParameter,
                                  "compound '" + longName.str() + "': a child is given twice"));
        return ZObject();
    }
    auto* a = new Attribute(AttrKind::Compound, longName.str(), shortName.str());
    ZFnNumericData::Type t = kids[0]->numericType;
    bool same = true;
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
            default:
                break;
        }
    }
    for (Attribute* k : kids) {
        k->parent = a;
        a->children.emplace_back(k);
    }
    m_attribute = ZObject(a);
    setStatus(status, ZS::kSuccess);
    return m_attribute;
}

ZObject ZFnNumericAttribute::createColor(const ZString& longName, const ZString& shortName,
                                         ZStatus* status) {
    ZFnNumericAttribute c;
    ZObject r = c.create(longName + "R", shortName + "r", ZFnNumericData::kFloat, 0.0);
    ZObject g = c.create(longName + "G", shortName + "g", ZFnNumericData::kFloat, 0.0);
    ZObject b = c.create(longName + "B", shortName + "b", ZFnNumericData::kFloat, 0.0);
    ZObject color = create(longName, shortName, r, g, b, status);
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
    return ZObject(a->children[index].get());
}

namespace {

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
        if (!c->children.empty())
            return ZStatus(ZS::kInvalidParameter,
                           "compound '" + a->longName + "' has compound children");
        c->defaultValue = c->numericType == ZFnNumericData::kBoolean ? (v != 0.0 ? 1.0 : 0.0) : v;
    }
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
ZStatus ZFnNumericAttribute::setDefault(float v) {
    return setDefaults(m_attribute, {static_cast<double>(v)});
}
ZStatus ZFnNumericAttribute::setDefault(double v) {
    return setDefaults(m_attribute, {v});
}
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

ZStatus ZFnNumericAttribute::getDefault(double& value) const {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    value = a->children.empty() ? a->defaultValue : a->children[0]->defaultValue;
    return ZS::kSuccess;
}

ZStatus ZFnNumericAttribute::getDefault(double& x, double& y, double& z) const {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    if (a->children.size() < 2) return ZStatus(ZS::kInvalidParameter, "not a compound");
    x = a->children[0]->defaultValue;
    y = a->children[1]->defaultValue;
    z = a->children.size() > 2 ? a->children[2]->defaultValue : 0.0;
    return ZS::kSuccess;
}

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

// --- ZFnLightDataAttribute ------------------------------------------------------

ZFnLightDataAttribute::ZFnLightDataAttribute() = default;
ZFnLightDataAttribute::ZFnLightDataAttribute(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attr(attribute);
    if (!a || !a->lightData) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not a light-data attribute"));
        return;
    }
    m_attribute = attribute;
    setStatus(status, ZS::kSuccess);
}
ZFnLightDataAttribute::~ZFnLightDataAttribute() = default;

ZObject ZFnLightDataAttribute::create(const ZString& longName, const ZString& shortName,
                                      const ZObject& direction, const ZObject& intensity,
                                      const ZObject& ambient, const ZObject& diffuse,
                                      const ZObject& specular, const ZObject& shadowFraction,
                                      ZStatus* status) {
    m_attribute = ZObject();
    Attribute* kids[6] = {attr(direction), attr(intensity), attr(ambient),
                          attr(diffuse),   attr(specular),  attr(shadowFraction)};
    const char* what = nullptr;
    if (!isFloat3(kids[0]))
        what = "the direction must be a compound of three floats";
    else if (!isFloat3(kids[1]))
        what = "the intensity must be a compound of three floats";
    else if (!isNumericLeaf(kids[2]) || kids[2]->numericType != ZFnNumericData::kBoolean)
        what = "the ambient flag must be a boolean";
    else if (!isNumericLeaf(kids[3]) || kids[3]->numericType != ZFnNumericData::kBoolean)
        what = "the diffuse flag must be a boolean";
    else if (!isNumericLeaf(kids[4]) || kids[4]->numericType != ZFnNumericData::kBoolean)
        what = "the specular flag must be a boolean";
    else if (!isNumericLeaf(kids[5]) || kids[5]->numericType != ZFnNumericData::kFloat)
        what = "the shadow fraction must be a float";
    for (Attribute* k : kids)
        if (!what && k->parent) what = "a child already has a parent";
    if (what) {
        setStatus(status,
                  ZStatus(ZS::kInvalidParameter, "light data '" + longName.str() + "': " + what));
        return ZObject();
    }
    auto* a = new Attribute(AttrKind::Compound, longName.str(), shortName.str());
    a->lightData = true;
    for (Attribute* k : kids) {
        k->parent = a;
        a->children.emplace_back(k);
    }
    m_attribute = ZObject(a);
    setStatus(status, ZS::kSuccess);
    return m_attribute;
}

ZObject ZFnLightDataAttribute::child(unsigned index) const {
    Attribute* a = attr(m_attribute);
    if (!a || index >= a->children.size()) return ZObject();
    return ZObject(a->children[index].get());
}

ZStatus ZFnLightDataAttribute::setDefault(float dirX, float dirY, float dirZ, float intR,
                                          float intG, float intB, bool ambient, bool diffuse,
                                          bool specular, float shadowFraction) {
    Attribute* a = attr(m_attribute);
    if (!a || !a->lightData) return noAttribute();
    const float dir[3] = {dirX, dirY, dirZ}, in[3] = {intR, intG, intB};
    for (int i = 0; i < 3; ++i) {
        a->children[0]->children[static_cast<size_t>(i)]->defaultValue = dir[i];
        a->children[1]->children[static_cast<size_t>(i)]->defaultValue = in[i];
    }
    a->children[2]->defaultValue = ambient ? 1.0 : 0.0;
    a->children[3]->defaultValue = diffuse ? 1.0 : 0.0;
    a->children[4]->defaultValue = specular ? 1.0 : 0.0;
    a->children[5]->defaultValue = shadowFraction;
    defaultsChanged(a);
    return ZS::kSuccess;
}

// --- ZFnMatrixAttribute ---------------------------------------------------------

ZFnMatrixAttribute::ZFnMatrixAttribute() = default;
ZFnMatrixAttribute::ZFnMatrixAttribute(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attr(attribute);
    if (!a || a->kind != AttrKind::Matrix) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not a matrix attribute"));
        return;
    }
    m_attribute = attribute;
    setStatus(status, ZS::kSuccess);
}
ZFnMatrixAttribute::~ZFnMatrixAttribute() = default;

ZObject ZFnMatrixAttribute::create(const ZString& longName, const ZString& shortName, Type type,
                                   ZStatus* status) {
    m_attribute = ZObject();
    if (longName.isEmpty()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "an attribute needs a long name"));
        return ZObject();
    }
    auto* a = new Attribute(AttrKind::Matrix, longName.str(), shortName.str());
    a->matrixType = type == kFloat ? 0 : 1;
    m_attribute = ZObject(a);
    setStatus(status, ZS::kSuccess);
    return m_attribute;
}

ZFnMatrixAttribute::Type ZFnMatrixAttribute::matrixType() const {
    Attribute* a = attr(m_attribute);
    return (a && a->matrixType == 0) ? kFloat : kDouble;
}

ZStatus ZFnMatrixAttribute::setDefault(const ZFloatMatrix& value) {
    return setDefault(ZMatrix(value));
}

ZStatus ZFnMatrixAttribute::setDefault(const ZMatrix& value) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    a->matrixDefault = value;
    defaultsChanged(a);
    return ZS::kSuccess;
}

// --- ZFnUnitAttribute -----------------------------------------------------------

#include <OpenZinnor/ZFnUnitAttribute.h>

ZFnUnitAttribute::ZFnUnitAttribute() = default;
ZFnUnitAttribute::ZFnUnitAttribute(const ZObject& attribute, ZStatus* status) {
    Attribute* a = attr(attribute);
    if (!a || a->kind != AttrKind::Unit) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not a unit attribute"));
        return;
    }
    m_attribute = attribute;
    setStatus(status, ZS::kSuccess);
}
ZFnUnitAttribute::~ZFnUnitAttribute() = default;

ZObject ZFnUnitAttribute::create(const ZString& longName, const ZString& shortName, Type type,
                                 double defaultValue, ZStatus* status) {
    m_attribute = ZObject();
    if (longName.isEmpty() || type < kDistance || type > kTime) {
        setStatus(status, ZStatus(ZS::kInvalidParameter,
                                  "a unit attribute needs a long name and a unit type"));
        return ZObject();
    }
    auto* a = new Attribute(AttrKind::Unit, longName.str(), shortName.str());
    a->unitKind = type;
    a->numericType = ZFnNumericData::kDouble;
    a->defaultValue = defaultValue;
    m_attribute = ZObject(a);
    setStatus(status, ZS::kSuccess);
    return m_attribute;
}

ZFnUnitAttribute::Type ZFnUnitAttribute::unitType() const {
    Attribute* a = attr(m_attribute);
    return a ? static_cast<Type>(a->unitKind) : kInvalid;
}

ZStatus ZFnUnitAttribute::setDefault(double value) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    a->defaultValue = value;
    defaultsChanged(a);
    return ZS::kSuccess;
}

ZStatus ZFnUnitAttribute::setMin(double value) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    a->hasMin = true;
    a->minValue[0] = value;
    return ZS::kSuccess;
}

ZStatus ZFnUnitAttribute::setMax(double value) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    a->hasMax = true;
    a->maxValue[0] = value;
    return ZS::kSuccess;
}
