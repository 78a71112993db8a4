// The host's own node types: the world, transforms, meshes, cameras, lights,
// shading groups, the light list and uv placement.
#include "dag/HostTypes.h"

#include "base/Diagnostics.h"
#include "dag/Dag.h"
#include "dg/Data.h"
#include "plugin/Registry.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnLightDataAttribute.h>
#include <OpenZinnor/ZFnMatrixAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZFnUnitAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

namespace zinnor {

namespace {

/// A compound of three children of one kind (numbers or angles).
ZObject triple(const char* longName, const char* shortName, const char* const names[6], double d0,
               double d1, double d2, bool angle = false,
               ZFnNumericData::Type type = ZFnNumericData::kDouble) {
    // `names` holds long and short names in pairs: child i takes names[2 * i] and names[2 * i +
    // 1], so for "translate" child 1 becomes "translateY" with short name "ty".
    ZObject kids[3];
    const double defaults[3] = {d0, d1, d2};
    for (size_t i = 0; i < 3; ++i) {
        // With `angle` set the children are unit attributes and `type` is not used.
        if (angle)
            kids[i] = ZFnUnitAttribute().create(names[2 * i], names[2 * i + 1],
                                                ZFnUnitAttribute::kAngle, defaults[i]);
        else
            kids[i] =
                ZFnNumericAttribute().create(names[2 * i], names[2 * i + 1], type, defaults[i]);
    }
    // The compound comes last because it is built from the finished children; their order here is
    // the child index that callers use later.
    return ZFnNumericAttribute().create(longName, shortName, kids[0], kids[1], kids[2]);
}

ZObject number(const char* longName, const char* shortName, ZFnNumericData::Type type,
               double value) {
    return ZFnNumericAttribute().create(longName, shortName, type, value);
}

// --- the world -----------------------------------------------------------------

/// The root of the DAG: no attributes, never in the scene's node list.
class WorldNode : public ZPxNode {
  public:
    static void* creator() { return new WorldNode; }
};

// --- transform ------------------------------------------------------------------

class TransformNode : public ZPxNode {
  public:
    static void* creator() { return new TransformNode; }
    static ZStatus initialize() {
        // The handle has to be kept: compute recognises its output by comparing the requested plug
        // with this static.
        matrix = addTransformAttributes();
        return ZS::kSuccess;
    }
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        return computeTransformMatrix(*this, matrix, plug, block);
    }
    // Being inline, this static needs no definition outside the class, unlike the handles of
    // MeshNode and Place2dTextureNode.
    static inline ZObject matrix;
};

// --- mesh -----------------------------------------------------------------------

class MeshNode : public ZPxNode {
  public:
    static void* creator() { return new MeshNode; }
    static ZStatus initialize() {
        inMesh = typedAttribute("inMesh", "i");
        outMesh = typedAttribute("outMesh", "o");
        // outMesh is derived from inMesh, so it is neither set from outside nor saved; compute can
        // always rebuild it from the input.
        ZFnAttribute(outMesh).setWritable(false);
        ZFnAttribute(outMesh).setStorable(false);
        addAttribute(inMesh);
        addAttribute(outMesh);
        // Declares the dependency that makes a change of inMesh ask for a new outMesh. Both
        // attributes are added to the type first, since the relation is between attributes the
        // type already has.
        attributeAffects(inMesh, outMesh);
        addDagAttributes();
        return ZS::kSuccess;
    }
    // The shape's geometry passes through: its own, or what a connection brings.
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        // Any plug but outMesh is refused with kUnknownParameter, which tells the caller that this
        // node does not compute it.
        if (!(plug == outMesh)) return ZS::kUnknownParameter;
        ZDataHandle in = block.inputValue(inMesh);
        ZDataHandle out = block.outputValue(outMesh);
        out.set(in.data());
        // Marks the output as up to date once it holds the new data; otherwise it would still
        // count as dirty and be computed again.
        out.setClean();
        return ZS::kSuccess;
    }
    // Builds the Attribute directly, because the kind of data it carries is a field of the host's
    // own class, and wraps it in a handle so that it can be used like the attributes the function
    // sets create.
    static ZObject typedAttribute(const char* longName, const char* shortName) {
        auto* a = new Attribute(AttrKind::Typed, longName, shortName);
        a->dataKind = DataKind::Mesh;
        return handleOf(a);
    }
    static ZObject inMesh, outMesh;
};
ZObject MeshNode::inMesh, MeshNode::outMesh;

