// The host's commands that build scenes for rendering: primitives, cameras,
// lights and shading groups.
#include "HostState.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/SceneUndo.h"
#include "command/Words.h"
#include "dag/Dag.h"
#include "dag/Shapes.h"
#include "geometry/Mesh.h"

#include <Foundation/ZEulerRotation.h>

#include <cmath>
#include <memory>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// Accepts either a shape or the transform above it. A shape is returned if it has the wanted
// function set; for a transform, the first matching direct child is taken. Child transforms are
// passed over and not searched, so a group of objects yields null, as does a null node.
NodeImpl* findShapeOfType(NodeImpl* n, ZFn::Type kind) {
    if (!n) return nullptr;
    if (n->type->apiType != ZFn::kTransform) return n->hasFn(kind) ? n : nullptr;
    for (NodeImpl* c : dag::childrenOf(n))
        if (c->type->apiType != ZFn::kTransform && c->hasFn(kind)) return c;
    return nullptr;
}

// Writes one number in the attribute's own storage type and then announces the change. A node
// without the attribute is left as it is, with no error to the caller.
void setNumber(NodeImpl* n, const char* attribute, double value) {
    Attribute* a = n->findAttribute(attribute);
    if (!a) return;
    // Unit attributes are written as doubles instead of going by numericType; the others use the
    // numeric type they declare. A wrong type here would write the wrong number of bytes into the
    // node's data.
    writeNumber(n->valuePtr(a, -1, true),
                a->kind == AttrKind::Unit ? ZFnNumericData::kDouble : a->numericType, value);
    propagateChange(n, a, -1);
}

// Writes a compound of exactly three leaves, such as a colour. With a different leaf count it does
// nothing, which keeps the loop inside both `v` and the leaves.
void setTriple(NodeImpl* n, const char* attribute, double x, double y, double z) {
    Attribute* a = n->findAttribute(attribute);
    if (!a || a->leaves.size() != 3) return;
    unsigned char* p = n->valuePtr(a, -1, true);
    const double v[3] = {x, y, z};
    // Each leaf has its own offset and numeric type within the compound's data, so the three are
    // not assumed to be packed doubles.
    for (size_t i = 0; i < 3; ++i)
        writeNumber(p + a->leaves[i].offset, a->leaves[i].attribute->numericType, v[i]);
    // One notice for the whole compound, sent after the third leaf, so that dependents do not
    // react to a half-written value.
    propagateChange(n, a, -1);
}

// --- primitives ---------------------------------------------------------------

int segments(Words& w, const char* flag, int fallback, int most = 4096) {
    // The range test is written as a negation so that NaN fails it too. An earlier problem is
    // kept, so the user sees the first mistake. The caller must look at w.problem before using the
    // result, since a number is returned even after a refusal.
    const double v = w.number(flag, fallback);
    if (!(v >= 1 && v <= most) && w.problem.empty())
        w.problem = "flag '" + std::string(flag) + "' needs a whole number from 1 to " +
                    std::to_string(most);
    return static_cast<int>(v);
}

// Like segments, records a problem and still returns the value, so the caller has to test
// w.problem. Zero, negative numbers, NaN and infinity are refused.
double positive(Words& w, const char* flag, double fallback) {
    const double v = w.number(flag, fallback);
    if (!(v > 0 && std::isfinite(v)) && w.problem.empty())
        w.problem = "flag '" + std::string(flag) + "' needs a positive size";
    return v;
}

