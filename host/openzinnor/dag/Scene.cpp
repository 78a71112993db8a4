/*
 * Defines the host's node types and the scene operations built on them: the parent and child tree,
 * matrices, visibility, cameras, mesh geometry and shading assignments. Types must be registered
 * first, since createShape looks them up by name. Reads evaluate an attribute and then take its
 * stored value; writes store the value and then call propagateChange so that dependents notice.
 * Local matrices come from a transform's channels, and world matrices multiply them up the parent
 * links. Each of those links is held at both ends, in the child's `parents` and the parent's
 * `children`, so both lists change together.
 */
#include "dag/Scene.h"

#include "HostState.h"
#include "base/Diagnostics.h"
#include "dg/Data.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnLightDataAttribute.h>
#include <OpenZinnor/ZFnMatrixAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZFnUnitAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zinnor {

namespace {

/// A compound of three children of one kind (numbers or angles).
ZObject triple(const char* longName, const char* shortName, const char* const names[6], double d0,
               double d1, double d2, bool angle = false,
               ZFnNumericData::Type type = ZFnNumericData::kDouble) {
    ZObject kids[3];
    const double defaults[3] = {d0, d1, d2};
    // Child i takes the pair names[2 * i] and names[2 * i + 1] as its long and short name; `type`
    // matters only for children that are not angles.
    for (int i = 0; i < 3; ++i) {
        if (angle)
            kids[i] = ZFnUnitAttribute().create(names[2 * i], names[2 * i + 1],
                                                ZFnUnitAttribute::kAngle, defaults[i]);
        else
            kids[i] =
                ZFnNumericAttribute().create(names[2 * i], names[2 * i + 1], type, defaults[i]);
    }
    return ZFnNumericAttribute().create(longName, shortName, kids[0], kids[1], kids[2]);
}

ZObject number(const char* longName, const char* shortName, ZFnNumericData::Type type,
               double value) {
    return ZFnNumericAttribute().create(longName, shortName, type, value);
}

// --- transform ------------------------------------------------------------------

class TransformNode : public ZPxNode {
  public:
    static void* creator() { return new TransformNode; }
    static ZStatus initialize() {
        const char* const t[6] = {"translateX", "tx", "translateY", "ty", "translateZ", "tz"};
        const char* const r[6] = {"rotateX", "rx", "rotateY", "ry", "rotateZ", "rz"};
        const char* const s[6] = {"scaleX", "sx", "scaleY", "sy", "scaleZ", "sz"};
        translate = triple("translate", "t", t, 0, 0, 0);
        rotate = triple("rotate", "r", r, 0, 0, 0, true);
        scale = triple("scale", "s", s, 1, 1, 1);
        rotateOrder = number("rotateOrder", "ro", ZFnNumericData::kShort, 0);
        visibility = number("visibility", "v", ZFnNumericData::kBoolean, 1);
        ZFnMatrixAttribute m;
        matrix = m.create("matrix", "m", ZFnMatrixAttribute::kDouble);
        // Applies to the matrix `m` has just created: as a computed result it is neither set from
        // outside nor stored.
        m.setWritable(false);
        m.setStorable(false);
        for (const ZObject& a : {translate, rotate, scale, rotateOrder, visibility, matrix})
            addAttribute(a);
        // Visibility does not enter localMatrix, so it is missing here. Anything localMatrix
        // starts to read must be added, or a change to it would not renew the matrix.
        for (const ZObject& a : {translate, rotate, scale, rotateOrder})
            attributeAffects(a, matrix);
        return ZS::kSuccess;
    }
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        if (!(plug == matrix)) return ZS::kUnknownParameter;
        ZDataHandle out = block.outputValue(matrix);
        // localMatrix reads the channels from the host node itself; `block` serves only to hold
        // the output.
        out.set(dag::localMatrix(hostNode()));
        out.setClean();
        return ZS::kSuccess;
    }
    static ZObject translate, rotate, scale, rotateOrder, visibility, matrix;
};
ZObject TransformNode::translate, TransformNode::rotate, TransformNode::scale,
    TransformNode::rotateOrder, TransformNode::visibility, TransformNode::matrix;

