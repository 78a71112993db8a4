/*
 * Turns text such as "|a|c.vtx[0:3]" into a selection of curve CVs, surface CVs or mesh vertices,
 * edges and faces, and checks such selections against the geometry as it is now. A name is split
 * into path, designator and bracketed indices; the path is looked up in the graph, the shape is
 * found from the node it names, and the shape's element counts bound the indices. Those counts are
 * fetched again on each call, so nothing is cached here. Failures come back as false or null, with
 * a message where the function takes a string for one.
 */
#include "select/Components.h"

#include "dag/Shapes.h"
#include "geometry/GeometryData.h"

#include <cctype>

namespace zinnor {

namespace {

/// The shape kind a component kind lives on.
ZFn::Type shapeKindOf(ZFn::Type component) {
    switch (component) {
        case ZFn::kCurveCVComponent:
            return ZFn::kNurbsCurve;
        case ZFn::kSurfaceCVComponent:
            return ZFn::kNurbsSurface;
        case ZFn::kMeshVertComponent:
        case ZFn::kMeshEdgeComponent:
        case ZFn::kMeshPolygonComponent:
            return ZFn::kMesh;
        default:
            return ZFn::kInvalid;
    }
}

// Evaluates the "local" output before reading it, so the counts taken from the curve reflect
// current inputs. The pointer refers to data held for the shape and is not the caller's to delete.
// Null covers a missing attribute, no stored value, data of another type and data without a curve.
const NurbsCurve* curveGeometry(NodeImpl* shape) {
    Attribute* out = shape->findAttribute("local");
    if (!out) return nullptr;
    shape->evaluate(out, -1);
    const unsigned char* p = shape->valuePtr(out, -1, false);
    auto* data = p ? dynamic_cast<NurbsCurveData*>(storedData(p)) : nullptr;
    return data && data->curve ? &*data->curve : nullptr;
}

const char* noun(ZFn::Type kind) {
    switch (kind) {
        case ZFn::kMeshVertComponent:
            return "vertex";
        case ZFn::kMeshEdgeComponent:
            return "edge";
        case ZFn::kMeshPolygonComponent:
            return "face";
        default:
            return "CV";
    }
}

std::string plural(ZFn::Type kind) {
    return kind == ZFn::kMeshVertComponent ? "vertices" : std::string(noun(kind)) + "s";
}

// Valid indices in words: a count of 8 gives "0 to 7".
std::string upTo(int count) {
    return count == 0 ? "none" : "0 to " + std::to_string(count - 1);
}

/// One bracketed index: a number, "a:b" or "*". `limit` is the element count
/// in that direction, for "*".
bool readIndex(const std::string& text, size_t& at, int limit, int& first, int& last,
               std::string& problem) {
    // Also taken when the text has run out, which is how a missing index is reported. The message
    // counts characters from 1 while `at` counts from 0.
    if (at >= text.size() || text[at] != '[') {
        problem = "expected '[' at character " + std::to_string(at + 1);
        return false;
    }
    const size_t close = text.find(']', at);
    if (close == std::string::npos) {
        problem = "a '[' is not closed";
        return false;
    }
    const std::string inside = text.substr(at + 1, close - at - 1);
    at = close + 1;
    if (inside == "*") {
        first = 0;
        last = limit - 1;
        // With no elements the range would be 0 to -1, so an empty direction is an error, not an
        // empty selection.
        if (limit == 0) {
            problem = "there is nothing for '*' to select";
            return false;
        }
        return true;
    }
    auto number = [&](const std::string& s, int& out) {
        // Nine digits at most keep the value within a 32-bit int, so std::stoi cannot throw.
        // Refusing empty text rejects "[]", "[:5]" and "[3:]"; the digit check below rejects signs
        // and spaces.
        if (s.empty() || s.size() > 9) return false;
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        out = std::stoi(s);
        return true;
    };
    const size_t colon = inside.find(':');
    const std::string a = inside.substr(0, colon);
    // Without a colon both ends are the same number, so "[4]" becomes 4 to 4. For "[1:2:3]" the
    // second part is "2:3", which the digit check refuses.
    const std::string b = colon == std::string::npos ? a : inside.substr(colon + 1);
    if (!number(a, first) || !number(b, last)) {
        problem = "'[" + inside + "]' is not an index, a range a:b or '*'";
        return false;
    }
    // Only the order is checked here; typed numbers are not compared with `limit`, so the caller
    // must check the upper end.
    if (last < first) {
        problem = "the range " + inside + " runs backwards";
        return false;
    }
    return true;
}

}  // namespace

// Accepts the shape itself or a transform above it. For a transform, the first living direct child
// of the wanted type wins; deeper descendants are not searched.
NodeImpl* componentShape(NodeImpl* node, ZFn::Type kind) {
    const ZFn::Type want = shapeKindOf(kind);
    if (!node || !node->alive() || want == ZFn::kInvalid) return nullptr;
    if (node->type->apiType == want) return node;
    if (!dag::isTransform(node)) return nullptr;
    for (NodeImpl* c : dag::childrenOf(node))
        if (c->alive() && c->type->apiType == want) return c;
    return nullptr;
}

bool componentExtent(NodeImpl* shape, ZFn::Type kind, ComponentExtent& out) {
    // Reset first, so a failed call leaves no old counts behind and `v` keeps its default for
    // kinds with one index.
    out = ComponentExtent();
    if (!shape || !shape->alive() || shape->type->apiType != shapeKindOf(kind)) return false;
    switch (kind) {
        case ZFn::kCurveCVComponent: {
            const NurbsCurve* c = curveGeometry(shape);
            if (!c) return false;
            out.u = c->numCVs();
            return true;
        }
        case ZFn::kSurfaceCVComponent: {
            const NurbsSurface* s = nurbsSurfaceGeometry(shape);
            if (!s) return false;
            out.u = s->numCVsU();
            out.v = s->numCVsV();
            return true;
        }
        default: {
            const MeshGeometry* m = meshGeometry(shape);
            if (!m) return false;
            if (kind == ZFn::kMeshVertComponent) out.u = m->numVertices();
            if (kind == ZFn::kMeshPolygonComponent) out.u = m->numPolygons();
            if (kind == ZFn::kMeshEdgeComponent) out.u = static_cast<int>(m->edges().size());
            return true;
        }
    }
}

// Stops at the first element that does not fit and describes that one. An empty component fits as
// long as the shape has geometry of its kind. The second index is looked at only for surface CVs.
bool componentFits(NodeImpl* shape, const ComponentImpl& component, std::string& why) {
    ComponentExtent extent;
    if (!componentExtent(shape, component.kind, extent)) {
        why = "'" + (shape ? shape->name : std::string("?")) + "' has no " + plural(component.kind);
        return false;
    }
    const bool two = component.kind == ZFn::kSurfaceCVComponent;
    for (const ComponentImpl::Element& e : component.elements) {
        const bool fits = e[0] >= 0 && e[0] < extent.u && (!two || (e[1] >= 0 && e[1] < extent.v));
        if (fits) continue;
        if (two)
            why = "CV [" + std::to_string(e[0]) + "][" + std::to_string(e[1]) + "] of '" +
                  shape->name + "' does not exist (it has " + std::to_string(extent.u) + " x " +
                  std::to_string(extent.v) + " CVs)";
        else
            why = std::string(noun(component.kind)) + " " + std::to_string(e[0]) + " of '" +
                  shape->name + "' does not exist (it has " + plural(component.kind) + " " +
                  upTo(extent.u) + ")";
        return false;
    }
    return true;
}

// Looks for a dot only after the last '|', so "|a.b|c" is not a component name but "|a|c.vtx[0]"
// is.
bool isComponentName(const std::string& text) {
    const size_t bar = text.rfind('|');
    return text.find('.', bar == std::string::npos ? 0 : bar) != std::string::npos;
}

// `out` is assigned only on success; on failure `error` starts with the quoted text.
bool resolveComponentName(const Graph& graph, const std::string& text, SelectionItem& out,
                          std::string& error) {
    const size_t bar = text.rfind('|');
    const size_t dot = text.find('.', bar == std::string::npos ? 0 : bar);
    const size_t open = text.find('[', dot);
    auto fail = [&](const std::string& problem) {
        error = "'" + text + "': " + problem;
        return false;
    };
    if (dot == std::string::npos) return fail("not a component name");
    dag::Path path;
    std::string problem;
    if (!dag::findPath(graph, text.substr(0, dot), path, problem)) return fail(problem);
    const std::string designator =
        text.substr(dot + 1, open == std::string::npos ? std::string::npos : open - dot - 1);

    // The kind follows the designator and, for "cv", the shape found.
    NodeImpl* named = path.back();
    ZFn::Type kind = ZFn::kInvalid;
    NodeImpl* shape = nullptr;
    if (designator == "cv") {
        // Both shape types share "cv", so a transform holding a curve and a surface resolves to
        // the curve.
        shape = componentShape(named, ZFn::kCurveCVComponent);
        kind = ZFn::kCurveCVComponent;
        if (!shape) {
            shape = componentShape(named, ZFn::kSurfaceCVComponent);
            kind = ZFn::kSurfaceCVComponent;
        }
        if (!shape) return fail("'" + named->name + "' has no NURBS curve or surface");
    } else if (designator == "vtx" || designator == "e" || designator == "f") {
        kind = designator == "vtx" ? ZFn::kMeshVertComponent
               : designator == "e" ? ZFn::kMeshEdgeComponent
                                   : ZFn::kMeshPolygonComponent;
        shape = componentShape(named, kind);
        if (!shape) return fail("'" + named->name + "' has no mesh");
    } else {
        return fail("unknown component '" + designator + "' (cv, vtx, e or f)");
    }
    ComponentExtent extent;
    if (!componentExtent(shape, kind, extent))
        return fail("'" + shape->name + "' holds no geometry");

    // Without a bracket, reading starts at the end of the text, so readIndex reports the missing
    // '['.
    size_t at = open == std::string::npos ? text.size() : open;
    const bool two = kind == ZFn::kSurfaceCVComponent;
    int u0 = 0, u1 = 0, v0 = -1, v1 = -1;
    if (!readIndex(text, at, extent.u, u0, u1, problem)) return fail(problem);
    if (two && !readIndex(text, at, extent.v, v0, v1, problem))
        return fail(at >= text.size() ? "a surface CV takes two indices, [u][v]" : problem);
    if (at != text.size())
        return fail(two ? "a surface CV takes two indices, [u][v]"
                        : std::string("a ") + noun(kind) + " takes one index");

    // readIndex yields non-negative, ordered ranges, so checking the upper ends is enough. The
    // probe holds one offending index and lets componentFits word the message: "vtx[5:9]" on 8
    // vertices probes 9 and reports that the mesh has vertices 0 to 7.
    if (u1 >= extent.u || (two && v1 >= extent.v)) {
        ComponentImpl probe(kind);
        probe.elements.push_back({u1 < extent.u ? u0 : u1, two ? v1 : -1});
        componentFits(shape, probe, problem);
        return fail(problem);
    }
    Ref<ComponentImpl> component(new ComponentImpl(kind));
    // Widened before multiplying so that a large surface range cannot overflow int: "cv[0:1][2:3]"
    // gives 2 * 2 = 4.
    const size_t count =
        static_cast<size_t>(u1 - u0 + 1) * (two ? static_cast<size_t>(v1 - v0 + 1) : 1);
    component->elements.reserve(count);
    // The second index runs fastest: {0,2}, {0,3}, {1,2}, {1,3} for that example. Kinds with one
    // index store -1 as the second.
    for (int u = u0; u <= u1; ++u) {
        if (!two) {
            component->elements.push_back({u, -1});
            continue;
        }
        for (int v = v0; v <= v1; ++v) component->elements.push_back({u, v});
    }
    // When the text named a transform, the shape is appended so that the path ends at the node
    // owning the components.
    if (shape != named) path.push_back(shape);
    out = SelectionItem::ofPath(path, component);
    return true;
}

}  // namespace zinnor