// Makes a polygon shape under a transform, with `kind` choosing the mesh: "sphere", "plane", and a
// cube for other strings. The three share one flag table. The mesh is computed before a node is
// created, so bad flags leave the scene unchanged.
CommandOutcome primitive(HostState& h, const std::vector<Word>& words, const std::string& kind) {
    Words w(words, {{"-n", "-name", 1},
                    {"-r", "-radius", 1},
                    {"-w", "-width", 1},
                    {"-h", "-height", 1},
                    {"-d", "-depth", 1},
                    {"-sx", "-subdivisionsX", 1},
                    {"-sy", "-subdivisionsY", 1},
                    {"-sz", "-subdivisionsZ", 1}});
    MeshGeometry g;
    if (kind == "sphere") {
        const double r = positive(w, "-r", 1.0);
        const int sx = segments(w, "-sx", 20), sy = segments(w, "-sy", 20);
        // The mesh makers run only with checked sizes and counts; after a refusal `g` stays empty
        // and the error is returned below.
        if (w.problem.empty()) g = makeSphere(r, sx, sy);
    } else if (kind == "plane") {
        const double width = positive(w, "-w", 1.0), height = positive(w, "-h", 1.0);
        const int sx = segments(w, "-sx", 10), sy = segments(w, "-sy", 10);
        if (w.problem.empty()) g = makePlane(width, height, sx, sy);
    } else {
        const double width = positive(w, "-w", 1.0), height = positive(w, "-h", 1.0),
                     depth = positive(w, "-d", 1.0);
        // The cube takes a single count, with a lower ceiling than the 4096 that segments allows
        // by default.
        const int sx = segments(w, "-sx", 1, 1024);
        if (w.problem.empty()) g = makeCube(width, height, depth, sx);
    }
    if (!w.problem.empty()) return error(w.problem);
    if (!w.positional.empty())
        return error("unexpected argument '" + w.positional[0].asString() + "'");
    const Value* name = w.value("-n");
    NodeImpl* t = nullptr;
    NodeImpl* s = nullptr;
    // Fills in `t` with the transform and `s` with the shape; neither may be used until the status
    // has been checked.
    ZStatus status =
        dag::createShape(h.registry, h.graph, "mesh", name ? name->asString() : "", kind, t, s);
    if (!status) return error(status.errorString().str());
    status = setMeshGeometry(s, std::move(g));
    if (!status) return error(status.errorString().str());
    // Queued after the mesh is in place, so the undo item is made for a finished shape. The result
    // gives the transform's name first, then the shape's.
    queueCreation(h, "poly" + kind, {t, s});
    return ok(Value::fromStringArray({t->name, s->name}));
}

// --- cameras and lights ----------------------------------------------------------

CommandOutcome camera(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-n", "-name", 1},
                    {"-fl", "-focalLength", 1},
                    {"-o", "-orthographic", 0},
                    {"-ow", "-orthographicWidth", 1}});
    // Both sizes are validated even when the camera is not orthographic, so a bad -ow is refused
    // without -o as well.
    const double fl = positive(w, "-fl", 35.0);
    const double ow = positive(w, "-ow", 30.0);
    if (!w.problem.empty()) return error(w.problem);
    if (!w.positional.empty()) return usageError();
    const Value* name = w.value("-n");
    NodeImpl* t = nullptr;
    NodeImpl* s = nullptr;
    ZStatus status = dag::createShape(h.registry, h.graph, "camera", name ? name->asString() : "",
                                      "camera", t, s);
    if (!status) return error(status.errorString().str());
    // Both sizes are stored whichever projection is chosen, so a later switch of "orthographic"
    // finds a width already set. Without -o that attribute is not written and keeps the value the
    // node was created with.
    setNumber(s, "focalLength", fl);
    setNumber(s, "orthographicWidth", ow);
    if (w.has("-o")) setNumber(s, "orthographic", 1);
    queueCreation(h, "camera", {t, s});
    return ok(Value::fromStringArray({t->name, s->name}));
}

// Shared by the light commands: `type` names the node type to create and also labels the undo
// item. Flags are checked before creation, so a refused command adds nothing to the scene.
CommandOutcome light(HostState& h, const std::vector<Word>& words, const std::string& type) {
    Words w(words, {{"-n", "-name", 1},
                    {"-i", "-intensity", 1},
                    {"-rgb", nullptr, 3},
                    {"-shadows", nullptr, 1}});
    // Read without a range check, unlike the camera's sizes, so zero and negative intensities are
    // accepted.
    const double intensity = w.number("-i", 1.0);
    std::vector<double> rgb;
    w.numbers("-rgb", rgb);
    const double shadows = w.number("-shadows", 0);
    if (!w.problem.empty()) return error(w.problem);
    if (!w.positional.empty()) return usageError();
    const Value* name = w.value("-n");
    NodeImpl* t = nullptr;
    NodeImpl* s = nullptr;
    ZStatus status =
        dag::createShape(h.registry, h.graph, type, name ? name->asString() : "", type, t, s);
    if (!status) return error(status.errorString().str());
    setNumber(s, "intensity", intensity);
    // Without -rgb the vector does not hold three numbers, and the colour stays as the new node
    // has it.
    if (rgb.size() == 3) setTriple(s, "color", rgb[0], rgb[1], rgb[2]);
    // Written only when the flag was given, so that leaving it out is not the same as -shadows 0.
    // Non-zero numbers become 1: -shadows 2 turns shadows on just as -shadows 1 does.
    if (w.has("-shadows")) setNumber(s, "useRayTraceShadows", shadows != 0 ? 1 : 0);
    queueCreation(h, type, {t, s});
    return ok(Value::fromStringArray({t->name, s->name}));
}