// --- mesh -----------------------------------------------------------------------

class MeshNode : public ZPxNode {
  public:
    static void* creator() { return new MeshNode; }
    static ZStatus initialize() {
        inMesh = typedAttribute("inMesh", "i");
        outMesh = typedAttribute("outMesh", "o");
        ZFnAttribute(outMesh).setWritable(false);
        ZFnAttribute(outMesh).setStorable(false);
        addAttribute(inMesh);
        addAttribute(outMesh);
        // Ties the output to the input, so that geometry put into inMesh by setMeshGeometry
        // reaches whoever reads outMesh.
        attributeAffects(inMesh, outMesh);
        return ZS::kSuccess;
    }
    // The shape's geometry passes through: its own, or what a connection brings.
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        if (!(plug == outMesh)) return ZS::kUnknownParameter;
        ZDataHandle in = block.inputValue(inMesh);
        ZDataHandle out = block.outputValue(outMesh);
        // Hands on the data unchanged. meshGeometry relies on this: it always reads outMesh,
        // whether the geometry was set on the shape or comes through a connection.
        out.set(in.data());
        out.setClean();
        return ZS::kSuccess;
    }
    static ZObject typedAttribute(const char* longName, const char* shortName) {
        auto* a = new Attribute(AttrKind::Typed, longName, shortName);
        a->dataKind = DataKind::Mesh;
        return ZObject(a);
    }
    static ZObject inMesh, outMesh;
};
ZObject MeshNode::inMesh, MeshNode::outMesh;

// --- camera -------------------------------------------------------------------

class CameraNode : public ZPxNode {
  public:
    static void* creator() { return new CameraNode; }
    static ZStatus initialize() {
        for (const ZObject& a :
             {number("focalLength", "fl", ZFnNumericData::kDouble, 35.0),
              number("horizontalFilmAperture", "hfa", ZFnNumericData::kDouble, 1.41732),
              number("verticalFilmAperture", "vfa", ZFnNumericData::kDouble, 0.94488),
              number("orthographic", "o", ZFnNumericData::kBoolean, 0),
              number("orthographicWidth", "ow", ZFnNumericData::kDouble, 30.0),
              number("nearClipPlane", "ncp", ZFnNumericData::kDouble, 0.1),
              number("farClipPlane", "fcp", ZFnNumericData::kDouble, 10000.0)})
            addAttribute(a);
        return ZS::kSuccess;
    }
};

// --- lights -------------------------------------------------------------------

ZStatus lightAttributes(bool shadows, bool decay) {
    // Shared by the three light types: `shadows` sets only a default value, `decay` decides
    // whether decayRate is added.
    const char* const c[6] = {"colorR", "cr", "colorG", "cg", "colorB", "cb"};
    ZObject color = triple("color", "cl", c, 1, 1, 1, false, ZFnNumericData::kFloat);
    ZFnNumericAttribute(color).setUsedAsColor(true);
    ZPxNode::addAttribute(color);
    ZPxNode::addAttribute(number("intensity", "in", ZFnNumericData::kFloat, 1.0));
    ZPxNode::addAttribute(
        number("useRayTraceShadows", "urs", ZFnNumericData::kBoolean, shadows ? 1 : 0));
    if (decay) ZPxNode::addAttribute(number("decayRate", "de", ZFnNumericData::kShort, 0));
    return ZS::kSuccess;
}

class DirectionalLightNode : public ZPxNode {
  public:
    static void* creator() { return new DirectionalLightNode; }
    static ZStatus initialize() { return lightAttributes(true, false); }
};

