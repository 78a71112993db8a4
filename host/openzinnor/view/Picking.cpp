/*
 * Finds what lies in a port rectangle or near a port pixel by projecting scene geometry and
 * testing it in pixels. The select mode decides the test for each shape: without component kinds
 * its whole wire is tested, otherwise the position of each component is. A rectangle pick gathers
 * every match, while a point pick keeps one best candidate across all shapes. Points that cannot
 * be projected never match, and a line needs both its ends projected.
 */
#include "view/Picking.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zinnor::view {

namespace {

// Both limits are whole pixel numbers and count as inside, so the port position is floored first:
// with x0 = x1 = 10, a point at 10.9 floors to 10 and is inside.
bool inRect(const Projection& p, const ZPoint& world, double x0, double y0, double x1, double y1) {
    double x = 0, y = 0;
    if (!p.toPort(world, x, y)) return false;
    x = std::floor(x);
    y = std::floor(y);
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

/// Distance in pixels from (px, py) to the segment between two port points.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // A segment of zero length leaves t at 0, which gives the distance to its first end without
    // dividing by zero. The clamp then keeps the nearest point between the two ends.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double cx = ax + t * dx - px, cy = ay + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

/// Whether the segment between two port points passes through the port
/// rectangle [x0, x1) × [y0, y1) (Liang-Barsky clipping).
bool segmentCrosses(double ax, double ay, double bx, double by, double x0, double y0, double x1,
                    double y1) {
    // The part of the segment within the edges tested so far runs from t0 to t1. From (0, 5) to
    // (20, 5) against x 10 to 12 and y 4 to 6, the left edge raises t0 to 0.5, the right edge
    // lowers t1 to 0.6 and the y edges set no limit, so the result is true.
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
    for (int i = 0; i < 4; ++i) {
        // The segment is parallel to this edge: it lies wholly outside it, or the edge cannot
        // limit it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

/// Whether any point or line of `wire` lies in the pixels [x0, xm] × [y0, ym].
bool wireInRect(const Projection& projection, const Wire& wire, double x0, double y0, double xm,
                double ym) {
    std::vector<double> wx(wire.points.size()), wy(wire.points.size());
    std::vector<unsigned char> ok(wire.points.size());
    for (size_t i = 0; i < wire.points.size(); ++i) {
        ok[i] = projection.toPort(wire.points[i], wx[i], wy[i]) ? 1 : 0;
        if (ok[i] && std::floor(wx[i]) >= x0 && std::floor(wx[i]) <= xm &&
            std::floor(wy[i]) >= y0 && std::floor(wy[i]) <= ym)
            return true;
    }
    for (const auto& [a, b] : wire.segments) {
        const auto ia = static_cast<size_t>(a), ib = static_cast<size_t>(b);
        // Pixel xm reaches up to xm + 1, hence the far edges one further on. This catches a line
        // that crosses the rectangle with both ends outside.
        if (ok[ia] && ok[ib] &&
            segmentCrosses(wx[ia], wy[ia], wx[ib], wy[ib], x0, y0, xm + 1, ym + 1))
            return true;
    }
    return false;
}

Ref<ComponentImpl> componentOf(ZFn::Type kind, std::vector<ComponentImpl::Element> elements) {
    Ref<ComponentImpl> c(new ComponentImpl(kind));
    c->elements = std::move(elements);
    return c;
}

}  // namespace

dag::Path objectRoute(const SceneShape& shape) {
    dag::Path route = shape.route;
    // A route of one node is kept whole, so the result is empty only when the shape's route is.
    if (route.size() > 1) route.pop_back();
    return route;
}

SelectionList pickRectangle(const Projection& projection, const std::vector<SceneShape>& shapes,
                            const SelectMode& mode, int x1, int y1, int x2, int y2) {
    const double x0 = std::min(x1, x2), xm = std::max(x1, x2);
    const double y0 = std::min(y1, y2), ym = std::max(y1, y2);
    SelectionList out;
    Wire wire;
    std::vector<ComponentImpl::Element> elements;
    std::vector<ZPoint> positions;
    for (const SceneShape& s : shapes) {
        const std::vector<ZFn::Type> kinds = mode.kindsFor(s.shape);
        if (kinds.empty()) {
            wireOf(s, wire);
            if (wireInRect(projection, wire, x0, y0, xm, ym))
                out.add(SelectionItem::ofPath(objectRoute(s)));
            continue;
        }
        for (ZFn::Type kind : kinds) {
            componentPositions(s, kind, elements, positions);
            std::vector<ComponentImpl::Element> inside;
            for (size_t i = 0; i < positions.size(); ++i)
                if (inRect(projection, positions[i], x0, y0, xm, ym)) inside.push_back(elements[i]);
            // Component items carry the full route down to the shape, unlike object items, because
            // drawing matches them against exactly that route.
            if (!inside.empty())
                out.add(SelectionItem::ofPath(s.route, componentOf(kind, std::move(inside))));
        }
    }
    return out;
}

SelectionList pickPoint(const Projection& projection, const std::vector<SceneShape>& shapes,
                        const SelectMode& mode, int x, int y) {
    const double px = x + 0.5, py = y + 0.5;
    double best = kPickRadius;
    bool found = false;
    SelectionItem chosen;
    Wire wire;
    std::vector<ComponentImpl::Element> elements;
    std::vector<ZPoint> positions;
    auto consider = [&](double d, auto make) {
        // The first candidate may lie exactly on the radius, at 4.0 pixels, but a later one must
        // be strictly nearer, so the earliest wins a tie. The item is built only for a candidate
        // that is accepted.
        if (d < best || (!found && d <= best)) {
            best = d;
            chosen = make();
            found = true;
        }
    };
    for (const SceneShape& s : shapes) {
        const std::vector<ZFn::Type> kinds = mode.kindsFor(s.shape);
        if (kinds.empty()) {
            wireOf(s, wire);
            std::vector<double> wx(wire.points.size()), wy(wire.points.size());
            std::vector<unsigned char> ok(wire.points.size());
            // Stays infinite when no point projects, and then consider refuses the shape.
            double nearest = std::numeric_limits<double>::infinity();
            for (size_t i = 0; i < wire.points.size(); ++i) {
                ok[i] = projection.toPort(wire.points[i], wx[i], wy[i]) ? 1 : 0;
                if (ok[i]) nearest = std::min(nearest, std::hypot(wx[i] - px, wy[i] - py));
            }
            for (const auto& [a, b] : wire.segments) {
                const auto ia = static_cast<size_t>(a), ib = static_cast<size_t>(b);
                if (ok[ia] && ok[ib])
                    nearest =
                        std::min(nearest, segmentDistance(px, py, wx[ia], wy[ia], wx[ib], wy[ib]));
            }
            consider(nearest, [&] { return SelectionItem::ofPath(objectRoute(s)); });
            continue;
        }
        for (ZFn::Type kind : kinds) {
            componentPositions(s, kind, elements, positions);
            for (size_t i = 0; i < positions.size(); ++i) {
                double cx = 0, cy = 0;
                if (!projection.toPort(positions[i], cx, cy)) continue;
                consider(std::hypot(cx - px, cy - py), [&] {
                    return SelectionItem::ofPath(s.route, componentOf(kind, {elements[i]}));
                });
            }
        }
    }
    SelectionList out;
    if (found) out.add(chosen);
    return out;
}

}  // namespace zinnor::view