// --- camera -------------------------------------------------------------------

class CameraNode : public ZPxNode {
  public:
    static void* creator() { return new CameraNode; }
    static ZStatus initialize() {
        // Each entry is created and added in list order, with no handle kept: this type has no
        // compute, so nothing here compares plugs with them. Code that needs one finds it by name.
        for (const ZObject& a :
             {number("focalLength", "fl", ZFnNumericData::kDouble, 35.0),
              number("horizontalFilmAperture", "hfa", ZFnNumericData::kDouble, 1.41732),
              number("verticalFilmAperture", "vfa", ZFnNumericData::kDouble, 0.94488),
              number("orthographic", "o", ZFnNumericData::kBoolean, 0),
              number("orthographicWidth", "ow", ZFnNumericData::kDouble, 30.0),
              number("nearClipPlane", "ncp", ZFnNumericData::kDouble, 0.1),
              number("farClipPlane", "fcp", ZFnNumericData::kDouble, 10000.0)})
            addAttribute(a);
        addDagAttributes();
        return ZS::kSuccess;
    }
};

// --- lights -------------------------------------------------------------------

ZStatus lightAttributes(bool shadows, bool decay) {
    // The attributes shared by the three light types. `shadows` only picks the default of
    // useRayTraceShadows, which every one of them has, while `decay` decides whether decayRate
    // exists at all.
    const char* const c[6] = {"colorR", "cr", "colorG", "cg", "colorB", "cb"};
    ZObject color = triple("color", "cl", c, 1, 1, 1, false, ZFnNumericData::kFloat);
    // The flag goes on the compound, so the three channels are presented as one colour rather than
    // as separate numbers.
    ZFnNumericAttribute(color).setUsedAsColor(true);
    ZPxNode::addAttribute(color);
    const char* const sc[6] = {"shadowColorR", "scr", "shadowColorG", "scg", "shadowColorB", "scb"};
    ZObject shadowColor = triple("shadowColor", "sc", sc, 0, 0, 0, false, ZFnNumericData::kFloat);
    ZFnNumericAttribute(shadowColor).setUsedAsColor(true);
    ZPxNode::addAttribute(shadowColor);
    ZPxNode::addAttribute(number("intensity", "in", ZFnNumericData::kFloat, 1.0));
    ZPxNode::addAttribute(
        number("useRayTraceShadows", "urs", ZFnNumericData::kBoolean, shadows ? 1 : 0));
    // Only the point light passes `decay`; code that reads decayRate from a directional or ambient
    // light must be ready not to find it.
    if (decay) ZPxNode::addAttribute(number("decayRate", "de", ZFnNumericData::kShort, 0));
    addDagAttributes();
    return ZS::kSuccess;
}

// Ray traced shadows start switched on, and there is no decayRate.
class DirectionalLightNode : public ZPxNode {
  public:
    static void* creator() { return new DirectionalLightNode; }
    static ZStatus initialize() { return lightAttributes(true, false); }
};

// The one light type here that has a decayRate as well as shadows switched on by default.
class PointLightNode : public ZPxNode {
  public:
    static void* creator() { return new PointLightNode; }
    static ZStatus initialize() { return lightAttributes(true, true); }
};

// Has useRayTraceShadows like the other lights, but it starts at 0, so shadows must be asked for.
class AmbientLightNode : public ZPxNode {
  public:
    static void* creator() { return new AmbientLightNode; }
    static ZStatus initialize() { return lightAttributes(false, false); }
};

// --- shading group and light list -----------------------------------------------