class PointLightNode : public ZPxNode {
  public:
    static void* creator() { return new PointLightNode; }
    static ZStatus initialize() { return lightAttributes(true, true); }
};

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
        addAttribute(triple("surfaceShader", "ss", s, 0, 0, 0, false, ZFnNumericData::kFloat));
        addAttribute(triple("volumeShader", "vs", v, 0, 0, 0, false, ZFnNumericData::kFloat));
        addAttribute(number("displacementShader", "ds", ZFnNumericData::kFloat, 0));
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
        ZObject dir = triple("lightDirection", "ld", d, 0, 0, 0, false, ZFnNumericData::kFloat);
        ZObject intensity =
            triple("lightIntensity", "li", i, 0, 0, 0, false, ZFnNumericData::kFloat);
        ZFnLightDataAttribute l;
        ZObject lights = l.create("lights", "lts", dir, intensity,
                                  number("lightAmbient", "la", ZFnNumericData::kBoolean, 1),
                                  number("lightDiffuse", "ldf", ZFnNumericData::kBoolean, 1),
                                  number("lightSpecular", "ls", ZFnNumericData::kBoolean, 0),
                                  number("lightShadowFraction", "lsf", ZFnNumericData::kFloat, 0));
        // Must follow create(), as the setters work on the attribute `l` holds now.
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
        ZFnNumericAttribute n;
        ZObject x = n.create(a, as, ZFnNumericData::kFloat, d);
        ZObject y = n.create(b, bs, ZFnNumericData::kFloat, d);
        return n.create(longName, shortName, x, y);
    }
    static ZStatus initialize() {
        uvCoord = pair("uvCoord", "uv", "uCoord", "u", "vCoord", "v", 0);
        repeatUV = pair("repeatUV", "re", "repeatU", "reu", "repeatV", "rev", 1);
        offset = pair("offset", "of", "offsetU", "ofu", "offsetV", "ofv", 0);
        outUV = pair("outUV", "ouv", "outU", "ou", "outV", "ov", 0);
        ZFnAttribute(outUV).setWritable(false);
        ZFnAttribute(outUV).setStorable(false);
        for (const ZObject& a : {uvCoord, repeatUV, offset, outUV}) addAttribute(a);
        for (const ZObject& a : {uvCoord, repeatUV, offset}) attributeAffects(a, outUV);
        return ZS::kSuccess;
    }
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        ZFnNumericAttribute out(outUV);
        // Either child may be asked for on its own; the code below then fills both, as it does for
        // the compound.
        if (!(plug == outUV || plug == out.child(0) || plug == out.child(1)))
            return ZS::kUnknownParameter;
        const float2& uv = block.inputValue(uvCoord).asFloat2();
        const float2& re = block.inputValue(repeatUV).asFloat2();
        const float2& of = block.inputValue(offset).asFloat2();
        ZDataHandle h = block.outputValue(outUV);
        float2& o = h.asFloat2();
        // Scales first, then shifts: v or u of 0.5 with repeat 4 and offset 0.1 gives 2.1, left
        // unwrapped.
        o[0] = uv[0] * re[0] + of[0];
        o[1] = uv[1] * re[1] + of[1];
        h.setClean();
        return ZS::kSuccess;
    }
    static ZObject uvCoord, repeatUV, offset, outUV;
};
ZObject Place2dTextureNode::uvCoord, Place2dTextureNode::repeatUV, Place2dTextureNode::offset,
    Place2dTextureNode::outUV;

// Reads one number by attribute name. `fallback` is returned when the node lacks the attribute or
// has no value stored for it, so callers can ask any kind of node.
double readDouble(NodeImpl* n, const char* name, double fallback) {
    Attribute* a = n->findAttribute(name);
    if (!a) return fallback;
    // Brings the value up to date before it is read; without this a connected or computed
    // attribute could give its previous value.
    n->evaluate(a, -1);
    const unsigned char* p = n->valuePtr(a, -1, false);
    // Angle attributes hold doubles and are read as such; numericType is consulted only for the
    // other kinds.
    return p ? readNumber(p, a->kind == AttrKind::Unit ? ZFnNumericData::kDouble : a->numericType)
             : fallback;
}