// Places a node's transform at the eye and turns it towards a point. The word may name the
// transform or a shape below it. Everything is checked before setTransform, so a refused call
// leaves the transform where it was.
CommandOutcome viewPlace(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-eye", nullptr, 3}, {"-la", "-lookAt", 3}, {"-up", nullptr, 3}});
    std::vector<double> eyeGiven, at, up;
    w.numbers("-eye", eyeGiven);
    w.numbers("-la", at);
    w.numbers("-up", up);
    if (!w.problem.empty()) return error(w.problem);
    if (w.positional.size() != 1) return usageError();
    NodeImpl* n = h.graph.find(w.positional[0].asString());
    if (!n) return error("no node named '" + w.positional[0].asString() + "'");
    NodeImpl* t = dag::transformOf(n);
    if (!t || !dag::isTransform(t)) return error("'" + n->name + "' has no transform");
    // Takes a flag's three numbers, or the fallback when the flag was not given.
    auto vec = [](const std::vector<double>& v, ZVector fallback) {
        return v.size() == 3 ? ZVector(v[0], v[1], v[2]) : fallback;
    };
    // Without -eye the node turns where it stands, using the transform's own translate values. The
    // fallback is evaluated even when -eye is given, so it relies on the isTransform check above
    // for the translate attributes to exist.
    const ZVector eye =
        vec(eyeGiven, ZVector(readNumber(t->valuePtr(t->findAttribute("translateX"), -1, false),
                                         ZFnNumericData::kDouble),
                              readNumber(t->valuePtr(t->findAttribute("translateY"), -1, false),
                                         ZFnNumericData::kDouble),
                              readNumber(t->valuePtr(t->findAttribute("translateZ"), -1, false),
                                         ZFnNumericData::kDouble)));
    // There is no sensible default for the target, so -lookAt is required. Past this line `at` has
    // three numbers and the fallback in the next call is not used.
    if (at.size() != 3) return error("viewPlace needs -lookAt X Y Z");
    const ZVector target = vec(at, ZVector());
    // A zero-length view direction has no rotation. For example, eye and target both at 0 0 5 give
    // a difference of length 0.
    if ((target - eye).length() == 0.0)
        return error("the eye and the point looked at are the same");
    const ZVector rot = ZEulerRotation::lookAt(eye, target, vec(up, ZVector(0, 1, 0))).asVector();
    // Very large or non-finite input can pass the distance test, so the results are tested as
    // well, before they reach the node.
    if (!(std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z) &&
          std::isfinite(rot.x) && std::isfinite(rot.y) && std::isfinite(rot.z)))
        return error("the camera cannot look from there (its rotation would not be finite)");
    dag::setTransform(t, eye, rot);
    return ok();
}

// --- shading groups --------------------------------------------------------------

