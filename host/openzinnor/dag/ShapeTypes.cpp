// The host's shapes for NURBS geometry, and the locator.
#include "dag/HostTypes.h"

#include "base/Diagnostics.h"
#include "dag/Dag.h"
#include "dg/Data.h"
#include "geometry/GeometryData.h"
#include "plugin/Registry.h"

#include <OpenZinnor/ZArrayDataBuilder.h>
#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

namespace zinnor {

namespace {

ZObject typedAttribute(const char* longName, const char* shortName, DataKind kind, bool output) {
    auto* a = new Attribute(AttrKind::Typed, longName, shortName);
    a->dataKind = kind;
    if (output) {
        a->setFlag(kWritable, false);
        a->setFlag(kStorable, false);
    }
    return handleOf(a);
}

/// A shape whose geometry passes from "create" (its own, or what a connection
/// brings) to "local", in the shape's own space, and to "worldSpace[0]" with
/// the world matrix of the transforms above the shape.
template <DataKind kKind, class Data>
class GeometryShapeNode : public ZPxNode {
  public:
    static void* creator() { return new GeometryShapeNode; }
    static ZStatus initialize() {
        create = typedAttribute("create", "cr", kKind, false);
        local = typedAttribute("local", "l", kKind, true);
        worldSpace = typedAttribute("worldSpace", "ws", kKind, true);
        ZFnAttribute(worldSpace).setArray(true);
        addAttribute(create);
        addAttribute(local);
        addAttribute(worldSpace);
        attributeAffects(create, local);
        attributeAffects(create, worldSpace);
        addDagAttributes();
        return ZS::kSuccess;
    }
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        const bool world = plug == worldSpace;
        if (!(plug == local) && !world) return ZS::kUnknownParameter;
        ZDataHandle in = block.inputValue(create);  // null when the shape holds no geometry
        if (!world) {
            ZDataHandle out = block.outputValue(local);
            out.set(in.data());
            out.setClean();
            return ZS::kSuccess;
        }
        // A value of its own: the geometry as given, with the route's matrix
        // (geometry that came with a matrix of its own keeps it, followed by
        // this one). One route: element 0.
        auto* given = dynamic_cast<Data*>(ApiAccess::impl(in.data()));
        ZArrayDataHandle out = block.outputArrayValue(worldSpace);
        ZArrayDataBuilder builder(worldSpace, 1);
        ZDataHandle element = builder.addElement(0);
        if (given) {
            Ref<Data> value(static_cast<Data*>(given->clone().get()));
            const ZMatrix m = dag::worldMatrix(ApiAccess::hostNode(*this));
            value->worldMatrix = given->worldMatrix ? *given->worldMatrix * m : m;
            element.set(handleOf(value.get()));
        }
        out.set(builder);
        out.setAllClean();
        return ZS::kSuccess;
    }
    static inline ZObject create, local, worldSpace;
};

/// A point in space drawn as a cross: a position and a size, nothing to render.
class LocatorNode : public ZPxNode {
  public:
    static void* creator() { return new LocatorNode; }
    static ZStatus initialize() {
        ZFnNumericAttribute n;
        ZObject p[3], s[3];
        const char* const pn[6] = {"localPositionX", "lpx", "localPositionY", "lpy",
                                   "localPositionZ", "lpz"};
        const char* const sn[6] = {"localScaleX", "lsx",         "localScaleY",
                                   "lsy",         "localScaleZ", "lsz"};
        for (size_t i = 0; i < 3; ++i) {
            p[i] = n.create(pn[2 * i], pn[2 * i + 1], ZFnNumericData::kDouble, 0.0);
            s[i] = n.create(sn[2 * i], sn[2 * i + 1], ZFnNumericData::kDouble, 1.0);
        }
        addAttribute(n.create("localPosition", "lp", p[0], p[1], p[2]));
        addAttribute(n.create("localScale", "ls", s[0], s[1], s[2]));
        addDagAttributes();
        return ZS::kSuccess;
    }
};

}  // namespace

void registerGeometryShapeTypes(Registry& r) {
    using SurfaceShape = GeometryShapeNode<DataKind::NurbsSurface, NurbsSurfaceData>;
    using CurveShape = GeometryShapeNode<DataKind::NurbsCurve, NurbsCurveData>;
    const bool ok =
        r.registerHostType("nurbsSurface", hostTypes::kNurbsSurface, SurfaceShape::creator,
                           SurfaceShape::initialize, ZFn::kNurbsSurface, true,
                           {ZFn::kNurbsSurfaceGeom, ZFn::kDeformableGeometry}) &&
        r.registerHostType("nurbsCurve", hostTypes::kNurbsCurve, CurveShape::creator,
                           CurveShape::initialize, ZFn::kNurbsCurve, true,
                           {ZFn::kDeformableGeometry}) &&
        r.registerHostType("locator", hostTypes::kLocator, LocatorNode::creator,
                           LocatorNode::initialize, ZFn::kLocator, true);
    if (!ok)
        diagnostics().warn(
            "the host's geometry shape types could not all be registered (a name or id is taken)");
}

}  // namespace zinnor