// The three rotations are for row vectors (v * M), angles in radians, and rely on a new ZMatrix
// being the identity for the entries they do not set. Here a quarter turn takes the y axis to z.
ZMatrix rotationX(double a) {
    ZMatrix m;
    const double c = std::cos(a), s = std::sin(a);
    m[1][1] = c, m[1][2] = s, m[2][1] = -s, m[2][2] = c;
    return m;
}
ZMatrix rotationY(double a) {
    ZMatrix m;
    const double c = std::cos(a), s = std::sin(a);
    // The signs are the other way round than for x and z because the axes follow one another in
    // the cycle z, x: a quarter turn takes z to x, and x to -z.
    m[0][0] = c, m[0][2] = -s, m[2][0] = s, m[2][2] = c;
    return m;
}
ZMatrix rotationZ(double a) {
    ZMatrix m;
    const double c = std::cos(a), s = std::sin(a);
    // Row 0 is where the x axis ends up: for a quarter turn it is (0, 1, 0), the y axis.
    m[0][0] = c, m[0][1] = s, m[1][0] = -s, m[1][1] = c;
    return m;
}

// Writes the three channels of a compound such as "translate". A missing attribute, missing
// storage or a compound without exactly three leaves makes it return with nothing written.
void writeDoubles(NodeImpl* n, const char* name, const ZVector& v) {
    Attribute* a = n->findAttribute(name);
    if (!a) return;
    unsigned char* p = n->valuePtr(a, -1, true);
    if (!p || a->leaves.size() != 3) return;
    // The compound's storage is one block and each leaf knows its offset in it. The values are
    // written as doubles, so the leaves must be double or angle channels, not float ones.
    for (int i = 0; i < 3; ++i)
        writeNumber(p + a->leaves[static_cast<size_t>(i)].offset, ZFnNumericData::kDouble,
                    v[static_cast<unsigned>(i)]);
    // One notice for the whole compound, sent after all three values are in place, so nobody
    // recomputes from a half written vector.
    propagateChange(n, a, -1);
}

}  // namespace

void registerHostNodeTypes(HostState& host) {
    // The last bool says whether a type belongs to the tree, which isDag tests later; the kind
    // before it is what isTransform compares. The list in braces adds more general kinds, such as
    // kLight for each light.
    Registry& r = host.registry;
    r.registerHostType("transform", hostTypes::kTransform, TransformNode::creator,
                       TransformNode::initialize, ZFn::kTransform, true);
    r.registerHostType("mesh", hostTypes::kMesh, MeshNode::creator, MeshNode::initialize,
                       ZFn::kMesh, true, {ZFn::kDeformableGeometry});
    r.registerHostType("camera", hostTypes::kCamera, CameraNode::creator, CameraNode::initialize,
                       ZFn::kCamera, true);
    r.registerHostType("directionalLight", hostTypes::kDirectionalLight,
                       DirectionalLightNode::creator, DirectionalLightNode::initialize,
                       ZFn::kDirectionalLight, true, {ZFn::kLight});
    r.registerHostType("pointLight", hostTypes::kPointLight, PointLightNode::creator,
                       PointLightNode::initialize, ZFn::kPointLight, true, {ZFn::kLight});
    r.registerHostType("ambientLight", hostTypes::kAmbientLight, AmbientLightNode::creator,
                       AmbientLightNode::initialize, ZFn::kAmbientLight, true, {ZFn::kLight});
    r.registerHostType("shadingEngine", hostTypes::kShadingEngine, ShadingEngineNode::creator,
                       ShadingEngineNode::initialize, ZFn::kShadingEngine, false);
    r.registerHostType("place2dTexture", hostTypes::kPlace2dTexture, Place2dTextureNode::creator,
                       Place2dTextureNode::initialize, ZFn::kDependencyNode, false);
    r.registerHostType("lightList", hostTypes::kLightList, LightListNode::creator,
                       LightListNode::initialize, ZFn::kDependencyNode, false);
}

