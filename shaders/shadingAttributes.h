// The shading attributes that surface shaders share: three-float compounds and
// the light data array the renderer fills, in their standard form. Compiled into
// each shader that includes it; nothing here is exported.
#pragma once

#include <OpenZinnor/ZFnLightDataAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZObject.h>

namespace shading {

/// A compound of three float children and the children themselves.
struct Triple {
    ZObject compound, x, y, z;
};

/// Creates the three float children (long and short names in `names`, in
/// pairs), then the compound from them; `n` is left on the compound.
inline Triple triple(ZFnNumericAttribute& n, const char* longName, const char* shortName,
                     const char* const names[6], float dx, float dy, float dz) {
    Triple t;
    t.x = n.create(names[0], names[1], ZFnNumericData::kFloat, dx);
    t.y = n.create(names[2], names[3], ZFnNumericData::kFloat, dy);
    t.z = n.create(names[4], names[5], ZFnNumericData::kFloat, dz);
    t.compound = n.create(longName, shortName, t.x, t.y, t.z);
    return t;
}

/// Applies `flags` to each child of a triple.
inline void setChildren(const Triple& t, void (*flags)(ZFnNumericAttribute&)) {
    for (const ZObject& c : {t.x, t.y, t.z}) {
        ZFnNumericAttribute child(c);
        flags(child);
    }
}

inline void storable(ZFnNumericAttribute& a) {
    a.setStorable(true);
}
inline void notStorable(ZFnNumericAttribute& a) {
    a.setStorable(false);
}
/// The flags of every value of the light record: not storable, hidden, not readable.
inline void lightRecord(ZFnNumericAttribute& a) {
    a.setStorable(false);
    a.setHidden(true);
    a.setReadable(false);
}

/// The light data array and its six children.
struct LightData {
    Triple direction, intensity;
    ZObject ambient, diffuse, specular, shadowFraction;
    ZObject array;
};

/// Creates the light data array in its standard form: the direction and the
/// intensity (children default 1), the ambient, diffuse (true) and specular
/// (false) flags, all with the light-record flags; the shadow fraction with
/// `shadowDefault` and `shadowFlags`; the array compound not storable, hidden,
/// with the array default (0, 0, 0), (0, 0, 0), true, true, false and
/// `shadowDefault`.
inline LightData lightDataArray(float shadowDefault, void (*shadowFlags)(ZFnNumericAttribute&)) {
    ZFnNumericAttribute n;
    ZFnLightDataAttribute l;
    LightData d;
    const char* const directionNames[6] = {"lightDirectionX", "ldx", "lightDirectionY", "ldy",
                                           "lightDirectionZ", "ldz"};
    d.direction = triple(n, "lightDirection", "ld", directionNames, 1.0f, 1.0f, 1.0f);
    setChildren(d.direction, lightRecord);
    lightRecord(n);
    n.setDefault(1.0f, 1.0f, 1.0f);

    const char* const intensityNames[6] = {"lightIntensityR", "lir", "lightIntensityG", "lig",
                                           "lightIntensityB", "lib"};
    d.intensity = triple(n, "lightIntensity", "li", intensityNames, 1.0f, 1.0f, 1.0f);
    setChildren(d.intensity, lightRecord);
    lightRecord(n);
    n.setDefault(1.0f, 1.0f, 1.0f);

    d.ambient = n.create("lightAmbient", "la", ZFnNumericData::kBoolean, 1.0);
    lightRecord(n);
    d.diffuse = n.create("lightDiffuse", "ldf", ZFnNumericData::kBoolean, 1.0);
    lightRecord(n);
    d.specular = n.create("lightSpecular", "ls", ZFnNumericData::kBoolean, 0.0);
    lightRecord(n);
    d.shadowFraction =
        n.create("lightShadowFraction", "lsf", ZFnNumericData::kFloat, shadowDefault);
    shadowFlags(n);

    d.array = l.create("lightDataArray", "ltd", d.direction.compound, d.intensity.compound,
                       d.ambient, d.diffuse, d.specular, d.shadowFraction);
    l.setArray(true);
    l.setStorable(false);
    l.setHidden(true);
    l.setDefault(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true, true, false, shadowDefault);
    return d;
}

}  // namespace shading
