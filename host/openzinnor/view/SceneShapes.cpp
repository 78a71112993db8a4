/*
 * Turns the scene graph into plain geometry for drawing and picking. visibleShapes lists the
 * shapes to show, each with its route, world matrix and geometry pointer. wireOf and
 * componentPositions then give world-space lines and points for one such shape. Both refill the
 * caller's buffers, which lets one set of buffers serve a whole loop. Because drawing and picking
 * share these functions, a change in the points made here affects both.
 */
#include "view/SceneShapes.h"

#include "dag/Shapes.h"
#include "dg/Data.h"
#include "geometry/GeometryData.h"

namespace zinnor::view {

namespace {

// One hidden node anywhere on the route hides the shape. A node without the attribute does not
// count as hidden.
bool routeVisible(const dag::Path& route) {
    for (NodeImpl* n : route)
        if (n->findAttribute("visibility") && dag::numberValue(n, "visibility", 1) == 0.0)
            return false;
    return true;
}

ZPoint toWorld(const ZPoint& p, const ZMatrix& m) {
    // Copies only x, y and z, so a w stored in the point has no effect on the result.
    ZPoint q(p.x, p.y, p.z);
    q *= m;
    return q;
}

}  // namespace

const NurbsCurve* curveGeometry(NodeImpl* curveShape) {
    if (curveShape->type->apiType != ZFn::kNurbsCurve) return nullptr;
    Attribute* out = curveShape->findAttribute("local");
    if (!out) return nullptr;
    // Evaluation comes before the value is fetched, so that the curve is up to date. The pointer
    // returned leads into the node's data, so the caller must not free it.
    curveShape->evaluate(out, -1);
    const unsigned char* p = curveShape->valuePtr(out, -1, false);
    auto* data = p ? dynamic_cast<NurbsCurveData*>(storedData(p)) : nullptr;
    return data && data->curve ? &*data->curve : nullptr;
}

std::vector<SceneShape> visibleShapes(const Graph& graph) {
    std::vector<SceneShape> out;
    for (dag::Path& route : dag::walkRoutes(graph, true)) {
        NodeImpl* n = route.back();
        if (dag::isTransform(n) || !routeVisible(route)) continue;
        SceneShape s;
        s.shape = n;
        switch (n->type->apiType) {
            case ZFn::kMesh:
                s.kind = SceneShape::Kind::Mesh;
                s.mesh = meshGeometry(n);
                // Shapes without geometry are dropped here, and wireOf relies on that: it uses the
                // pointer for each kind without a test. The continue acts on the loop over routes,
                // not on the switch.
                if (!s.mesh) continue;
                break;
            case ZFn::kNurbsCurve:
                s.kind = SceneShape::Kind::Curve;
                s.curve = curveGeometry(n);
                if (!s.curve) continue;
                break;
            case ZFn::kNurbsSurface:
                s.kind = SceneShape::Kind::Surface;
                s.surface = nurbsSurfaceGeometry(n);
                if (!s.surface) continue;
                break;
            case ZFn::kLocator:
                s.kind = SceneShape::Kind::Locator;
                break;
            case ZFn::kPluginLocatorNode:
                s.kind = SceneShape::Kind::PluginLocator;
                break;
            default:
                continue;
        }
        s.world = dag::worldMatrix(route);
        // The route is moved away here, so the world matrix and everything else that reads it must
        // come before.
        s.route = std::move(route);
        out.push_back(std::move(s));
    }
    return out;
}

void wireOf(const SceneShape& s, Wire& out) {
    out.points.clear();
    out.segments.clear();
    auto polyline = [&out](const std::vector<ZPoint>& pts, const ZMatrix& m) {
        // Segment indices count from the start of the whole wire, so each polyline is offset by
        // the points already there. The third axis of a locator starts at 4 and gives the segment
        // 4 to 5.
        const int first = static_cast<int>(out.points.size());
        for (const ZPoint& p : pts) out.points.push_back(toWorld(p, m));
        for (int i = 1; i < static_cast<int>(pts.size()); ++i)
            out.segments.emplace_back(first + i - 1, first + i);
    };
    switch (s.kind) {
        case SceneShape::Kind::Mesh: {
            out.points.reserve(s.mesh->points.size());
            // The points stay in the mesh's vertex order, because the edges and the face drawing
            // both index them by vertex number.
            for (const ZPoint& p : s.mesh->points) out.points.push_back(toWorld(p, s.world));
            out.segments = s.mesh->edges();
            break;
        }
        case SceneShape::Kind::Curve: {
            std::vector<ZPoint> pts;
            // A curve that cannot be sampled leaves the wire empty, so it is neither drawn nor
            // picked as an object.
            if (s.curve->sample(8, pts)) polyline(pts, s.world);
            break;
        }
        case SceneShape::Kind::Surface: {
            SurfaceTessellation grid;
            TessellationOptions options;
            // The loops below step by 4 to land on the knots, so this number and those steps must
            // change together.
            options.segmentsPerSpanU = options.segmentsPerSpanV = 4;
            if (!tessellate(*s.surface, options, grid)) break;
            const int first = static_cast<int>(out.points.size());
            for (const ZPoint& p : grid.positions) out.points.push_back(toWorld(p, s.world));
            // The grid is stored row by row: with 9 columns and first = 0, row 1 and column 2 give
            // index 11.
            auto at = [&](int r, int c) { return first + r * grid.columns + c; };
            // Lines along v on every fourth row (the knots), and along u likewise.
            for (int r = 0; r < grid.rows; r += 4)
                for (int c = 1; c < grid.columns; ++c)
                    out.segments.emplace_back(at(r, c - 1), at(r, c));
            for (int c = 0; c < grid.columns; c += 4)
                for (int r = 1; r < grid.rows; ++r)
                    out.segments.emplace_back(at(r - 1, c), at(r, c));
            break;
        }
        case SceneShape::Kind::Locator: {
            const ZVector at = dag::tripleValue(s.shape, "localPosition", ZVector());
            const ZVector size = dag::tripleValue(s.shape, "localScale", ZVector(1, 1, 1));
            for (int axis = 0; axis < 3; ++axis) {
                ZPoint a(at.x, at.y, at.z), b = a;
                // The scale is a half length: at position 0 with scale 1 the line runs from -1 to
                // 1, before the world matrix applies.
                a[axis] -= size[axis];
                b[axis] += size[axis];
                polyline({a, b}, s.world);
            }
            break;
        }
        case SceneShape::Kind::PluginLocator:
            // The plug-in draws its own shape, so the wire is a single point at the local origin.
            // That point is what an object pick can hit.
            out.points.push_back(toWorld(ZPoint(0, 0, 0), s.world));
            break;
    }
}

void componentPositions(const SceneShape& s, ZFn::Type kind,
                        std::vector<ComponentImpl::Element>& elements,
                        std::vector<ZPoint>& positions) {
    // The two lists run in parallel, with positions[i] belonging to elements[i]. A kind that does
    // not fit the shape leaves both empty. Elements with a single index hold -1 in the second
    // place.
    elements.clear();
    positions.clear();
    if (kind == ZFn::kCurveCVComponent && s.curve) {
        for (int i = 0; i < s.curve->numCVs(); ++i) {
            elements.push_back({i, -1});
            positions.push_back(toWorld(s.curve->cv(i), s.world));
        }
    } else if (kind == ZFn::kSurfaceCVComponent && s.surface) {
        for (int i = 0; i < s.surface->numCVsU(); ++i)
            for (int j = 0; j < s.surface->numCVsV(); ++j) {
                elements.push_back({i, j});
                positions.push_back(toWorld(s.surface->cv(i, j), s.world));
            }
    } else if (s.mesh) {
        const MeshGeometry& m = *s.mesh;
        if (kind == ZFn::kMeshVertComponent) {
            elements.reserve(m.points.size());
            positions.reserve(m.points.size());
            for (int i = 0; i < m.numVertices(); ++i) {
                elements.push_back({i, -1});
                positions.push_back(toWorld(m.points[static_cast<size_t>(i)], s.world));
            }
        } else if (kind == ZFn::kMeshEdgeComponent) {
            const std::vector<std::pair<int, int>> edges = m.edges();
            for (size_t e = 0; e < edges.size(); ++e) {
                const ZPoint& a = m.points[static_cast<size_t>(edges[e].first)];
                const ZPoint& b = m.points[static_cast<size_t>(edges[e].second)];
                // An edge is named by its place in the list from edges(), and its position is the
                // midpoint of its two ends.
                elements.push_back({static_cast<int>(e), -1});
                positions.push_back(
                    toWorld(ZPoint((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2), s.world));
            }
        } else if (kind == ZFn::kMeshPolygonComponent) {
            size_t corner = 0;
            for (int f = 0; f < m.numPolygons(); ++f) {
                const int n = m.faceCounts[static_cast<size_t>(f)];
                double x = 0, y = 0, z = 0;
                for (int k = 0; k < n; ++k) {
                    const ZPoint& p = m.points[static_cast<size_t>(
                        m.faceConnects[corner + static_cast<size_t>(k)])];
                    x += p.x;
                    y += p.y;
                    z += p.z;
                }
                // Keeps the start of the next face in the flat corner list. With face counts of 4
                // and 3, face 0 reads corners 0 to 3 and face 1 reads corners 4 to 6.
                corner += static_cast<size_t>(n);
                elements.push_back({f, -1});
                // The position is the average of the corners: x values of 0, 2, 2 and 0 give 1.
                positions.push_back(toWorld(ZPoint(x / n, y / n, z / n), s.world));
            }
        }
    }
}

bool covers(const SelectionItem& item, const dag::Path& route) {
    // The item's path must be a leading part of the route or equal to it. A group thus covers the
    // shapes below it, while a path longer than the route cannot match.
    if (!item.isDag() || item.path.size() > route.size()) return false;
    for (size_t i = 0; i < item.path.size(); ++i)
        if (item.path[i].get() != route[i]) return false;
    return true;
}

}  // namespace zinnor::view
