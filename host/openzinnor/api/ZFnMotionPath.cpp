// ZFnMotionPath over the host's motion path nodes.
#include "HostState.h"
#include "anim/AnimCurve.h"
#include "api/AnimSupport.h"
#include "api/DagSupport.h"
#include "api/Support.h"

#include <OpenZinnor/ZFnMotionPath.h>

#include <algorithm>
#include <cstring>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Makes an object follow a NURBS curve over a time range and reads that range back. create() does
// its checks first, then makes a motionPath node driven by time, feeds it the curve's world-space
// output and connects its three coordinates to the translate channels of the object's nearest
// transform. Times are held on the node as doubles in kFilm units, which setTime() writes and
// timeOf() reads.
ZStatus notAPath() {
    return ZStatus(ZS::kInvalidParameter, "not a motion path");
}

NodeImpl* motionPathOf(const ZObject& o) {
    NodeImpl* n = nodeFromObject(o);
    return n && n->type->id == hostTypes::kMotionPath ? n : nullptr;
}

void setTime(NodeImpl* n, const char* attribute, double frames) {
    Attribute* a = n->findAttribute(attribute);
    unsigned char* p = a ? n->valuePtr(a, -1, true) : nullptr;
    if (!p) return;
    // Values are reached as raw bytes, so memcpy moves the double without assuming anything about
    // alignment. The change is propagated only after the new value is in place.
    std::memcpy(p, &frames, sizeof frames);
    propagateChange(n, a, -1);
}

double timeOf(NodeImpl* n, const char* attribute) {
    Attribute* a = n->findAttribute(attribute);
    const unsigned char* p = a ? n->valuePtr(a, -1, false) : nullptr;
    // Stays 0 when the attribute or its storage is absent.
    double v = 0;
    if (p) std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

ZFnMotionPath::ZFnMotionPath() = default;
ZFnMotionPath::ZFnMotionPath(const ZObject& motionPath, ZStatus* status) {
    setStatus(status, setObject(motionPath));
}
ZFnMotionPath::~ZFnMotionPath() = default;

ZStatus ZFnMotionPath::setObject(const ZObject& motionPath) {
    // An object of another type unbinds the set, and the null test below turns that into the
    // error.
    m_object = motionPathOf(motionPath) ? motionPath : ZObject();
    return m_object.isNull() ? notAPath() : ZStatus(ZS::kSuccess);
}

ZObject ZFnMotionPath::create(const ZDagPath& pathCurve, const ZDagPath& objectToAnimate,
                              const ZTime& start, const ZTime& end, ZDGModifier* modifier,
                              ZStatus* status) {
    m_object = ZObject();
    // Sets the status and yields a null object in one step; m_object is already cleared, so every
    // early return leaves the set unbound.
    auto fail = [&](const ZStatus& s) {
        setStatus(status, s);
        return ZObject();
    };
    auto bad = [&](const std::string& why) { return fail(ZStatus(ZS::kInvalidParameter, why)); };
    if (modifier) return bad("graph modifiers are not supported");
    for (const ZDagPath* p : {&pathCurve, &objectToAnimate}) {
        // An empty path is refused before its route is examined.
        if (!endOf(*p)) return fail(emptyPath());
        if (!dag::isLive(routeOf(*p))) return bad("the path's nodes are no longer in the scene");
    }
    // Copied because attachToKind() may change the path it is given, and pathCurve is const.
    ZDagPath curvePath = pathCurve;
    if (!attachToKind(curvePath, ZFn::kNurbsCurve))
        return bad("the path curve is not a NURBS curve");
    const dag::Path curveRoute = routeOf(curvePath);
    const dag::Path objectRoute = routeOf(objectToAnimate);
    NodeImpl* transform = nullptr;
    // Walks from the end of the path towards the root and stops at the first transform, so for
    // group, ball, ballShape it picks ball.
    for (auto it = objectRoute.rbegin(); it != objectRoute.rend() && !transform; ++it)
        if (dag::isTransform(*it)) transform = *it;
    if (!transform) return bad("the object to animate has no transform");
    // If the transform sat above the curve, moving it would move the curve it follows, and its
    // position would depend on itself.
    if (std::find(curveRoute.begin(), curveRoute.end(), transform) != curveRoute.end())
        return bad("'" + transform->name + "' cannot follow a curve below it");
    // Both times are converted to one unit, so a start and an end given in different units compare
    // correctly.
    const double from = start.as(ZTime::kFilm), to = end.as(ZTime::kFilm);
    // Written as a negated test so that NaN is refused along with equal and reversed times.
    if (!(to > from) || ZTime::unitsPerSecond(start.unit()) == 0.0 ||
        ZTime::unitsPerSecond(end.unit()) == 0.0)
        return bad("the end time must come after the start time");
    PlugRef driven[3];
    const char* const translate[3] = {"translateX", "translateY", "translateZ"};
    // All three channels are checked before any node exists, so one that cannot be driven ends the
    // call with the graph unchanged.
    for (int i = 0; i < 3; ++i) {
        ZStatus s = drivablePlug(transform, translate[i], driven[i]);
        if (!s) return fail(s);
    }

    HostState& h = hostState();
    Ref<NodeImpl> node;
    ZStatus s = makeTimeDrivenNode(h, "motionPath", "motionPath1", "time", node);
    if (!s) return fail(s);
    setTime(node.get(), "startTime", from);
    setTime(node.get(), "endTime", to);
    NodeImpl* shape = curveRoute.back();
    Attribute* world = shape->findAttribute("worldSpace");
    // A curve without the output becomes a failed status instead of an early return, so it goes
    // through the same cleanup as a failed connection.
    s = world ? h.graph.connect(PlugRef{shape, world, 0},
                                PlugRef{node.get(), node->findAttribute("geometryPath"), -1})
              : ZStatus(ZS::kFailure, "'" + shape->name + "' has no world-space output");
    const char* const coordinate[3] = {"xCoordinate", "yCoordinate", "zCoordinate"};
    // The test of s skips the coordinates when the curve connection failed and stops at the first
    // coordinate that fails.
    for (int i = 0; i < 3 && s; ++i)
        s = h.graph.connect(PlugRef{node.get(), node->findAttribute(coordinate[i]), -1}, driven[i]);
    if (!s) {
        // The node is already in the graph at this point, so it has to be destroyed or a partly
        // connected one would stay behind.
        h.graph.destroy(node.get());
        return fail(s);
    }
    m_object = handleOf(node.get());
    setStatus(status, ZS::kSuccess);
    return m_object;
}

ZTime ZFnMotionPath::startTime(ZStatus* status) const {
    NodeImpl* n = motionPathOf(m_object);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : notAPath());
    // The result is in kFilm units whatever unit create() was given, and it is 0 with a failing
    // status when no motion path is bound.
    return ZTime(n ? timeOf(n, "startTime") : 0.0, ZTime::kFilm);
}

ZTime ZFnMotionPath::endTime(ZStatus* status) const {
    NodeImpl* n = motionPathOf(m_object);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : notAPath());
    return ZTime(n ? timeOf(n, "endTime") : 0.0, ZTime::kFilm);
}