class ShadingEngineNode : public ZPxNode {
  public:
    static void* creator() { return new ShadingEngineNode; }
    static ZStatus initialize() {
        const char* const s[6] = {"surfaceShaderR", "ssr", "surfaceShaderG", "ssg",
                                  "surfaceShaderB", "ssb"};
        const char* const v[6] = {"volumeShaderR", "vsr",           "volumeShaderG",
                                  "vsg",           "volumeShaderB", "vsb"};
        // The surface and volume inputs are float triples, so a colour output matches them as a
        // whole and channel by channel; displacementShader is a single float.
        addAttribute(triple("surfaceShader", "ss", s, 0, 0, 0, false, ZFnNumericData::kFloat));
        addAttribute(triple("volumeShader", "vs", v, 0, 0, 0, false, ZFnNumericData::kFloat));
        addAttribute(number("displacementShader", "ds", ZFnNumericData::kFloat, 0));
        // The member shapes, as the SDK shows them (from the shading assignments).
        auto* members = new Attribute(AttrKind::Message, "dagSetMembers", "dsm");
        // One element per member. The list follows from the assignments, so it is not stored with
        // the node.
        members->setFlag(kArray, true);
        members->setFlag(kStorable, false);
        addAttribute(handleOf(members));
        return ZS::kSuccess;
    }
};

class LightListNode : public ZPxNode {
  public:
    static void* creator() { return new LightListNode; }
    static ZStatus initialize() {
        const char* const d[6] = {"lightDirectionX", "ldx", "lightDirectionY", "ldy",
                                  "lightDirectionZ", "ldz"};
        const char* const i[6] = {"lightIntensityR", "lir", "lightIntensityG", "lig",
                                  "lightIntensityB", "lib"};
        // The direction and intensity compounds are made first because the light data attribute
        // takes them as its children, in the fixed order direction, intensity, ambient, diffuse,
        // specular, shadow fraction.
        ZObject dir = triple("lightDirection", "ld", d, 0, 0, 0, false, ZFnNumericData::kFloat);
        ZObject intensity =
            triple("lightIntensity", "li", i, 0, 0, 0, false, ZFnNumericData::kFloat);
        ZFnLightDataAttribute l;
        ZObject lights = l.create("lights", "lts", dir, intensity,
                                  number("lightAmbient", "la", ZFnNumericData::kBoolean, 1),
                                  number("lightDiffuse", "ldf", ZFnNumericData::kBoolean, 1),
                                  number("lightSpecular", "ls", ZFnNumericData::kBoolean, 0),
                                  number("lightShadowFraction", "lsf", ZFnNumericData::kFloat, 0));
        // These setters act on the attribute that `l` has just created, so they must follow
        // create(). The array has one element per light, and since it is not storable its contents
        // have to be supplied anew rather than read from a saved scene.
        l.setArray(true);
        l.setStorable(false);
        addAttribute(lights);
        return ZS::kSuccess;
    }
};

// --- uv placement --------------------------------------------------------------

