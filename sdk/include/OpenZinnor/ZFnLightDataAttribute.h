// ZFnLightDataAttribute: the light record that lights give and shaders read.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZObject.h>

/// Creates a light-data compound: six children in a fixed order — direction
/// (three floats), intensity (three floats), ambient, diffuse, specular
/// (booleans), shadow fraction (a float).
///
/// A light's "lightData" output is one such compound; a surface shader's
/// "lightDataArray" is one marked as an array (ZFnAttribute::setArray), which
/// the renderer fills with one element per light, at indices 0 to n - 1, for
/// each sample: direction is the unit vector from the point toward the light,
/// intensity the colour the light brings to the point. Values cross a connection
/// by position, so a light-data output of one plug-in feeds a light-data
/// element declared by another whatever the children's names.
///
/// The children are made first with ZFnNumericAttribute, then handed to
/// `create`; the compound holds them. As with every attribute function set,
/// `create` makes the function set refer to the new compound, and it belongs to
/// nothing until it is added (ZPxNode::addAttribute adds the children with it).
///
/// Example:
/// \code
///     ZFnNumericAttribute n;
///     ZFnLightDataAttribute l;
///     ZObject direction = n.createPoint("lightDirection", "ld");
///     ZObject intensity = n.createColor("lightIntensity", "li");
///     ZObject ambient = n.create("lightAmbient", "la", ZFnNumericData::kBoolean, 1.0);
///     ZObject diffuse = n.create("lightDiffuse", "ldf", ZFnNumericData::kBoolean, 1.0);
///     ZObject specular = n.create("lightSpecular", "ls", ZFnNumericData::kBoolean, 0.0);
///     ZObject shadow = n.create("lightShadowFraction", "lsf", ZFnNumericData::kFloat, 0.0);
///     lightDataArray = l.create("lightDataArray", "ltd", direction, intensity, ambient,
///                               diffuse, specular, shadow, &status);
///     l.setArray(true);
///     l.setDefault(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true, true, false, 0.0f);
/// \endcode
class ZAPI ZFnLightDataAttribute : public ZFnAttribute {
  public:
    /// A function set that refers to no attribute.
    ZFnLightDataAttribute();
    /// A function set on a light-data compound. When `status` is not null it
    /// receives kSuccess, or kInvalidParameter "not a light-data attribute" for
    /// anything else (the function set then refers to none).
    explicit ZFnLightDataAttribute(const ZObject& attribute, ZStatus* status = nullptr);
    ~ZFnLightDataAttribute() override;

    /// Creates the compound from its six children, in the order above, and
    /// returns it; the function set refers to it. The children become the
    /// compound's; none may have a parent yet. The long name is not checked.
    ///
    /// On failure returns null, the function set refers to none, the children
    /// are left as they were, and `status` (when not null) receives
    /// kInvalidParameter "light data 'name': " followed by the first problem
    /// found: "the direction must be a compound of three floats", "the intensity
    /// must be a compound of three floats", "the ambient flag must be a
    /// boolean", "the diffuse flag must be a boolean", "the specular flag must be
    /// a boolean", "the shadow fraction must be a float" (a null child included),
    /// or "a child already has a parent".
    ZObject create(const ZString& longName, const ZString& shortName, const ZObject& direction,
                   const ZObject& intensity, const ZObject& ambient, const ZObject& diffuse,
                   const ZObject& specular, const ZObject& shadowFraction,
                   ZStatus* status = nullptr);

    /// The child at `index`: 0 direction, 1 intensity, 2 ambient, 3 diffuse, 4
    /// specular, 5 shadow fraction; null when out of range or with no attribute.
    ZObject child(unsigned index) const;

    /// Sets the six children's defaults: direction x, y, z; intensity r, g, b;
    /// ambient; diffuse; specular; shadow fraction. They apply to every element
    /// of an array, and as for numeric defaults, a change after the attribute is
    /// in use applies to what is made afterwards. Fails with kFailure "the
    /// function set has no attribute" when the function set does not refer to a
    /// light-data compound.
    ZStatus setDefault(float dirX, float dirY, float dirZ, float intR, float intG, float intB,
                       bool ambient, bool diffuse, bool specular, float shadowFraction);
};