// --- the DAG ----------------------------------------------------------------------

namespace dag {

namespace {
// Lets childrenOf return a reference even for a null node or one with no tree data; a local vector
// would be gone by the time the caller used it.
const std::vector<NodeImpl*> kNoChildren;
}

bool isDag(const NodeImpl* n) {
    return n && n->type->dag;
}
bool isTransform(const NodeImpl* n) {
    return n && n->type->apiType == ZFn::kTransform;
}

// With several parents the first one counts, so every upward walk in this file follows a single
// path. Null means a root, a null node or a node without tree data.
NodeImpl* parentOf(const NodeImpl* n) {
    if (!n || !n->dag || n->dag->parents.empty()) return nullptr;
    return n->dag->parents.front();
}

const std::vector<NodeImpl*>& childrenOf(const NodeImpl* n) {
    return (n && n->dag) ? n->dag->children : kNoChildren;
}

std::vector<NodeImpl*> roots(const Graph& graph) {
    std::vector<NodeImpl*> out;
    // Any DAG node without a parent is a root, unparented shapes included. The result keeps the
    // order of the graph's node list.
    for (auto& n : graph.nodes())
        if (isDag(n.get()) && !parentOf(n.get())) out.push_back(n.get());
    return out;
}

// Moves `child` under `parent`, or makes it a root when `parent` is null. All checks come before
// the first change, so a refused call leaves the tree as it was.
ZStatus setParent(NodeImpl* child, NodeImpl* parent) {
    if (!isDag(child))
        return ZStatus(ZS::kInvalidParameter, "'" + child->name + "' is not a DAG node");
    if (parent && !isDag(parent))
        return ZStatus(ZS::kInvalidParameter, "'" + parent->name + "' is not a DAG node");
    if (parent && !isTransform(parent))
        return ZStatus(ZS::kInvalidParameter,
                       "'" + parent->name + "' is a shape; only transforms have children");
    // Refuses cycles, which would make the upward walks and descendants run on without end. With a
    // above b, putting a under b visits b, then a, and stops. Starting at `parent` itself also
    // catches a node put under itself.
    for (NodeImpl* p = parent; p; p = parentOf(p))
        if (p == child)
            return ZStatus(ZS::kInvalidParameter,
                           "'" + child->name + "' cannot be put under itself");
    if (!child->dag) child->dag = std::make_unique<DagInfo>();
    // Leaves the old parent's list before joining the new one. Putting a node under the parent it
    // already has therefore moves it to the end of the children.
    if (NodeImpl* old = parentOf(child)) {
        auto& c = old->dag->children;
        c.erase(std::remove(c.begin(), c.end(), child), c.end());
    }
    child->dag->parents.clear();
    if (parent) {
        if (!parent->dag) parent->dag = std::make_unique<DagInfo>();
        // Both ends of the link are written together; nodeRemoved and nodeRestored depend on
        // finding the parent here.
        child->dag->parents.push_back(parent);
        parent->dag->children.push_back(child);
    }
    return ZS::kSuccess;
}

// Takes the node out of its parents' child lists but leaves its own `parents` and `children`
// alone, because nodeRestored needs them to put it back.
void nodeRemoved(NodeImpl* n) {
    if (!n->dag) return;
    for (NodeImpl* p : n->dag->parents) {
        auto& c = p->dag->children;
        c.erase(std::remove(c.begin(), c.end(), n), c.end());
    }
}

void nodeRestored(NodeImpl* n) {
    if (!n->dag) return;
    for (NodeImpl* p : n->dag->parents) {
        // A parent that is itself still removed is passed over, so it does not gain a child while
        // it is out of the scene.
        if (!p->alive()) continue;
        auto& c = p->dag->children;
        // The test keeps a node from being listed twice if it was never taken out. The node joins
        // at the end of the list, whatever its position was before.
        if (std::find(c.begin(), c.end(), n) == c.end()) c.push_back(n);
    }
}

// Appends everything below `n`, not `n` itself, each node before its own children: for a with
// children b and c, and d under b, the order is b, d, c. `out` is not cleared first.
void descendants(NodeImpl* n, std::vector<NodeImpl*>& out) {
    for (NodeImpl* c : childrenOf(n)) {
        out.push_back(c);
        descendants(c, out);
    }
}

ZMatrix localMatrix(NodeImpl* n) {
    // Shapes count as the identity, so worldMatrix can start from a shape and get the matrix of
    // the transforms above it.
    if (!isTransform(n)) return ZMatrix();
    // Reads the single channels rather than the compound, so a connection into just translateX is
    // evaluated too.
    const ZVector t(readDouble(n, "translateX", 0), readDouble(n, "translateY", 0),
                    readDouble(n, "translateZ", 0));
    const ZVector r(readDouble(n, "rotateX", 0), readDouble(n, "rotateY", 0),
                    readDouble(n, "rotateZ", 0));
    // The fallback is 1 here, since 0 would flatten the node.
    const ZVector s(readDouble(n, "scaleX", 1), readDouble(n, "scaleY", 1),
                    readDouble(n, "scaleZ", 1));
    // Anything outside 1 to 5, the default 0 included, ends in the xyz branch below.
    const int order = static_cast<int>(readDouble(n, "rotateOrder", 0));
    ZMatrix sm;
    sm[0][0] = s.x, sm[1][1] = s.y, sm[2][2] = s.z;
    const ZMatrix rx = rotationX(r.x), ry = rotationY(r.y), rz = rotationZ(r.z);
    ZMatrix rm;
    // Orders 0-5: xyz, yzx, zxy, xzy, yxz, zyx (the first letter is applied first).
    switch (order) {
        case 1:
            // With row vectors the leftmost factor acts first, so yzx reads directly as ry * rz *
            // rx.
            rm = ry * rz * rx;
            break;
        case 2:
            rm = rz * rx * ry;
            break;
        case 3:
            rm = rx * rz * ry;
            break;
        case 4:
            rm = ry * rx * rz;
            break;
        case 5:
            rm = rz * ry * rx;
            break;
        default:
            rm = rx * ry * rz;
            break;
    }
    ZMatrix tm;
    // Translation occupies the bottom row, again because points are row vectors.
    tm[3][0] = t.x, tm[3][1] = t.y, tm[3][2] = t.z;
    // Scale, then rotate, then translate. With scale 2 and translate x 5, a point at x 1 goes to 2
    // and then to 7; the opposite order would give 12.
    return sm * rm * tm;
}

ZMatrix worldMatrix(NodeImpl* n) {
    ZMatrix m;
    int guard = 0;
    // Multiplies from the node upwards, so its own matrix acts first and the topmost one last. The
    // counter ends the walk after 10000 levels. A null node gives the identity.
    for (NodeImpl* p = n; p && guard < 10000; p = parentOf(p), ++guard) m = m * localMatrix(p);
    return m;
}

// A transform answers for itself and a shape gives its first parent; the result is null for a
// shape that has none.
NodeImpl* transformOf(NodeImpl* n) {
    if (isTransform(n)) return n;
    return parentOf(n);
}

bool isVisible(NodeImpl* n) {
    for (NodeImpl* p = n; p; p = parentOf(p))
        if (p->findAttribute("visibility") && readDouble(p, "visibility", 1) == 0.0) return false;
    return true;
}

// `rotate` is in radians, as localMatrix passes the stored values straight to sine and cosine.
// Scale and rotate order keep their values.
void setTransform(NodeImpl* transform, const ZVector& translate, const ZVector& rotate) {
    writeDoubles(transform, "translate", translate);
    writeDoubles(transform, "rotate", rotate);
}

// Builds the camera's three axes from the view direction and turns them into angles. The angles
// come from eulerXYZ, so they are right only on a transform with rotate order 0.
ZVector lookAtRotation(const ZVector& eye, const ZVector& target, const ZVector& upHint) {
    ZVector forward = target - eye;
    // With eye and target at the same point there is no direction to normalise, so no rotation is
    // returned.
    if (forward.length() == 0.0) return ZVector();
    forward.normalize();
    const ZVector z = -forward;  // a camera looks down its local -z
    ZVector up = upHint;
    // When the hint is parallel to the view its cross product vanishes and gives no sideways axis,
    // so another hint is chosen. For the "top" camera z is (0, 1, 0), the hint becomes (0, 0, -1)
    // and x comes out as (1, 0, 0), which leads to a rotation of -90 degrees about x.
    if ((up ^ z).length() < 1e-9) up = std::fabs(z.y) > 0.5 ? ZVector(0, 0, -1) : ZVector(0, 1, 0);
    ZVector x = up ^ z;
    x.normalize();
    // Already of unit length, since z and x are unit vectors at right angles.
    const ZVector y = z ^ x;
    ZMatrix r;
    // The rows are the camera's axes in the target space, matching the row vector matrices above.
    for (unsigned i = 0; i < 3; ++i) {
        r[0][i] = x[i];
        r[1][i] = y[i];
        r[2][i] = z[i];
    }
    return eulerXYZ(r);
}

ZVector eulerXYZ(const ZMatrix& m) {
    // For R = Rx Ry Rz with row vectors: R[0][2] = -sin(y).
    const double sy = std::clamp(-m[0][2], -1.0, 1.0);
    // The clamp before this matters: rounding can push the entry slightly past 1, and asin would
    // then return NaN.
    const double y = std::asin(sy);
    double x, z;
    // Away from the poles, R[1][2] and R[2][2] are sin(x) and cos(x), both times cos(y). That
    // factor is positive because asin stays within a quarter turn, so atan2 recovers x, and z in
    // the same way from row 0.
    if (std::fabs(sy) < 0.9999999) {
        x = std::atan2(m[1][2], m[2][2]);
        z = std::atan2(m[0][1], m[0][0]);
    } else {
        // Gimbal lock: the free angle is 0.
        z = 0.0;
        // With z fixed at 0, row 1 is (sin(x) sin(y), cos(x), 0), and sin(y) is near 1 or -1, so
        // the division cannot blow up. The "side" camera ends here: y is 90 degrees and x is 0.
        x = std::atan2(m[1][0] / sy, m[1][1]);
    }
    return ZVector(x, y, z);
}

// Makes a transform with a shape under it. `transform` and `shape` are set only on success; on
// failure they keep what the caller put in them.
ZStatus createShape(HostState& host, const std::string& shapeType, const std::string& name,
                    const std::string& base, NodeImpl*& transform, NodeImpl*& shape) {
    NodeType* tt = host.registry.nodeType("transform");
    NodeType* st = host.registry.nodeType(shapeType);
    // Both types are looked up before anything is created, so an unknown shape type leaves no
    // stray transform.
    if (!tt || !st) return ZStatus(ZS::kFailure, "unknown shape type '" + shapeType + "'");
    const std::string tname = host.graph.uniqueName(name.empty() ? base + "1" : name);
    Ref<NodeImpl> t, s;
    ZStatus status = host.graph.create(tt, tname, t);
    if (!status) return status;
    std::string stem = tname;
    std::string digits;
    // Moves trailing digits behind the word Shape: "ball12" gives "ballShape12", and "persp", with
    // no digits, gives "perspShape". uniqueName then has the last word if that name is in use.
    while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) {
        digits.insert(digits.begin(), stem.back());
        stem.pop_back();
    }
    status = host.graph.create(st, host.graph.uniqueName(stem + "Shape" + digits), s);
    if (!status) {
        // Removes the transform made above, so that a failed call does not leave half a pair
        // behind.
        host.graph.destroy(t.get());
        return status;
    }
    setParent(s.get(), t.get());
    transform = t.get();
    shape = s.get();
    return ZS::kSuccess;
}

}  // namespace dag

