// ZFnLight over a light shape's attributes and its path.
#include "api/DagSupport.h"
#include "api/Support.h"

#include <OpenZinnor/ZFnLight.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Reads and writes a light's colours, intensity and ray trace shadow flag as named attributes of
// the node behind m_node, and works out its direction from the bound path. The constructors bind
// the function set by narrowing a path to a light and handing it to setObject(). Each accessor
// then looks the node up again from m_node and reports noNode() when that gives null, so no node
// pointer is kept between calls.
ZStatus notLight() {
    return ZStatus(ZS::kInvalidParameter, "not a light");
}

// The fallback is handed to tripleValue(), while a null node skips it and gives a default ZColor
// with a failing status.
ZColor colorOf(const ZObject& node, const char* attribute, const ZVector& fallback,
               ZStatus* status) {
    NodeImpl* n = nodeFromObject(node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    if (!n) return ZColor();
    const ZVector c = dag::tripleValue(n, attribute, fallback);
    return ZColor(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z));
}

ZStatus setColorOf(const ZObject& node, const char* attribute, const ZColor& c) {
    NodeImpl* n = nodeFromObject(node);
    if (!n) return noNode();
    // Only r, g and b are stored.
    dag::setTripleValue(n, attribute, ZVector(c.r, c.g, c.b));
    return ZS::kSuccess;
}

}  // namespace

ZFnLight::ZFnLight() = default;

ZFnLight::ZFnLight(const ZObject& light, ZStatus* status) {
    NodeImpl* n = nodeFromObject(light);
    // An object names no particular path, so the one from firstPathOf() is bound, and world-space
    // answers follow that path.
    ZDagPath path = dag::isDag(n) ? firstPathOf(n) : ZDagPath();
    setStatus(status, attachToKind(path, ZFn::kLight) ? setObject(path) : notLight());
}

ZFnLight::ZFnLight(const ZDagPath& given, ZStatus* status) {
    // attachToKind() works on a local copy because the given path is const; it runs before
    // setObject(), which gets the path as attachToKind() left it.
    ZDagPath path = given;
    setStatus(status, attachToKind(path, ZFn::kLight) ? setObject(path) : notLight());
}

ZFnLight::~ZFnLight() = default;

ZColor ZFnLight::color(ZStatus* status) const {
    return colorOf(m_node, "color", ZVector(1, 1, 1), status);
}
ZStatus ZFnLight::setColor(const ZColor& color) {
    return setColorOf(m_node, "color", color);
}
ZColor ZFnLight::shadowColor(ZStatus* status) const {
    return colorOf(m_node, "shadowColor", ZVector(0, 0, 0), status);
}
ZStatus ZFnLight::setShadowColor(const ZColor& color) {
    return setColorOf(m_node, "shadowColor", color);
}

float ZFnLight::intensity(ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    // 1.0 is the fallback for a node that exists; 0.0 comes back only when there is no node, and
    // only the status tells that from a light set to 0.
    return n ? static_cast<float>(dag::numberValue(n, "intensity", 1.0)) : 0.0f;
}
ZStatus ZFnLight::setIntensity(float intensity) {
    NodeImpl* n = nodeFromObject(m_node);
    if (!n) return noNode();
    dag::setNumberValue(n, "intensity", intensity);
    return ZS::kSuccess;
}

bool ZFnLight::useRayTraceShadows(ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    return n && dag::numberValue(n, "useRayTraceShadows", 0) != 0.0;
}
ZStatus ZFnLight::setUseRayTraceShadows(bool on) {
    NodeImpl* n = nodeFromObject(m_node);
    if (!n) return noNode();
    dag::setNumberValue(n, "useRayTraceShadows", on ? 1 : 0);
    return ZS::kSuccess;
}

ZVector ZFnLight::lightDirection(ZSpace::Space space, ZStatus* status) const {
    if (!nodeFromObject(m_node)) {
        setStatus(status, noNode());
        return ZVector();
    }
    if (!isSpace(space)) {
        setStatus(status, badSpace(space));
        return ZVector();
    }
    setStatus(status, ZS::kSuccess);
    const ZVector local(0, 0, -1);
    // A light shines down its local -Z axis. Nothing normalises the product, so a path that scales
    // z by 2 gives (0, 0, -2). Every accepted space other than kWorld gets the local vector.
    return space == ZSpace::kWorld ? local * m_path.inclusiveMatrix() : local;
}
