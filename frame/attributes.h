// Declaring a node type's attributes: numbers, three-float compounds,
// compounds of made children, angles and times, enums, matrices, typed
// attributes and the light record, made, flagged, added and related in the
// order a deliverable's table gives, each written once. Compiled into each
// deliverable that includes it; nothing here is exported.
//
// A node's `initialize` makes one Builder, calls it once per attribute, once
// for the list to add and once per dependency list, and returns its status:
// the first failure of any host call made through it. After a failure the
// builder makes no further host calls: the registration fails with that status
// and the failed load takes the half-made type away. What the builder prints
// at that first failure is set with `report` (nothing by default): a text of
// the deliverable's, or the host's error text after a prefix (ZStatus::perror).
#pragma once

#include <Foundation/ZStatus.h>
#include <Foundation/ZAngle.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnData.h>
#include <OpenZinnor/ZFnEnumAttribute.h>
#include <OpenZinnor/ZFnLightDataAttribute.h>
#include <OpenZinnor/ZFnMatrixAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZFnNumericData.h>
#include <OpenZinnor/ZFnTypedAttribute.h>
#include <OpenZinnor/ZFnUnitAttribute.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

namespace attr {

inline constexpr ZFnNumericData::Type kFloat = ZFnNumericData::kFloat;
inline constexpr ZFnNumericData::Type kBoolean = ZFnNumericData::kBoolean;
inline constexpr ZFnNumericData::Type kLong = ZFnNumericData::kLong;
inline constexpr ZFnNumericData::Type kDouble = ZFnNumericData::kDouble;

/// Flags to set on an attribute; a flag left unset keeps the host's value
/// (readable, writable, storable, connectable and cached on; the rest off).
/// `a | b` is `a` with every flag that `b` sets overridden by `b`.
struct Flags {
    std::optional<bool> storable, readable, writable, hidden, usedAsColor, keyable, cached,
        connectable, array, usesArrayDataBuilder;

    constexpr Flags operator|(const Flags& b) const {
        Flags r = *this;
        auto over = [](std::optional<bool>& to, const std::optional<bool>& from) {
            if (from) to = from;
        };
        over(r.storable, b.storable);
        over(r.readable, b.readable);
        over(r.writable, b.writable);
        over(r.hidden, b.hidden);
        over(r.usedAsColor, b.usedAsColor);
        over(r.keyable, b.keyable);
        over(r.cached, b.cached);
        over(r.connectable, b.connectable);
        over(r.array, b.array);
        over(r.usesArrayDataBuilder, b.usesArrayDataBuilder);
        return r;
    }
};

// The single flags, to combine with `|`.
inline constexpr Flags storable{.storable = true};
inline constexpr Flags notStorable{.storable = false};
inline constexpr Flags readable{.readable = true};
inline constexpr Flags notReadable{.readable = false};
inline constexpr Flags writable{.writable = true};
inline constexpr Flags notWritable{.writable = false};
inline constexpr Flags hidden{.hidden = true};
inline constexpr Flags shown{.hidden = false};
inline constexpr Flags usedAsColor{.usedAsColor = true};
inline constexpr Flags keyable{.keyable = true};
inline constexpr Flags cached{.cached = true};
inline constexpr Flags connectable{.connectable = true};
inline constexpr Flags array{.array = true};
inline constexpr Flags usesArrayDataBuilder{.usesArrayDataBuilder = true};

// The flag sets named by the role an attribute plays.
/// A value the user sets and the scene file keeps, edited as a colour.
inline constexpr Flags colorFlags = storable | usedAsColor;
/// A per-sample input the renderer fills: not kept, not listed.
inline constexpr Flags sampleFlags = notStorable | hidden;
/// A computed result other nodes read: not kept, listed, read-only.
inline constexpr Flags outputFlags = notStorable | shown | readable | notWritable;
/// A value of the per-light record: not kept, not listed, not readable.
inline constexpr Flags lightRecordFlags = notStorable | hidden | notReadable;

/// How a compound and its children are flagged, and whether the compound's
/// default is set as well as its children's (a compound's default sets its
/// children's, so the result is the same; the calls are the deliverable's).
struct Role {
    Flags compound;
    Flags children;
    bool compoundDefault = false;
};

/// A colour input: storable children, a storable compound used as a colour.
inline constexpr Role colorInput{colorFlags, storable, true};
/// A camera-space sample input the renderer fills (normal, point, ray).
inline constexpr Role sampleInput{sampleFlags, notStorable, true};
/// A stored vector or position.
inline constexpr Role vectorInput{storable, storable, true};
/// A computed colour or vector: the flags on the compound only.
inline constexpr Role computed{outputFlags, {}, false};

struct Float2 {
    float x, y;
};
struct Float3 {
    float x, y, z;
};
/// Declared limits (metadata: nothing clamps a value to them).
struct Range {
    double min, max;
};

/// Three doubles: a compound's default.
struct Double3 {
    double x, y, z;
};

/// What the builder prints when a call fails: nothing, a fixed text (written
/// to standard error as it is), or the host's error text after a prefix
/// (ZStatus::perror).
struct Report {
    const char* text = nullptr;
    bool withStatus = false;
};
inline constexpr Report silent{};
/// `prefix: the host's text` and a line feed, as ZStatus::perror prints it.
inline constexpr Report prefixed(const char* prefix) {
    return Report{prefix, true};
}
/// The text alone, newline included only when it has one.
inline constexpr Report message(const char* text) {
    return Report{text, false};
}

/// An enum field: its name and value.
struct Field {
    const char* name;
    short value;
};

/// The handles of the light data array and its six children, in table order.
struct LightDataHandles {
    ZObject &directionX, &directionY, &directionZ, &direction;
    ZObject &intensityR, &intensityG, &intensityB, &intensity;
    ZObject &ambient, &diffuse, &specular, &shadowFraction;
    ZObject& array;
};

class Builder {
  public:
    /// The first failing status of the calls made so far, or success.
    const ZStatus& status() const { return m_status; }