const MeshGeometry* meshGeometry(NodeImpl* meshShape) {
    Attribute* out = meshShape->findAttribute("outMesh");
    if (!out) return nullptr;
    // Evaluated first, so that geometry arriving through a connection is current before the
    // pointer is taken.
    meshShape->evaluate(out, -1);
    const unsigned char* p = meshShape->valuePtr(out, -1, false);
    auto* data = p ? dynamic_cast<MeshData*>(storedData(p)) : nullptr;
    // Null when there is no outMesh, no stored value or data of another kind. Otherwise this
    // points into the node's own data, not to a copy, so do not keep it across a change of the
    // mesh.
    return data ? &data->geometry : nullptr;
}

ZStatus setMeshGeometry(NodeImpl* meshShape, MeshGeometry geometry) {
    std::string error;
    // Checked before the node is touched: a bad mesh is refused and the old geometry stays.
    if (!geometry.validate(error)) return ZStatus(ZS::kInvalidParameter, "bad mesh: " + error);
    Attribute* in = meshShape->findAttribute("inMesh");
    if (!in) return ZStatus(ZS::kInvalidParameter, "'" + meshShape->name + "' is not a mesh");
    auto* data = new MeshData;
    data->geometry = std::move(geometry);
    storeData(meshShape->valuePtr(in, -1, true), data);
    // Without this notice outMesh would go on giving the earlier geometry.
    propagateChange(meshShape, in, -1);
    return ZS::kSuccess;
}

