/*
 * Copies the curve, surface and point array values, and gives curves and surfaces with their world
 * matrix applied. Both transformed getters go through one template, which works on a copy, so the
 * stored geometry stays in its own space.
 */
#include "geometry/GeometryData.h"

namespace zinnor {

namespace {

template <class Geometry>
std::optional<Geometry> withMatrix(const std::optional<Geometry>& g,
                                   const std::optional<ZMatrix>& m, const char* what,
                                   ZStatus& status) {
    if (!g) {
        status = ZStatus(ZS::kInvalidParameter, std::string("the data holds no ") + what);
        return std::nullopt;
    }
    // The copy keeps `g` unchanged whatever `transform` does. `status` is written on every path,
    // so a caller can tell an empty value (kInvalidParameter) from a transform that failed, though
    // both return nothing.
    std::optional<Geometry> out = g;
    status = m ? out->transform(*m) : ZStatus(ZS::kSuccess);
    if (!status) return std::nullopt;
    return out;
}

}  // namespace

Ref<DataObject> NurbsCurveData::clone() const {
    auto* d = new NurbsCurveData;
    d->curve = curve;
    d->worldMatrix = worldMatrix;
    return Ref<DataObject>(d);
}

std::optional<NurbsCurve> NurbsCurveData::transformedCurve(ZStatus& status) const {
    return withMatrix(curve, worldMatrix, "curve", status);
}

Ref<DataObject> NurbsSurfaceData::clone() const {
    auto* d = new NurbsSurfaceData;
    d->surface = surface;
    d->worldMatrix = worldMatrix;
    return Ref<DataObject>(d);
}

std::optional<NurbsSurface> NurbsSurfaceData::transformedSurface(ZStatus& status) const {
    return withMatrix(surface, worldMatrix, "surface", status);
}

Ref<DataObject> PointArrayData::clone() const {
    auto* d = new PointArrayData;
    d->points = points;
    return Ref<DataObject>(d);
}

}  // namespace zinnor