CommandOutcome sets(HostState& h, const std::vector<Word>& words) {
    // Three commands in one, tried in this order: -forceElement assigns objects to a group, -query
    // lists a group's members, and with neither a new group is created. If both flags are given,
    // the assignment wins.
    Words w(words, {{"-r", "-renderable", 1},
                    {"-em", "-empty", 0},
                    {"-n", "-name", 1},
                    {"-e", "-edit", 0},
                    {"-fe", "-forceElement", 1},
                    {"-q", "-query", 0}});
    if (!w.problem.empty()) return error(w.problem);
    if (w.has("-fe")) {
        // The flag's value is the group and the positional words are the objects. value() can be
        // dereferenced because has() has just confirmed the flag.
        const std::string sgName = w.value("-fe")->asString();
        NodeImpl* sg = h.graph.find(sgName);
        if (!sg || sg->type->apiType != ZFn::kShadingEngine)
            return error("'" + sgName + "' is not a shading group");
        std::vector<std::string> objects = textsOf(w.positional);
        if (objects.empty()) return error("nothing to assign to '" + sgName + "'");
        // Names are all resolved before the first assignment, so one bad name among several leaves
        // every shape as it was.
        std::vector<NodeImpl*> shapes;
        for (const std::string& o : objects) {
            NodeImpl* n = h.graph.find(o);
            if (!n) return error("no node named '" + o + "'");
            // A mesh is preferred: a transform holding both a mesh and a NURBS surface gets its
            // mesh shaded.
            NodeImpl* shape = findShapeOfType(n, ZFn::kMesh);
            if (!shape) shape = findShapeOfType(n, ZFn::kNurbsSurface);
            if (!shape) return error("'" + o + "' has no mesh or surface to shade");
            shapes.push_back(shape);
        }
        // Undo puts back what each shape was assigned to before (or nothing).
        std::vector<std::pair<Ref<NodeImpl>, Ref<NodeImpl>>> before;
        // Recorded in a separate pass before anything is assigned. If an object is named twice,
        // say by transform and by shape, both entries then hold its original group; in a single
        // loop the second would record the new one. The undo item outlives this call, so it keeps
        // Refs instead of the raw pointers.
        before.reserve(shapes.size());
        for (NodeImpl* s : shapes) before.emplace_back(s, h.shading.assignment(s));
        for (NodeImpl* s : shapes) h.shading.assign(s, sg);
        // While undo is suspended the assignment above still takes effect; it just leaves no item
        // behind.
        if (!h.undo.suspended()) {
            Ref<NodeImpl> group(sg);
            HostState* host = &h;
            h.undo.push(std::make_unique<FunctionUndoItem>(
                Dispatcher::commandText("sets", words),
                [host, before]() {
                    // Steps back in the reverse of the order they were made. An empty second Ref
                    // means the shape had no group, so it is unassigned instead of being given a
                    // null one.
                    for (auto it = before.rbegin(); it != before.rend(); ++it) {
                        if (it->second)
                            host->shading.assign(it->first.get(), it->second.get());
                        else
                            host->shading.unassign(it->first.get());
                    }
                    return ZStatus(ZS::kSuccess);
                },
                [host, before, group]() {
                    // Redo works on the recorded nodes, not on their names, so it does not depend
                    // on the names still being the same.
                    for (const auto& b : before) host->shading.assign(b.first.get(), group.get());
                    return ZStatus(ZS::kSuccess);
                }));
        }
        return ok(Value::fromString(sgName));
    }
    // Here the group is the positional word, since -q takes no value, and exactly one is expected.
    if (w.has("-q")) {
        if (w.positional.size() != 1) return usageError();
        NodeImpl* sg = h.graph.find(w.positional[0].asString());
        if (!sg) return error("no node named '" + w.positional[0].asString() + "'");
        std::vector<std::string> names;
        for (NodeImpl* m : h.shading.members(sg)) names.push_back(m->name);
        return ok(Value::fromStringArray(names));
    }
    // What is left is creation, which takes its name from -n and accepts no positional words.
    if (!w.positional.empty()) return usageError();
    const Value* name = w.value("-n");
    Ref<NodeImpl> sg;
    ZStatus s = h.graph.create(h.registry.nodeType("shadingEngine"),
                               name ? name->asString() : "shadingGroup1", sg);
    if (!s) return error(s.errorString().str());
    queueCreation(h, "sets", {sg.get()});
    // Returns the name the node actually has, which a script should use in place of the one it
    // asked for.
    return ok(Value::fromString(sg->name));
}

}  // namespace

// Binds the command names to the functions above. The string passed to primitive must match the
// kinds it tests for, since an unknown one would make a cube. The lambdas refer to `h`, which must
// outlive them.
void registerSceneCommands(HostState& h) {
    Dispatcher& d = h.dispatcher;
    d.addBuiltin(
        "polySphere", [&h](auto& w) { return primitive(h, w, "sphere"); },
        "polySphere [-n NAME] [-r RADIUS] [-sx SEGMENTS] [-sy SEGMENTS]");
    d.addBuiltin(
        "polyPlane", [&h](auto& w) { return primitive(h, w, "plane"); },
        "polyPlane [-n NAME] [-w WIDTH] [-h HEIGHT] [-sx SEGMENTS] [-sy SEGMENTS]");
    d.addBuiltin(
        "polyCube", [&h](auto& w) { return primitive(h, w, "cube"); },
        "polyCube [-n NAME] [-w WIDTH] [-h HEIGHT] [-d DEPTH] [-sx SEGMENTS]");
    d.addBuiltin(
        "camera", [&h](auto& w) { return camera(h, w); },
        "camera [-n NAME] [-fl FOCALLENGTH] [-o] [-ow ORTHOWIDTH]");
    const char* const lightUsage = " [-n NAME] [-i INTENSITY] [-rgb R G B] [-shadows 0|1]";
    for (const char* type : {"directionalLight", "pointLight", "ambientLight"}) {
        // Copied into the lambda by value because it ends with this pass of the loop, while the
        // command is called much later; a reference would dangle.
        const std::string t = type;
        d.addBuiltin(
            t, [&h, t](auto& w) { return light(h, w, t); }, t + lightUsage);
    }
    d.addBuiltin(
        "viewPlace", [&h](auto& w) { return viewPlace(h, w); },
        "viewPlace CAMERA -eye X Y Z -lookAt X Y Z [-up X Y Z]");
    d.addBuiltin(
        "sets", [&h](auto& w) { return sets(h, w); },
        "sets -renderable true -empty [-n NAME] | sets -e -forceElement GROUP OBJECT... | "
        "sets -q GROUP");
}

}  // namespace zinnor