/// Repeats and offsets a sample's uv coordinates for the 2D texture it feeds.
class Place2dTextureNode : public ZPxNode {
  public:
    static void* creator() { return new Place2dTextureNode; }
    static ZObject pair(const char* longName, const char* shortName, const char* a, const char* as,
                        const char* b, const char* bs, double d) {
        // One function set makes all three attributes: every create() returns a new handle, so `x`
        // and `y` stay valid when `n` moves on to the next. `d` is the default of both children.
        ZFnNumericAttribute n;
        ZObject x = n.create(a, as, ZFnNumericData::kFloat, d);
        ZObject y = n.create(b, bs, ZFnNumericData::kFloat, d);
        return n.create(longName, shortName, x, y);
    }
    static ZStatus initialize() {
        // The defaults leave coordinates unchanged: with repeat 1 and offset 0, a uv of (0.25,
        // 0.5) comes out as (0.25, 0.5).
        uvCoord = pair("uvCoord", "uv", "uCoord", "u", "vCoord", "v", 0);
        repeatUV = pair("repeatUV", "re", "repeatU", "reu", "repeatV", "rev", 1);
        offset = pair("offset", "of", "offsetU", "ofu", "offsetV", "ofv", 0);
        outUV = pair("outUV", "ouv", "outU", "ou", "outV", "ov", 0);
        ZFnAttribute(outUV).setWritable(false);
        ZFnAttribute(outUV).setStorable(false);
        for (const ZObject& a : {uvCoord, repeatUV, offset, outUV}) addAttribute(a);
        // Each input affects the whole outUV, so a change of repeatU alone also renews outV.
        for (const ZObject& a : {uvCoord, repeatUV, offset}) attributeAffects(a, outUV);
        return ZS::kSuccess;
    }
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        ZFnNumericAttribute out(outUV);
        // A connection may ask for outUV or for one of its children. All three requests are served
        // by the same computation, which fills both channels at once.
        if (!(plug == outUV || plug == out.child(0) || plug == out.child(1)))
            return ZS::kUnknownParameter;
        const float2& uv = block.inputValue(uvCoord).asFloat2();
        const float2& re = block.inputValue(repeatUV).asFloat2();
        const float2& of = block.inputValue(offset).asFloat2();
        ZDataHandle h = block.outputValue(outUV);
        float2& o = h.asFloat2();
        // Repeat is applied before offset: u 0.75 with repeat 2 and offset 0.25 gives 1.75. The
        // result is not wrapped into 0 to 1 here, so whoever samples the texture receives values
        // outside that range.
        o[0] = uv[0] * re[0] + of[0];
        o[1] = uv[1] * re[1] + of[1];
        // `o` refers to the storage behind the handle, so both values are already in place when
        // the compound is marked clean.
        h.setClean();
        return ZS::kSuccess;
    }
    static ZObject uvCoord, repeatUV, offset, outUV;
};
// Static members declared without inline need this one definition; initialize fills the handles in
// before any compute compares plugs with them.
ZObject Place2dTextureNode::uvCoord, Place2dTextureNode::repeatUV, Place2dTextureNode::offset,
    Place2dTextureNode::outUV;
}  // namespace

// Must run inside a type's initialize, because addAttribute and attributeAffects work on the type
// being set up at that moment. Every call creates new attributes, so each transform kind has its
// own set and its own matrix handle.
ZObject addTransformAttributes() {
    const char* const t[6] = {"translateX", "tx", "translateY", "ty", "translateZ", "tz"};
    const char* const r[6] = {"rotateX", "rx", "rotateY", "ry", "rotateZ", "rz"};
    const char* const s[6] = {"scaleX", "sx", "scaleY", "sy", "scaleZ", "sz"};
    const char* const rp[6] = {"rotatePivotX", "rpx", "rotatePivotY", "rpy", "rotatePivotZ", "rpz"};
    const char* const sp[6] = {"scalePivotX", "spx", "scalePivotY", "spy", "scalePivotZ", "spz"};
    const ZObject translate = triple("translate", "t", t, 0, 0, 0);
    const ZObject rotate = triple("rotate", "r", r, 0, 0, 0, true);
    // Scale starts at 1, not 0: a zero scale would collapse everything below the transform.
    const ZObject scale = triple("scale", "s", s, 1, 1, 1);
    const ZObject rotateOrder = number("rotateOrder", "ro", ZFnNumericData::kShort, 0);
    const ZObject rotatePivot = triple("rotatePivot", "rp", rp, 0, 0, 0);
    const ZObject scalePivot = triple("scalePivot", "sp", sp, 0, 0, 0);
    const ZObject visibility = number("visibility", "v", ZFnNumericData::kBoolean, 1);
    ZFnMatrixAttribute m;
    ZObject matrix = m.create("matrix", "m", ZFnMatrixAttribute::kDouble);
    // The matrix is a result of the other attributes, so it is neither writable nor storable. The
    // setters apply to the attribute `m` has just created.
    m.setWritable(false);
    m.setStorable(false);
    for (const ZObject& a :
         {translate, rotate, scale, rotateOrder, rotatePivot, scalePivot, visibility, matrix})
        ZPxNode::addAttribute(a);
    // Visibility is left out on purpose of this list's role: it does not enter the matrix, so
    // hiding a transform causes no recomputation of it. An attribute that does enter the matrix
    // must be listed here, or changing it would leave the old matrix in use.
    for (const ZObject& a : {translate, rotate, scale, rotateOrder, rotatePivot, scalePivot})
        ZPxNode::attributeAffects(a, matrix);
    addDagAttributes();
    return matrix;
}

