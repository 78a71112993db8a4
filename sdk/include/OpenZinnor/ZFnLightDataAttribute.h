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
/// "lightDataArray" is one marked as an array, which the renderer fills with one
/// element per light for each sample. Values cross a connection by position, so a
/// light-data output of one plug-in feeds a light-data element declared by another.
class ZAPI ZFnLightDataAttribute : public ZFnAttribute {
  public:
    ZFnLightDataAttribute();
    explicit ZFnLightDataAttribute(const ZObject& attribute, ZStatus* status = nullptr);
    ~ZFnLightDataAttribute() override;

    /// Fails unless the children are, in order, two three-float compounds, three
    /// booleans and a float, none with a parent yet.
    ZObject create(const ZString& longName, const ZString& shortName, const ZObject& direction,
                   const ZObject& intensity, const ZObject& ambient, const ZObject& diffuse,
                   const ZObject& specular, const ZObject& shadowFraction,
                   ZStatus* status = nullptr);

    ZObject child(unsigned index) const;

    /// Sets the six children's defaults: direction x, y, z; intensity r, g, b;
    /// ambient; diffuse; specular; shadow fraction.
    ZStatus setDefault(float dirX, float dirY, float dirZ, float intR, float intG, float intB,
                       bool ambient, bool diffuse, bool specular, float shadowFraction);
};
