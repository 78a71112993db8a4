// ZFnCamera over a camera shape's attributes and its path.
#include "api/DagSupport.h"
#include "api/Support.h"

#include <OpenZinnor/ZFnCamera.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Presents a camera shape through its film, lens, ortho and clipping settings, and through the
// position and axes of its view. Construction lets attachToKind settle the path and hands it to
// setObject; a refusal is reported as notCamera. After that, each query starts from m_node:
// settings pass through number and setNumber to attributes looked up by name, while the eye point
// and directions are constants that inSpace carries into the wanted space along m_path.
ZStatus notCamera() {
    return ZStatus(ZS::kInvalidParameter, "not a camera");
}

/// The camera's own point or direction, in `space` for the function set's path.
template <class T>
T inSpace(const T& local, const ZObject& node, const ZDagPath& path, ZSpace::Space space,
          ZStatus* status) {
    // The node is checked before the space, so an unattached function set reports noNode even when
    // the space is bad too.
    if (!nodeFromObject(node)) {
        setStatus(status, noNode());
        return T();
    }
    if (!isSpace(space)) {
        setStatus(status, badSpace(space));
        return T();
    }
    setStatus(status, ZS::kSuccess);
    // Only kWorld uses the path, so for an instanced camera the answer depends on the path it was
    // attached by. Every other accepted space returns the local constant unchanged.
    return space == ZSpace::kWorld ? local * path.inclusiveMatrix() : local;
}

double number(const ZObject& node, const char* attribute, double fallback, ZStatus* status) {
    NodeImpl* n = nodeFromObject(node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    // The fallback goes to numberValue only when there is a node; without one the result is 0.0,
    // so a caller must read the status to tell the two apart.
    return n ? dag::numberValue(n, attribute, fallback) : 0.0;
}

ZStatus setNumber(const ZObject& node, const char* attribute, double value) {
    NodeImpl* n = nodeFromObject(node);
    if (!n) return noNode();
    dag::setNumberValue(n, attribute, value);
    return ZS::kSuccess;
}

}  // namespace

ZFnCamera::ZFnCamera() = default;

ZFnCamera::ZFnCamera(const ZObject& camera, ZStatus* status) {
    NodeImpl* n = nodeFromObject(camera);
    // An object carries no path, so an instanced camera is taken by its first one.
    ZDagPath path = dag::isDag(n) ? firstPathOf(n) : ZDagPath();
    setStatus(status, attachToKind(path, ZFn::kCamera) ? setObject(path) : notCamera());
}

ZFnCamera::ZFnCamera(const ZDagPath& given, ZStatus* status) {
    // A local copy is needed because the argument is const, and setObject must receive the path as
    // attachToKind left it.
    ZDagPath path = given;
    setStatus(status, attachToKind(path, ZFn::kCamera) ? setObject(path) : notCamera());
}

ZFnCamera::~ZFnCamera() = default;

ZPoint ZFnCamera::eyePoint(ZSpace::Space space, ZStatus* status) const {
    return inSpace(ZPoint(0, 0, 0), m_node, m_path, space, status);
}

ZVector ZFnCamera::viewDirection(ZSpace::Space space, ZStatus* status) const {
    // The camera looks down its negative z axis, with y up and x to the right.
    return inSpace(ZVector(0, 0, -1), m_node, m_path, space, status);
}

ZVector ZFnCamera::upDirection(ZSpace::Space space, ZStatus* status) const {
    return inSpace(ZVector(0, 1, 0), m_node, m_path, space, status);
}

ZVector ZFnCamera::rightDirection(ZSpace::Space space, ZStatus* status) const {
    return inSpace(ZVector(1, 0, 0), m_node, m_path, space, status);
}

double ZFnCamera::aspectRatio(ZStatus* status) const {
    const double w = horizontalFilmAperture(status);
    const double h = verticalFilmAperture(status);
    // With the fallback apertures this is 1.41732 / 0.94488 = 1.5. A zero height, which is also
    // what a missing node yields, gives 0.0 instead of a division by zero.
    return h != 0.0 ? w / h : 0.0;
}

double ZFnCamera::horizontalFilmAperture(ZStatus* status) const {
    return number(m_node, "horizontalFilmAperture", 1.41732, status);
}
ZStatus ZFnCamera::setHorizontalFilmAperture(double inches) {
    return setNumber(m_node, "horizontalFilmAperture", inches);
}
double ZFnCamera::verticalFilmAperture(ZStatus* status) const {
    return number(m_node, "verticalFilmAperture", 0.94488, status);
}
ZStatus ZFnCamera::setVerticalFilmAperture(double inches) {
    return setNumber(m_node, "verticalFilmAperture", inches);
}
double ZFnCamera::focalLength(ZStatus* status) const {
    return number(m_node, "focalLength", 35.0, status);
}
ZStatus ZFnCamera::setFocalLength(double millimetres) {
    return setNumber(m_node, "focalLength", millimetres);
}
bool ZFnCamera::isOrtho(ZStatus* status) const {
    // The flag is kept as a number; any nonzero value reads as orthographic, though setIsOrtho
    // writes just 1 or 0.
    return number(m_node, "orthographic", 0, status) != 0.0;
}
ZStatus ZFnCamera::setIsOrtho(bool orthographic) {
    return setNumber(m_node, "orthographic", orthographic ? 1 : 0);
}
double ZFnCamera::orthoWidth(ZStatus* status) const {
    return number(m_node, "orthographicWidth", 30.0, status);
}
ZStatus ZFnCamera::setOrthoWidth(double width) {
    return setNumber(m_node, "orthographicWidth", width);
}
double ZFnCamera::nearClippingPlane(ZStatus* status) const {
    return number(m_node, "nearClipPlane", 0.1, status);
}
double ZFnCamera::farClippingPlane(ZStatus* status) const {
    return number(m_node, "farClipPlane", 10000.0, status);
}
