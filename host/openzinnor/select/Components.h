// Components by name: the name forms that pick CVs, vertices, edges and faces
// of a shape, and how many of each a shape has.
#pragma once

#include "select/Selection.h"

#include <string>

namespace zinnor {

/// How many elements of a component kind a shape has: the CV count of a curve,
/// the CV counts in u and v of a surface, the vertex, edge or face count of a
/// mesh (`v` is 0 except for surfaces).
struct ComponentExtent {
    int u = 0;
    int v = 0;
};

/// The shape that components of `kind` of `node` belong to: the node itself
/// when it is a shape of the matching kind (a curve for curve CVs, a surface
/// for surface CVs, a mesh for vertices, edges and faces), or the first such
/// shape directly under it when it is a transform. Null otherwise.
NodeImpl* componentShape(NodeImpl* node, ZFn::Type kind);

/// The extent of `kind` on `shape` (evaluated first). False when the shape is
/// not of that kind or holds no geometry.
bool componentExtent(NodeImpl* shape, ZFn::Type kind, ComponentExtent& out);

/// Whether every element of `component` lies on `shape` as it is now. On a
/// refusal `why` names the first element that does not ("CV 25 of
/// 'curveShape1' does not exist (it has CVs 0 to 19)").
bool componentFits(NodeImpl* shape, const ComponentImpl& component, std::string& why);

/// Whether `text` is written as a component ("NAME.cv[...]"): a '.' after the
/// last '|'.
bool isComponentName(const std::string& text);

/// Reads a component name form:
///
///     NAME.cv[i]        CVs of a curve
///     NAME.cv[u][v]     CVs of a surface, u the outer index
///     NAME.vtx[i]       vertices of a mesh
///     NAME.e[i]         edges of a mesh
///     NAME.f[i]         faces of a mesh
///
/// where NAME is a transform or a shape as `resolveSelectionName` reads it
/// (a name, "|full|path" or "partial|path"), and each index is a number, a
/// range "a:b" (a <= b, both included) or "*" (all). The item ends at the shape
/// (below the named transform); its elements come in the order written, u
/// outer for surfaces. Fails with a message naming the text for a name that
/// matches nothing, an unknown designator, the wrong number of indices, a
/// malformed index, or an element the shape does not have.
bool resolveComponentName(const Graph& graph, const std::string& text, SelectionItem& out,
                          std::string& error);

}  // namespace zinnor
