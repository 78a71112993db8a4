// ZDataHandle: times, angles and geometry values.
#include "api/Support.h"
#include "api/TypedData.h"
#include "base/Diagnostics.h"
#include "geometry/GeometryData.h"
#include "geometry/Mesh.h"

#include <OpenZinnor/ZDataHandle.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Uses the same counter key as the numeric and string readers, so wrong accesses of both sorts add
// up in one count.
void warnWrong(const Attribute* a, const char* reader) {
    diagnostics().count("wrongTypeAccess");
    diagnostics().warn(std::string(reader) + " on attribute '" +
                       (a ? a->longName : std::string("?")) + "' of type " +
                       (a ? a->typeName() : std::string("?")));
}

// In the methods below, unit kind 3 stands for time and 2 for angle. Null is accepted and answers
// false.
bool isUnit(const Attribute* a, int unitKind) {
    return a && a->kind == AttrKind::Unit && a->unitKind == unitKind;
}

}  // namespace

// Time is stored as a plain double counted in kFilm units, so the reader has to attach that unit.
// A wrong read warns and returns time zero.
ZTime ZDataHandle::asTime() const {
    if (m_data && isUnit(attributeFrom(m_attr), 3))
        return ZTime(*reinterpret_cast<double*>(m_data), ZTime::kFilm);
    warnWrong(attributeFrom(m_attr), "asTime");
    return ZTime(0.0, ZTime::kFilm);
}

// The stored double is in radians, whatever unit the angle was given in when it was set.
ZAngle ZDataHandle::asAngle() const {
    if (m_data && isUnit(attributeFrom(m_attr), 2))
        return ZAngle(*reinterpret_cast<double*>(m_data), ZAngle::kRadians);
    warnWrong(attributeFrom(m_attr), "asAngle");
    return ZAngle(0.0, ZAngle::kRadians);
}

// The value is converted to kFilm before it is stored, because the storage does not record a unit
// and asTime assumes this one.
void ZDataHandle::set(const ZTime& value) const {
    if (m_data && isUnit(attributeFrom(m_attr), 3)) {
        *reinterpret_cast<double*>(m_data) = value.as(ZTime::kFilm);
        return;
    }
    warnWrong(attributeFrom(m_attr), "set(time)");
}

// Converts to radians to match asAngle. On an attribute that is not an angle nothing is written.
void ZDataHandle::set(const ZAngle& value) const {
    if (m_data && isUnit(attributeFrom(m_attr), 2)) {
        *reinterpret_cast<double*>(m_data) = value.asRadians();
        return;
    }
    warnWrong(attributeFrom(m_attr), "set(angle)");
}

namespace {

/// The data object of a typed value for a geometry reader: the value's own on
/// an output handle, the shared one on an input handle. Null for a value of
/// another kind or none; a warning for an attribute that is not typed.
DataObject* geometryOf(const Attribute* a, unsigned char* p, bool output, DataKind kind,
                       const char* reader) {
    if (!p || !a || a->kind != AttrKind::Typed) {
        warnWrong(a, reader);
        return nullptr;
    }
    DataObject* d = storedData(p);
    // This test also makes the static_casts below valid, as they do not check the type themselves.
    if (!d || d->kind != kind) return nullptr;
    // An object of the right kind can still hold no geometry: a mesh flagged empty, or a curve or
    // surface that was not set. These count as no value, so readers get null.
    switch (kind) {
        case DataKind::Mesh:
            if (static_cast<MeshData*>(d)->empty) return nullptr;
            break;
        case DataKind::NurbsCurve:
            if (!static_cast<NurbsCurveData*>(d)->curve) return nullptr;
            break;
        case DataKind::NurbsSurface:
            if (!static_cast<NurbsSurfaceData*>(d)->surface) return nullptr;
            break;
        default:
            break;
    }
    // ownData comes last, so a value refused above is not given its own copy for nothing.
    return output ? ownData(p) : d;
}

}  // namespace

ZObject ZDataHandle::asMesh() const {
    return handleOf(geometryOf(attributeFrom(m_attr), m_data, m_output, DataKind::Mesh, "asMesh"));
}

ZObject ZDataHandle::asNurbsCurve() const {
    return handleOf(
        geometryOf(attributeFrom(m_attr), m_data, m_output, DataKind::NurbsCurve, "asNurbsCurve"));
}

// Returns the curve with its world matrix applied. The cast holds because geometryOf returns only
// objects of the requested kind, or null.
ZObject ZDataHandle::asNurbsCurveTransformed() const {
    auto* d = static_cast<NurbsCurveData*>(geometryOf(
        attributeFrom(m_attr), m_data, m_output, DataKind::NurbsCurve, "asNurbsCurveTransformed"));
    // Without a matrix there is nothing to apply, so the stored object itself is returned and not
    // a copy.
    if (!d || !d->worldMatrix) return handleOf(d);
    ZStatus s;
    // The transformed curve is a separate value, so the stored data keeps its local shape and its
    // matrix. If the transform fails, the caller sees only a null object; the status stays here.
    std::optional<NurbsCurve> world = d->transformedCurve(s);
    if (!world) return ZObject();
    // No matrix is set on the new object, since the curve already includes it and would otherwise
    // be transformed twice.
    auto* out = new NurbsCurveData;
    out->curve = std::move(world);
    return handleOf(out);
}

ZObject ZDataHandle::asNurbsSurface() const {
    return handleOf(geometryOf(attributeFrom(m_attr), m_data, m_output, DataKind::NurbsSurface,
                               "asNurbsSurface"));
}

// Follows the same path as asNurbsCurveTransformed: the object itself when it has no matrix, a new
// one in world space when it has, null when the transform fails.
ZObject ZDataHandle::asNurbsSurfaceTransformed() const {
    auto* d = static_cast<NurbsSurfaceData*>(geometryOf(attributeFrom(m_attr), m_data, m_output,
                                                        DataKind::NurbsSurface,
                                                        "asNurbsSurfaceTransformed"));
    if (!d || !d->worldMatrix) return handleOf(d);
    ZStatus s;
    std::optional<NurbsSurface> world = d->transformedSurface(s);
    if (!world) return ZObject();
    auto* out = new NurbsSurfaceData;
    out->surface = std::move(world);
    return handleOf(out);
}
