// ZFnAnimCurve over the host's animation curve nodes.
#include "HostState.h"
#include "anim/AnimCurve.h"
#include "anim/Time.h"
#include "api/AnimSupport.h"
#include "api/Support.h"
#include "base/Diagnostics.h"

#include <OpenZinnor/ZFnAnimCurve.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

ZStatus notACurve() {
    return ZStatus(ZS::kInvalidParameter, "not an animation curve");
}

// Gives null both for objects that are not nodes and for nodes of other types. The methods below
// call this each time instead of keeping the node pointer.
NodeImpl* curveOf(const ZObject& o) {
    NodeImpl* n = nodeFromObject(o);
    return anim::isAnimCurve(n) ? n : nullptr;
}

ZStatus noKey(unsigned index) {
    return ZStatus(ZS::kInvalidParameter, "no key " + std::to_string(index));
}

}  // namespace

ZFnAnimCurve::ZFnAnimCurve() = default;
ZFnAnimCurve::ZFnAnimCurve(const ZObject& animCurve, ZStatus* status) {
    setStatus(status, setObject(animCurve));
}
ZFnAnimCurve::~ZFnAnimCurve() = default;

// A failed call drops the curve held before, so later calls report an error and do not act on the
// old one.
ZStatus ZFnAnimCurve::setObject(const ZObject& animCurve) {
    m_object = curveOf(animCurve) ? animCurve : ZObject();
    return m_object.isNull() ? notACurve() : ZStatus(ZS::kSuccess);
}

ZObject ZFnAnimCurve::create(const ZObject& node, const ZObject& attribute, ZDGModifier* modifier,
                             ZStatus* status) {
    // The old curve is let go first, so a failed create leaves the function set empty.
    m_object = ZObject();
    HostState& h = hostState();
    PlugRef driven;
    ZStatus s = modifier ? ZStatus(ZS::kInvalidParameter, "graph modifiers are not supported")
                         : drivablePlug(node, attribute, driven);
    Ref<NodeImpl> curve;
    // The curve is named after what it drives: node "ball" with attribute "translateX" asks for
    // "ball_translateX". Each step runs only if the one before it succeeded.
    if (s)
        s = makeTimeDrivenNode(h, "animCurve", driven.node->name + "_" + driven.attr->longName,
                               "input", curve);
    if (s) {
        s = h.graph.connect(PlugRef{curve.get(), curve->findAttribute("output"), -1}, driven);
        // A curve that could not be connected is removed again, so a failed call leaves no stray
        // node in the graph.
        if (!s) h.graph.destroy(curve.get());
    }
    setStatus(status, s);
    if (!s) return ZObject();
    m_object = handleOf(curve.get());
    return m_object;
}

ZStatus ZFnAnimCurve::addKeyframe(const ZTime& time, double value, ZAnimCurveChange* change) {
    NodeImpl* n = curveOf(m_object);
    if (!n) return notACurve();
    if (change) return ZStatus(ZS::kInvalidParameter, "key change records are not supported");
    // Checked before the conversion below, which needs a rate other than zero.
    if (ZTime::unitsPerSecond(time.unit()) == 0.0)
        return ZStatus(ZS::kInvalidParameter, "the time has no valid unit");
    // The injected failure comes after the argument checks, so bad arguments still report their
    // own error.
    if (faults().shouldFail("addKeyframe"))
        return ZStatus(ZS::kFailure, Faults::message("addKeyframe"));
    // Keys are stored in kFilm units; time() and evaluate() rely on the same unit.
    return anim::addKey(n, time.as(ZTime::kFilm), value);
}

// Zero is also the answer for a curve without keys, so only the status shows that no curve is set.
unsigned ZFnAnimCurve::numKeys(ZStatus* status) const {
    NodeImpl* n = curveOf(m_object);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : notACurve());
    return n ? static_cast<unsigned>(anim::keysOf(n)->size()) : 0;
}

ZTime ZFnAnimCurve::time(unsigned index, ZStatus* status) const {
    NodeImpl* n = curveOf(m_object);
    // The node is tested first because keysOf needs a curve. Valid indices run from 0 to size - 1:
    // with three keys, index 3 gives "no key 3".
    ZStatus s = !n ? notACurve() : index >= anim::keysOf(n)->size() ? noKey(index) : ZS::kSuccess;
    setStatus(status, s);
    return s ? ZTime((*anim::keysOf(n))[index].time, ZTime::kFilm) : ZTime();
}

double ZFnAnimCurve::value(unsigned index, ZStatus* status) const {
    NodeImpl* n = curveOf(m_object);
    ZStatus s = !n ? notACurve() : index >= anim::keysOf(n)->size() ? noKey(index) : ZS::kSuccess;
    setStatus(status, s);
    // A key may really have the value 0.0, so the status is what tells it from a failure.
    return s ? (*anim::keysOf(n))[index].value : 0.0;
}

// The time is converted to the unit of the stored keys before it is compared with them. On failure
// the caller's value is left as it was.
ZStatus ZFnAnimCurve::evaluate(const ZTime& time, double& value) const {
    NodeImpl* n = curveOf(m_object);
    if (!n) return notACurve();
    value = anim::evaluateKeys(*anim::keysOf(n), time.as(ZTime::kFilm));
    return ZS::kSuccess;
}
