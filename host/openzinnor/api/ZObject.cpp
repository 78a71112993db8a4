// ZObject: reference-counted handles to host objects.
#include "base/Object.h"

#include <OpenZinnor/ZObject.h>

#include <utility>

const ZObject ZObject::kNullObj;

namespace {
zinnor::ObjectImpl* implOf(zinnor::ObjectHead* head) {
    return static_cast<zinnor::ObjectImpl*>(head);
}
}  // namespace

ZObject::ZObject(zinnor::ObjectHead* impl) : m_impl(impl) {
    if (m_impl) implOf(m_impl)->ref();
}
void ZObject::retain() const {
    implOf(m_impl)->ref();
}
void ZObject::release() const {
    implOf(m_impl)->unref();
}
ZObject& ZObject::operator=(const ZObject& other) {
    if (other.m_impl) implOf(other.m_impl)->ref();
    if (m_impl) implOf(m_impl)->unref();
    m_impl = other.m_impl;
    return *this;
}
ZObject& ZObject::operator=(ZObject&& other) noexcept {
    std::swap(m_impl, other.m_impl);
    return *this;
}
bool ZObject::isAlive() const {
    return m_impl && implOf(m_impl)->alive();
}
ZFn::Type ZObject::apiType() const {
    return m_impl ? implOf(m_impl)->apiType() : ZFn::kInvalid;
}
bool ZObject::hasFn(ZFn::Type type) const {
    return m_impl && implOf(m_impl)->hasFn(type);
}

const char* ZObject::apiTypeStr() const {
    switch (apiType()) {
        case ZFn::kInvalid:
            return "kInvalid";
        case ZFn::kBase:
            return "kBase";
        case ZFn::kNamedObject:
            return "kNamedObject";
        case ZFn::kDependencyNode:
            return "kDependencyNode";
        case ZFn::kDagNode:
            return "kDagNode";
        case ZFn::kTransform:
            return "kTransform";
        case ZFn::kWorld:
            return "kWorld";
        case ZFn::kCamera:
            return "kCamera";
        case ZFn::kDeformableGeometry:
            return "kDeformableGeometry";
        case ZFn::kNurbsCurve:
            return "kNurbsCurve";
        case ZFn::kNurbsSurface:
            return "kNurbsSurface";
        case ZFn::kNurbsSurfaceGeom:
            return "kNurbsSurfaceGeom";
        case ZFn::kMesh:
            return "kMesh";
        case ZFn::kLight:
            return "kLight";
        case ZFn::kDirectionalLight:
            return "kDirectionalLight";
        case ZFn::kPointLight:
            return "kPointLight";
        case ZFn::kAmbientLight:
            return "kAmbientLight";
        case ZFn::kLocator:
            return "kLocator";
        case ZFn::kPluginLocatorNode:
            return "kPluginLocatorNode";
        case ZFn::kLattice:
            return "kLattice";
        case ZFn::kShadingEngine:
            return "kShadingEngine";
        case ZFn::kLambert:
            return "kLambert";
        case ZFn::kFileTexture:
            return "kFileTexture";
        case ZFn::kComponent:
            return "kComponent";
        case ZFn::kCurveCVComponent:
            return "kCurveCVComponent";
        case ZFn::kSurfaceCVComponent:
            return "kSurfaceCVComponent";
        case ZFn::kMeshEdgeComponent:
            return "kMeshEdgeComponent";
        case ZFn::kMeshPolygonComponent:
            return "kMeshPolygonComponent";
        case ZFn::kMeshVertComponent:
            return "kMeshVertComponent";
        case ZFn::kPluginDependNode:
            return "kPluginDependNode";
        case ZFn::kTime:
            return "kTime";
        case ZFn::kAttribute:
            return "kAttribute";
        case ZFn::kNumericAttribute:
            return "kNumericAttribute";
        case ZFn::kCompoundAttribute:
            return "kCompoundAttribute";
        case ZFn::kLightDataAttribute:
            return "kLightDataAttribute";
        case ZFn::kMatrixAttribute:
            return "kMatrixAttribute";
        case ZFn::kTypedAttribute:
            return "kTypedAttribute";
        case ZFn::kEnumAttribute:
            return "kEnumAttribute";
        case ZFn::kUnitAttribute:
            return "kUnitAttribute";
        case ZFn::kMessageAttribute:
            return "kMessageAttribute";
        case ZFn::kPlugin:
            return "kPlugin";
        case ZFn::kData:
            return "kData";
        case ZFn::kPluginData:
            return "kPluginData";
        case ZFn::kMeshData:
            return "kMeshData";
        case ZFn::kNurbsCurveData:
            return "kNurbsCurveData";
        case ZFn::kNurbsSurfaceData:
            return "kNurbsSurfaceData";
        case ZFn::kLatticeData:
            return "kLatticeData";
        case ZFn::kPointArrayData:
            return "kPointArrayData";
        case ZFn::kMatrixData:
            return "kMatrixData";
        case ZFn::kStringData:
            return "kStringData";
        case ZFn::kNumericData:
            return "kNumericData";
    }
    return "kUnknown";
}
