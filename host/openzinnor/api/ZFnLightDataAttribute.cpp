// ZFnLightDataAttribute: the light record compound of the shading networks.
#include "api/Support.h"
#include "base/Diagnostics.h"
#include "dg/Node.h"

#include <OpenZinnor/ZFnLightDataAttribute.h>

using namespace zinnor;
using namespace zinnor::api;

// Builds and edits a compound attribute with six children in a fixed order: direction, intensity,
// ambient, diffuse, specular and shadow fraction. create() checks the children, hangs them under a
// new compound flagged lightData and keeps its handle in m_attribute, while the constructor binds
// an existing attribute only if it carries that flag. child() and setDefault() then work through
// m_attribute, and setDefault() depends on the child positions that create() laid down.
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
    // Cleared before any check, so a failed create() leaves the set bound to nothing instead of to
    // its previous attribute.
    m_attribute = ZObject();
    Attribute* kids[6] = {attr(direction), attr(intensity), attr(ambient),
                          attr(diffuse),   attr(specular),  attr(shadowFraction)};
    const char* what = nullptr;
    // The chain stops at the first mismatch, so one message is reported. In the flag tests
    // isNumericLeaf() has to come before the numericType read, because a child that is not an
    // attribute must be turned away before it is dereferenced.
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
    // Testing what first keeps this loop from dereferencing a child that failed above and may be
    // null. A child with a parent is refused because it already belongs to another compound.
    for (Attribute* k : kids)
        if (!what && k->parent) what = "a child already has a parent";
    if (what) {
        setStatus(status,
                  ZStatus(ZS::kInvalidParameter, "light data '" + longName.str() + "': " + what));
        return ZObject();
    }
    // Allocation waits until all checks have passed, so a refused call leaves the children
    // unparented and has nothing to free.
    auto* a = new Attribute(AttrKind::Compound, longName.str(), shortName.str());
    a->lightData = true;
    for (Attribute* k : kids) {
        // The back pointer and the entry in children are set together; the push order here is the
        // index order that child() and setDefault() use.
        k->parent = a;
        a->children.emplace_back(k);
    }
    m_attribute = handleOf(a);
    setStatus(status, ZS::kSuccess);
    return m_attribute;
}

ZObject ZFnLightDataAttribute::child(unsigned index) const {
    Attribute* a = attr(m_attribute);
    // The index is unsigned, so only the upper bound needs a test. On a compound from create(), 0
    // is the direction, 5 the shadow fraction, and 6 gives a null object.
    if (!a || index >= a->children.size()) return ZObject();
    return handleOf(a->children[index].get());
}

ZStatus ZFnLightDataAttribute::setDefault(float dirX, float dirY, float dirZ, float intR,
                                          float intG, float intB, bool ambient, bool diffuse,
                                          bool specular, float shadowFraction) {
    Attribute* a = attr(m_attribute);
    // The flag test guards the fixed indexes 0 to 5 used below.
    if (!a || !a->lightData) return noAttribute();
    const float dir[3] = {dirX, dirY, dirZ}, in[3] = {intR, intG, intB};
    // Direction and intensity defaults live on their three float leaves, not on the compounds;
    // dirY, for example, goes to child 1 of child 0. The isFloat3() checks in create() are what
    // make the inner indexes valid.
    for (int i = 0; i < 3; ++i) {
        a->children[0]->children[static_cast<size_t>(i)]->defaultValue = dir[i];
        a->children[1]->children[static_cast<size_t>(i)]->defaultValue = in[i];
    }
    a->children[2]->defaultValue = ambient ? 1.0 : 0.0;
    a->children[3]->defaultValue = diffuse ? 1.0 : 0.0;
    a->children[4]->defaultValue = specular ? 1.0 : 0.0;
    a->children[5]->defaultValue = shadowFraction;
    // Called once, after all ten values are in place, so it never runs on a half-written record.
    defaultsChanged(a);
    return ZS::kSuccess;
}