    /// A single number: created with `value`, then its limits, then `flags`.
    void number(ZObject& handle, const char* longName, const char* shortName,
                ZFnNumericData::Type type, double value, const Flags& flags = {},
                std::optional<Range> range = std::nullopt) {
        if (!ok()) return;
        handle = m_n.create(longName, shortName, type, value, &m_last);
        if (!take(m_last)) return;
        if (range) {
            take(m_n.setMin(range->min));
            take(m_n.setMax(range->max));
        }
        apply(m_n, flags);
    }

    /// Three float children, each flagged as `role.children`, then their
    /// compound, flagged as `role.compound`. `names` holds the compound's long
    /// and short names, then the children's in pairs.
    void triple(ZObject& compound, ZObject& x, ZObject& y, ZObject& z,
                const char* const (&names)[8], Float3 value, const Role& role) {
        child(x, names[2], names[3], value.x, role);
        child(y, names[4], names[5], value.y, role);
        child(z, names[6], names[7], value.z, role);
        if (!ok()) return;
        compound = m_n.create(names[0], names[1], x, y, z, &m_last);
        if (!take(m_last)) return;
        apply(m_n, role.compound);
        if (role.compoundDefault) take(m_n.setDefault(value.x, value.y, value.z));
    }

    /// Two float children and their compound, as `triple` makes three.
    void pair(ZObject& compound, ZObject& x, ZObject& y, const char* const (&names)[6],
              Float2 value, const Role& role) {
        child(x, names[2], names[3], value.x, role);
        child(y, names[4], names[5], value.y, role);
        if (!ok()) return;
        compound = m_n.create(names[0], names[1], x, y, ZObject::kNullObj, &m_last);
        if (!take(m_last)) return;
        apply(m_n, role.compound);
        if (role.compoundDefault) take(m_n.setDefault(value.x, value.y));
    }

    /// A matrix (identity by default), single precision unless told otherwise.
    void matrix(ZObject& handle, const char* longName, const char* shortName, const Flags& flags,
                ZFnMatrixAttribute::Type type = ZFnMatrixAttribute::kFloat) {
        if (!ok()) return;
        ZFnMatrixAttribute m;
        handle = m.create(longName, shortName, type, &m_last);
        if (take(m_last)) apply(m, flags);
    }

