// The host's shapes for NURBS geometry, and the locator.
#include "dag/HostTypes.h"

#include "base/Diagnostics.h"
#include "dg/Data.h"
#include "plugin/Registry.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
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
/// brings) to "local", in the shape's own space.
template <DataKind kKind>
class GeometryShapeNode : public ZPxNode {
  public:
    static void* creator() { return new GeometryShapeNode; }
    static ZStatus initialize() {
        create = typedAttribute("create", "cr", kKind, false);
        local = typedAttribute("local", "l", kKind, true);
        addAttribute(create);
        addAttribute(local);
        attributeAffects(create, local);
        addDagAttributes();
        return ZS::kSuccess;
    }
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        if (!(plug == local)) return ZS::kUnknownParameter;
        ZDataHandle in = block.inputValue(create);
        ZDataHandle out = block.outputValue(local);
        out.set(in.data());
        out.setClean();
        return ZS::kSuccess;
    }
    static inline ZObject create, local;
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
    using SurfaceShape = GeometryShapeNode<DataKind::NurbsSurface>;
    using CurveShape = GeometryShapeNode<DataKind::NurbsCurve>;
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