// --- shading assignments ------------------------------------------------------------

void ShadingAssignments::assign(NodeImpl* shape, NodeImpl* group) {
    // The shape is the key, so it has one group at most, and assigning it again replaces the
    // earlier group.
    m_groups[shape] = Entry{shape, group};
}

NodeImpl* ShadingAssignments::groupOf(NodeImpl* shape) const {
    auto it = m_groups.find(shape);
    // An entry counts only while both nodes are alive. It is not erased otherwise, so the
    // assignment holds again once the removed node is restored.
    if (it == m_groups.end() || !it->second.shape->alive() || !it->second.group->alive())
        return nullptr;
    return it->second.group.get();
}

std::vector<NodeImpl*> ShadingAssignments::members(NodeImpl* group) const {
    std::vector<NodeImpl*> out;
    // Searches every assignment, as entries are kept by shape and not by group. The liveness test
    // is the same as in groupOf, so the two agree.
    for (auto& [shape, e] : m_groups)
        if (e.group.get() == group && e.shape->alive() && e.group->alive()) out.push_back(shape);
    return out;
}

void createDefaultSceneNodes(HostState& host) {
    struct Default {
        const char* name;
        ZVector eye;
        bool ortho;
    };
    const Default cameras[] = {
        {"persp", {28, 21, 28}, false},
        {"top", {0, 100, 0}, true},
        {"front", {0, 0, 100}, true},
        {"side", {100, 0, 0}, true},
    };
    for (const Default& c : cameras) {
        // Goes by name alone, so any node already called "persp", camera or not, keeps its place
        // and no camera is made.
        if (host.graph.find(c.name)) continue;
        NodeImpl* t = nullptr;
        NodeImpl* s = nullptr;
        if (!dag::createShape(host, "camera", c.name, "camera", t, s)) continue;
        // For "persp", at (28, 21, 28) and looking at the origin, this gives about -27.9 degrees
        // about x, 45 about y and 0 about z, stored in radians.
        dag::setTransform(t, c.eye, dag::lookAtRotation(c.eye, ZVector(), ZVector(0, 1, 0)));
        if (c.ortho) {
            Attribute* o = s->findAttribute("orthographic");
            writeNumber(s->valuePtr(o, -1, true), ZFnNumericData::kBoolean, 1);
        }
    }
    if (!host.graph.find("defaultLightList1")) {
        Ref<NodeImpl> list;
        host.graph.create(host.registry.nodeType("lightList"), "defaultLightList1", list);
    }
}

}  // namespace zinnor