ZStatus computeTransformMatrix(ZPxNode& node, const ZObject& matrix, const ZPlug& plug,
                               ZDataBlock& block) {
    // `matrix` is the handle that addTransformAttributes returned for this node's type; a handle
    // of another transform kind would not match the plug.
    if (!(plug == matrix)) return ZS::kUnknownParameter;
    ZDataHandle out = block.outputValue(matrix);
    // The value is worked out from the host's node behind `node`, not from inputs read through
    // `block`; the block only receives the result.
    out.set(dag::localMatrix(ApiAccess::hostNode(node)));
    out.setClean();
    return ZS::kSuccess;
}

void addDagAttributes() {
    // A new attribute for each type that calls this, as with every other attribute added in an
    // initialize.
    auto* groups = new Attribute(AttrKind::Message, "instObjGroups", "iog");
    groups->setFlag(kArray, true);
    groups->setFlag(kStorable, false);
    ZPxNode::addAttribute(handleOf(groups));
}

void registerHostNodeTypes(Registry& r) {
    auto add = [&r](const char* name, unsigned id, ZCreatorFunction creator,
                    ZInitializeFunction initialize, ZFn::Type kind, bool dag,
                    std::vector<ZFn::Type> also = {}) {
        // A failed registration is reported and the next type is still tried, so one clash does
        // not take the others away. `also` lists further kinds the type answers to besides `kind`.
        if (!r.registerHostType(name, id, creator, initialize, kind, dag, std::move(also)))
            diagnostics().warn(std::string("the host's node type '") + name +
                               "' could not be registered (its name or id is taken)");
    };
    // No initialize function, since the world has no attributes to add.
    add("world", hostTypes::kWorld, WorldNode::creator, nullptr, ZFn::kWorld, true);
    add("transform", hostTypes::kTransform, TransformNode::creator, TransformNode::initialize,
        ZFn::kTransform, true);
    // The extra kind lets code that looks for deformable geometry in general accept a mesh, just
    // as kLight below groups the three lights.
    add("mesh", hostTypes::kMesh, MeshNode::creator, MeshNode::initialize, ZFn::kMesh, true,
        {ZFn::kDeformableGeometry});
    add("camera", hostTypes::kCamera, CameraNode::creator, CameraNode::initialize, ZFn::kCamera,
        true);
    add("directionalLight", hostTypes::kDirectionalLight, DirectionalLightNode::creator,
        DirectionalLightNode::initialize, ZFn::kDirectionalLight, true, {ZFn::kLight});
    add("pointLight", hostTypes::kPointLight, PointLightNode::creator, PointLightNode::initialize,
        ZFn::kPointLight, true, {ZFn::kLight});
    add("ambientLight", hostTypes::kAmbientLight, AmbientLightNode::creator,
        AmbientLightNode::initialize, ZFn::kAmbientLight, true, {ZFn::kLight});
    // The types registered with `dag` false have no place in the tree, and their initialize
    // functions accordingly do not call addDagAttributes.
    add("shadingEngine", hostTypes::kShadingEngine, ShadingEngineNode::creator,
        ShadingEngineNode::initialize, ZFn::kShadingEngine, false);
    add("place2dTexture", hostTypes::kPlace2dTexture, Place2dTextureNode::creator,
        Place2dTextureNode::initialize, ZFn::kDependencyNode, false);
    add("lightList", hostTypes::kLightList, LightListNode::creator, LightListNode::initialize,
        ZFn::kDependencyNode, false);
    registerGeometryShapeTypes(r);
}

}  // namespace zinnor