    /// A light record compound over six made children, with its ten defaults
    /// (direction, intensity, ambient, diffuse, specular, shadow fraction).
    void lightData(ZObject& handle, const char* longName, const char* shortName,
                   const ZObject& direction, const ZObject& intensity, const ZObject& ambient,
                   const ZObject& diffuse, const ZObject& specular, const ZObject& shadowFraction,
                   const Flags& flags, Float3 directionDefault, Float3 intensityDefault,
                   bool ambientDefault, bool diffuseDefault, bool specularDefault,
                   float shadowDefault) {
        if (!ok()) return;
        ZFnLightDataAttribute l;
        handle = l.create(longName, shortName, direction, intensity, ambient, diffuse, specular,
                          shadowFraction, &m_last);
        if (!take(m_last)) return;
        apply(l, flags);
        take(l.setDefault(directionDefault.x, directionDefault.y, directionDefault.z,
                          intensityDefault.x, intensityDefault.y, intensityDefault.z,
                          ambientDefault, diffuseDefault, specularDefault, shadowDefault));
    }

    /// The light data array the renderer fills, one element per light, in its
    /// standard form: direction and intensity (children default 1), the
    /// ambient, diffuse (on) and specular (off) switches, all with the light
    /// record's flags; the shadow fraction with `shadowDefault` and
    /// `shadowFlags`; the array not storable and hidden, its element default
    /// (0, 0, 0), (0, 0, 0), on, on, off and `shadowDefault`.
    void lightDataArray(const LightDataHandles& h, float shadowDefault, const Flags& shadowFlags) {
        const Role record{lightRecordFlags, lightRecordFlags, true};
        triple(h.direction, h.directionX, h.directionY, h.directionZ,
               {"lightDirection", "ld", "lightDirectionX", "ldx", "lightDirectionY", "ldy",
                "lightDirectionZ", "ldz"},
               {1.0f, 1.0f, 1.0f}, record);
        triple(h.intensity, h.intensityR, h.intensityG, h.intensityB,
               {"lightIntensity", "li", "lightIntensityR", "lir", "lightIntensityG", "lig",
                "lightIntensityB", "lib"},
               {1.0f, 1.0f, 1.0f}, record);
        number(h.ambient, "lightAmbient", "la", kBoolean, 1.0, lightRecordFlags);
        number(h.diffuse, "lightDiffuse", "ldf", kBoolean, 1.0, lightRecordFlags);
        number(h.specular, "lightSpecular", "ls", kBoolean, 0.0, lightRecordFlags);
        number(h.shadowFraction, "lightShadowFraction", "lsf", kFloat, shadowDefault, shadowFlags);
        lightData(h.array, "lightDataArray", "ltd", h.direction, h.intensity, h.ambient, h.diffuse,
                  h.specular, h.shadowFraction, Flags{.array = true} | notStorable | hidden,
                  {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true, true, false, shadowDefault);
    }

    /// Sets a default on the attribute made last (a compound after `triple`).
    void setDefault(Float3 value) {
        if (ok()) take(m_n.setDefault(value.x, value.y, value.z));
    }

    /// Sets the default of the single number made last.
    void setDefault(float value) {
        if (ok()) take(m_n.setDefault(value));
    }

    /// A numeric compound of three children made before (numbers or unit
    /// values), flagged as `flags`, with a default for its children when given.
    void compound(ZObject& handle, const char* longName, const char* shortName, const ZObject& x,
                  const ZObject& y, const ZObject& z, const Flags& flags = {},
                  std::optional<Double3> value = std::nullopt) {
        if (!ok()) return;
        handle = m_n.create(longName, shortName, x, y, z, &m_last);
        if (!take(m_last)) return;
        apply(m_n, flags);
        if (value) take(m_n.setDefault(value->x, value->y, value->z));
    }

    /// An angle whose default is given in degrees (stored in radians).
    void angle(ZObject& handle, const char* longName, const char* shortName, double degrees,
               const Flags& flags = {}) {
        if (!ok()) return;
        ZFnUnitAttribute u;
        handle = u.create(longName, shortName, ZAngle(degrees, ZAngle::kDegrees), &m_last);
        if (take(m_last)) apply(u, flags);
    }

    /// A unit attribute of `type` (angle, distance or time) with a default in
    /// the stored unit (radians, frames).
    void unit(ZObject& handle, const char* longName, const char* shortName,
              ZFnUnitAttribute::Type type, double value, const Flags& flags = {}) {
        if (!ok()) return;
        ZFnUnitAttribute u;
        handle = u.create(longName, shortName, type, value, &m_last);
        if (take(m_last)) apply(u, flags);
    }

    /// An enum with its default, then its fields in the order given.
    void enumeration(ZObject& handle, const char* longName, const char* shortName, short value,
                     std::initializer_list<Field> fields, const Flags& flags = {}) {
        if (!ok()) return;
        ZFnEnumAttribute e;
        handle = e.create(longName, shortName, value, &m_last);
        if (!take(m_last)) return;
        for (const Field& f : fields)
            if (!take(e.addField(f.name, f.value))) return;
        apply(e, flags);
    }

    /// A typed attribute holding data of `type`, with a default data object
    /// when one is given.
    void typed(ZObject& handle, const char* longName, const char* shortName, ZFnData::Type type,
               const Flags& flags = {}, const ZObject& defaultData = ZObject::kNullObj) {
        if (!ok()) return;
        ZFnTypedAttribute t;
        handle = t.create(longName, shortName, type, defaultData, &m_last);
        if (take(m_last)) apply(t, flags);
    }

    /// Sets flags on an attribute made before (a step of its own, when a
    /// failure there is reported apart from its creation).
    void set(const ZObject& handle, const Flags& flags) {
        if (!ok()) return;
        ZFnAttribute a(handle, &m_last);
        if (take(m_last)) apply(a, flags);
    }

    /// What to print when one of the calls that follow fails (the first
    /// failure only; later calls are not made).
    void report(const Report& r) { m_report = r; }

    /// Adds the attributes to the type, in the order given.
    template <class... Attributes>
    void add(const Attributes&... attributes) {
        (addOne(attributes), ...);
    }

    /// Declares that `output` depends on each input: attributeAffects(input,
    /// output) for the inputs in the order given.
    template <class... Inputs>
    void dependsOn(const ZObject& output, const Inputs&... inputs) {
        (affects(inputs, output), ...);
    }

    /// Declares that every output depends on each input: for each input in
    /// turn, attributeAffects(input, output) for the outputs in the order given.
    template <class... Inputs>
    void dependsOn(std::initializer_list<std::reference_wrapper<const ZObject>> outputs,
                   const Inputs&... inputs) {
        auto each = [&](const ZObject& input) {
            for (const ZObject& output : outputs) affects(input, output);
        };
        (each(inputs), ...);
    }

  private:
    bool ok() const { return static_cast<bool>(m_status); }

    /// Keeps the first failure, and reports it; true while nothing has failed.
    bool take(const ZStatus& s) {
        if (ok() && !s) {
            m_status = s;
            if (m_report.withStatus)
                m_status.perror(m_report.text);
            else if (m_report.text)
                std::fputs(m_report.text, stderr);
        }
        return ok();
    }

    void addOne(const ZObject& a) {
        if (ok()) take(ZPxNode::addAttribute(a));
    }

    void affects(const ZObject& input, const ZObject& output) {
        if (ok()) take(ZPxNode::attributeAffects(input, output));
    }

    void child(ZObject& handle, const char* longName, const char* shortName, float value,
               const Role& role) {
        if (!ok()) return;
        handle = m_n.create(longName, shortName, kFloat, value, &m_last);
        if (take(m_last)) apply(m_n, role.children);
    }

    void apply(ZFnAttribute& a, const Flags& f) {
        if (f.storable) take(a.setStorable(*f.storable));
        if (f.readable) take(a.setReadable(*f.readable));
        if (f.writable) take(a.setWritable(*f.writable));
        if (f.hidden) take(a.setHidden(*f.hidden));
        if (f.usedAsColor) take(a.setUsedAsColor(*f.usedAsColor));
        if (f.keyable) take(a.setKeyable(*f.keyable));
        if (f.cached) take(a.setCached(*f.cached));
        if (f.connectable) take(a.setConnectable(*f.connectable));
        if (f.array) take(a.setArray(*f.array));
        if (f.usesArrayDataBuilder) take(a.setUsesArrayDataBuilder(*f.usesArrayDataBuilder));
    }

    ZFnNumericAttribute m_n;
    ZStatus m_status;
    ZStatus m_last;
    Report m_report;
};

/// Whether `plug` is one of `outputs` or a child of one: the guard at the top
/// of `compute`. It runs for every sample, so it allocates nothing and asks
/// for the parent only when the plug is not one of the outputs itself.
template <class... Outputs>
bool requested(const ZPlug& plug, const Outputs&... outputs) {
    if (((plug == outputs) || ...)) return true;
    if (!plug.isChild()) return false;
    const ZPlug parent = plug.parent();
    return ((parent == outputs) || ...);
}

}  // namespace attr
