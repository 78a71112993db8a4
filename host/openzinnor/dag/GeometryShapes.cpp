// NURBS curve and surface shapes, and world-space values below transforms.
#include "dag/GeometryShapes.h"

#include "dag/Dag.h"
#include "dag/DagInfo.h"
#include "geometry/GeometryData.h"
#include "plugin/Registry.h"

#include <OpenZinnor/ZArrayDataBuilder.h>
#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnTypedAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <algorithm>

namespace zinnor {

namespace {

// The attributes below a transform whose values carry its world matrix.
const char* const kWorldValues[] = {"worldSpace", "worldMatrix"};

/// What the two shapes share: the geometry passes from "create" to "local",
/// and to "worldSpace[0]" with the world matrix.
template <class Data, ZFnData::Type kKind>
class NurbsShape : public ZPxNode {
  public:
    static void* creator() { return new NurbsShape; }
    static ZStatus initialize() {
        ZFnTypedAttribute t;
        ZStatus s;
        create = t.create("create", "cr", kKind, &s);
        if (!s) return s;
        local = t.create("local", "l", kKind, &s);
        if (!s) return s;
        t.setWritable(false);
        t.setStorable(false);
        worldSpace = t.create("worldSpace", "ws", kKind, &s);
        if (!s) return s;
        t.setWritable(false);
        t.setStorable(false);
        t.setArray(true);
        for (const ZObject& a : {create, local, worldSpace})
            if (!(s = addAttribute(a))) return s;
        if (!(s = attributeAffects(create, local))) return s;
        return attributeAffects(create, worldSpace);
    }
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        const bool world = plug == worldSpace;
        if (!(plug == local) && !world) return ZS::kUnknownParameter;
        ZDataHandle in = block.inputValue(create);  // null when the shape holds no geometry
        auto* given = dynamic_cast<Data*>(ApiAccess::impl(in.data()));
        if (!world) {
            ZDataHandle out = block.outputValue(local);
            out.set(handleOf(given));
            out.setClean();
            return ZS::kSuccess;
        }
        ZArrayDataHandle out = block.outputArrayValue(worldSpace);
        ZArrayDataBuilder builder(worldSpace, 1);
        ZDataHandle element = builder.addElement(0);
        if (given) {
            // A value of its own: the geometry as given, with this route's matrix.
            // Geometry that came with a matrix of its own keeps it, followed by this one.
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

using CurveShape = NurbsShape<NurbsCurveData, ZFnData::kNurbsCurve>;
using SurfaceShape = NurbsShape<NurbsSurfaceData, ZFnData::kNurbsSurface>;

void collectWorldValues(NodeImpl* n, std::vector<std::pair<NodeImpl*, Attribute*>>& out) {
    for (const char* name : kWorldValues)
        if (Attribute* a = n->findAttribute(name)) out.emplace_back(n, a);
    for (NodeImpl* c : dag::childrenOf(n))
        if (c->alive()) collectWorldValues(c, out);
}

}  // namespace

void registerGeometryShapeTypes(Registry& r) {
    r.registerHostType("nurbsCurve", hostTypes::kNurbsCurveShape, CurveShape::creator,
                       CurveShape::initialize, ZFn::kNurbsCurve, true, {ZFn::kDeformableGeometry});
    r.registerHostType("nurbsSurface", hostTypes::kNurbsSurfaceShape, SurfaceShape::creator,
                       SurfaceShape::initialize, ZFn::kNurbsSurface, true,
                       {ZFn::kNurbsSurfaceGeom, ZFn::kDeformableGeometry});
}

// A change that moves a transform's matrix moves every world-space value below it.
void dag::DagInfo::dependents(const NodeImpl& node, const Attribute* changed,
                              std::vector<std::pair<NodeImpl*, Attribute*>>& out) const {
    if (!isTransform(&node) || changed->ownerType != node.type) return;
    Attribute* matrix = node.type->findAttribute("matrix");
    if (!matrix) return;
    const std::vector<Attribute*>& targets = node.type->closure(changed).targets;
    if (std::find(targets.begin(), targets.end(), matrix) == targets.end()) return;
    for (NodeImpl* c : children)
        if (c->alive()) collectWorldValues(c, out);
}

void dag::dirtyWorldSpace(NodeImpl* n) {
    std::vector<std::pair<NodeImpl*, Attribute*>> values;
    collectWorldValues(n, values);
    for (auto& [node, a] : values) {
        node->markDirty(a, -1);
        propagateChange(node, a, -1);
    }
}

}  // namespace zinnor
