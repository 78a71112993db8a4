/*
 * Keeps the parent and child links between DAG nodes, lists the routes those links form, and
 * multiplies transform matrices along a route. The links sit in a DagInfo in each node's extension
 * slot, as two lists that mirror each other: a node that lists a parent is listed among that
 * parent's children. Nodes out of the scene stay in these lists, so parentsOf() and childrenOf()
 * filter them out, while isAncestor() and saveLinks() read the lists unfiltered. reparent() and
 * addParent() go through checkParent() before they touch a link. Attribute values are evaluated
 * before they are read, and a write is followed by a change notice to what depends on it.
 */
#include "dag/Dag.h"

#include "dag/DagInfo.h"
#include "dag/GeometryShapes.h"
#include "dg/Data.h"
#include "plugin/Registry.h"

#include <Foundation/ZEulerRotation.h>

#include <algorithm>
#include <set>

namespace zinnor::dag {

namespace {

/// The node's place in the tree; null for a node never put in it.
DagInfo* info(const NodeImpl* n) {
    // The cast is unchecked, so the extension slot of a node passed here must be empty or hold a
    // DagInfo.
    return n ? static_cast<DagInfo*>(n->extension.get()) : nullptr;
}

/// The same, made on first use.
DagInfo& ensureInfo(NodeImpl* n) {
    if (!n->extension) n->extension = std::make_unique<DagInfo>(n);
    return *info(n);
}

// Removes every occurrence and keeps the order of the rest, which matters because a parent's place
// in the list is the instance number.
void eraseFrom(std::vector<NodeImpl*>& list, const NodeImpl* n) {
    list.erase(std::remove(list.begin(), list.end(), n), list.end());
}

bool contains(const std::vector<NodeImpl*>& list, const NodeImpl* n) {
    return std::find(list.begin(), list.end(), n) != list.end();
}

// Evaluates the attribute first so that the stored bytes are current. A Unit attribute is read as
// a double without looking at its numericType. The fallback serves both for a missing attribute
// and for one without storage.
double readDouble(NodeImpl* n, const char* name, double fallback) {
    Attribute* a = n->findAttribute(name);
    if (!a) return fallback;
    n->evaluate(a, -1);
    const unsigned char* p = n->valuePtr(a, -1, false);
    return p ? readNumber(p, a->kind == AttrKind::Unit ? ZFnNumericData::kDouble : a->numericType)
             : fallback;
}

ZVector readTriple(NodeImpl* n, const char* x, const char* y, const char* z, double fallback) {
    return ZVector(readDouble(n, x, fallback), readDouble(n, y, fallback),
                   readDouble(n, z, fallback));
}

// Writes the three leaves of a compound as doubles whatever type they declare, so it suits only
// compounds whose leaves are stored that way; setTripleValue() goes by each leaf's type. The
// notice comes once, after all three are stored, so that dependents do not see a half-written
// triple.
void writeDoubles(NodeImpl* n, const char* name, const ZVector& v) {
    Attribute* a = n->findAttribute(name);
    if (!a) return;
    unsigned char* p = n->valuePtr(a, -1, true);
    if (!p || a->leaves.size() != 3) return;
    for (int i = 0; i < 3; ++i)
        writeNumber(p + a->leaves[static_cast<size_t>(i)].offset, ZFnNumericData::kDouble,
                    v[static_cast<unsigned>(i)]);
    propagateChange(n, a, -1);
}

void writeNumberAttribute(NodeImpl* n, const char* name, double value) {
    Attribute* a = n->findAttribute(name);
    if (!a) return;
    unsigned char* p = n->valuePtr(a, -1, true);
    if (!p) return;
    writeNumber(p, a->kind == AttrKind::Unit ? ZFnNumericData::kDouble : a->numericType, value);
    propagateChange(n, a, -1);
}

// With row vectors the offset belongs in the bottom row, so the point (0, 0, 0) times this matrix
// gives `t`.
ZMatrix translation(const ZVector& t) {
    ZMatrix m;
    m[3][0] = t.x, m[3][1] = t.y, m[3][2] = t.z;
    return m;
}

/// Checks what reparent() and addParent() refuse.
ZStatus checkParent(NodeImpl* child, NodeImpl* parent) {
    if (!isDag(child) || isWorld(child))
        return ZStatus(ZS::kInvalidParameter, "'" + child->name + "' is not a DAG node");
    // Null stands for the world, which takes any DAG node that passed the test above.
    if (!parent) return ZS::kSuccess;
    if (!isDag(parent))
        return ZStatus(ZS::kInvalidParameter, "'" + parent->name + "' is not a DAG node");
    if (!isTransform(parent))
        return ZStatus(ZS::kInvalidParameter,
                       "'" + parent->name + "' is a shape; only transforms have children");
    // isAncestor() is also true for a node and itself, so this covers putting a node under itself.
    if (isAncestor(child, parent))
        return ZStatus(ZS::kInvalidParameter,
                       "'" + child->name + "' cannot be put under itself or a node below it ('" +
                           parent->name + "')");
    // A pair of nodes may be linked only once: eraseFrom() drops every match, so removing one of
    // two equal links would remove both.
    if (contains(parentsOf(child), parent))
        return ZStatus(ZS::kInvalidParameter,
                       "'" + child->name + "' is already a child of '" + parent->name + "'");
    return ZS::kSuccess;
}

}  // namespace

// The lists hold plain pointers, so the node must be taken out of its neighbours' lists in both
// directions or they would point at freed memory. A neighbour without a DagInfo has nothing to
// clean.
DagInfo::~DagInfo() {
    for (NodeImpl* p : parents)
        if (DagInfo* d = info(p)) eraseFrom(d->children, self);
    for (NodeImpl* c : children)
        if (DagInfo* d = info(c)) eraseFrom(d->parents, self);
}

// Lets a transform answer for the shapes directly under it: asked for a kind that one of its live
// shapes has, it says yes. Child transforms are not searched. The two kinds refused at the start
// are the transform's own and must not be answered through a child.
bool DagInfo::answersFor(const NodeImpl& node, ZFn::Type kind) const {
    if (!isTransform(&node) || kind == ZFn::kTransform || kind == ZFn::kDagNode) return false;
    for (NodeImpl* c : children)
        if (c->alive() && !isTransform(c) && c->hasFn(kind)) return true;
    return false;
}

bool isDag(const NodeImpl* n) {
    return n && n->type->dag;
}
bool isTransformType(const NodeType* t) {
    return t &&
           (t->apiType == ZFn::kTransform || std::find(t->alsoKinds.begin(), t->alsoKinds.end(),
                                                       ZFn::kTransform) != t->alsoKinds.end());
}
bool isTransform(const NodeImpl* n) {
    return n && isTransformType(n->type);
}
bool isWorld(const NodeImpl* n) {
    return n && n->type->apiType == ZFn::kWorld;
}

// Only the first successful call uses `registry`; later calls return the same node. The reference
// is taken before construct() so that a failed construction can be released with unref(), and
// since `made` is then still null, the next call tries again.
NodeImpl* world(const Registry& registry) {
    static NodeImpl* made = nullptr;  // lives as long as the host: never released
    if (!made) {
        NodeType* type = registry.nodeType("world");
        if (!type) return nullptr;
        auto* n = new NodeImpl(type, "world");
        n->ref();
        if (!n->construct()) {
            n->unref();
            return nullptr;
        }
        made = n;
    }
    return made;
}

std::vector<NodeImpl*> parentsOf(const NodeImpl* n) {
    std::vector<NodeImpl*> out;
    if (const DagInfo* d = info(n))
        for (NodeImpl* p : d->parents)
            if (p->alive()) out.push_back(p);
    return out;
}

NodeImpl* parentOf(const NodeImpl* n) {
    if (const DagInfo* d = info(n))
        for (NodeImpl* p : d->parents)
            if (p->alive()) return p;
    return nullptr;
}

std::vector<NodeImpl*> childrenOf(const NodeImpl* n) {
    std::vector<NodeImpl*> out;
    if (const DagInfo* d = info(n))
        for (NodeImpl* c : d->children)
            if (c->alive()) out.push_back(c);
    return out;
}

// parentOf() skips nodes out of the scene, so a node whose parents have all left it counts as a
// root.
std::vector<NodeImpl*> roots(const Graph& graph) {
    std::vector<NodeImpl*> out;
    for (auto& n : graph.nodes())
        if (isDag(n.get()) && !isWorld(n.get()) && !parentOf(n.get())) out.push_back(n.get());
    return out;
}

void descendants(NodeImpl* n, std::vector<NodeImpl*>& out) {
    // Starts from what `out` already holds, so calls for several nodes can share one list without
    // duplicates. Nodes already listed are still walked, since their children may be new.
    std::set<const NodeImpl*> seen(out.begin(), out.end());
    std::vector<NodeImpl*> stack{n};
    while (!stack.empty()) {
        NodeImpl* at = stack.back();
        stack.pop_back();
        const std::vector<NodeImpl*> kids = childrenOf(at);
        // Pushed in reverse because the stack gives back the last one first: for children A and B,
        // B goes in before A and A comes out first.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
        if (at != n && seen.insert(at).second) out.push_back(at);
    }
}

bool isAncestor(const NodeImpl* ancestor, const NodeImpl* n) {
    std::vector<const NodeImpl*> stack{n};
    std::set<const NodeImpl*> seen;
    while (!stack.empty()) {
        const NodeImpl* at = stack.back();
        stack.pop_back();
        if (at == ancestor) return true;
        if (!seen.insert(at).second) continue;
        // Reads the unfiltered list on purpose. A link through a node out of the scene could come
        // back with undo and close a cycle that a search of live parents would miss.
        if (const DagInfo* d = info(at))
            for (NodeImpl* p : d->parents) stack.push_back(p);
    }
    return false;
}

ZStatus reparent(NodeImpl* child, NodeImpl* oldParent, NodeImpl* parent) {
    // Must come before checkParent(), which refuses a parent the child already has and would turn
    // this harmless request into an error.
    if (parent == oldParent && isDag(child) &&
        (parent ? contains(parentsOf(child), parent) : parentsOf(child).empty()))
        return ZS::kSuccess;  // already there
    ZStatus s = checkParent(child, parent);
    if (!s) return s;
    const std::vector<NodeImpl*> now = parentsOf(child);
    // A null `oldParent` claims that the child is under the world, which holds only when it has no
    // live parent.
    if (oldParent ? !contains(now, oldParent) : !now.empty())
        return ZStatus(ZS::kInvalidParameter, "'" + child->name + "' is not a child of '" +
                                                  (oldParent ? oldParent->name : "the world") +
                                                  "'");
    DagInfo& placed = ensureInfo(child);
    if (oldParent) {
        // info() cannot be null here: `oldParent` was found among the child's parents, and both
        // ends of a link have a DagInfo.
        eraseFrom(info(oldParent)->children, child);
        auto it = std::find(placed.parents.begin(), placed.parents.end(), oldParent);
        // With parents [A, B], replacing A by C gives [C, B], so B stays instance 1. Moving A's
        // instance to the world erases it instead, and B becomes instance 0.
        if (parent) {
            *it = parent;  // the instance keeps its number
        } else {
            placed.parents.erase(it);
        }
    } else if (parent) {
        placed.parents.push_back(parent);
    }
    // The child goes to the end of the new parent's list, whatever place it had under the old one.
    if (parent) ensureInfo(parent).children.push_back(child);
    dirtyWorldSpace(child);  // new transforms above: new world-space values below
    return ZS::kSuccess;
}

ZStatus setParent(NodeImpl* child, NodeImpl* parent) {
    return reparent(child, parentOf(child), parent);
}

ZStatus addParent(NodeImpl* child, NodeImpl* parent) {
    if (!parent) return ZStatus(ZS::kInvalidParameter, "an instance needs a transform above it");
    ZStatus s = checkParent(child, parent);
    if (!s) return s;
    // Being under the world is expressed by an empty parent list, so it cannot stand beside a real
    // parent. Adding one here would move the node instead of giving it a second route.
    if (!parentOf(child))
        return ZStatus(ZS::kInvalidParameter,
                       "'" + child->name + "' is under the world; only a node under a transform " +
                           "can have more than one parent");
    ensureInfo(child).parents.push_back(parent);
    ensureInfo(parent).children.push_back(child);
    return ZS::kSuccess;
}

Links saveLinks(NodeImpl* n) {
    Links l;
    l.node = n;
    if (const DagInfo* d = info(n)) {
        // Takes the unfiltered lists, so links to parents out of the scene are saved too, and
        // positions count children that are out of the scene. For children [a, n, b] the position
        // saved for n is 1.
        for (NodeImpl* p : d->parents) {
            const auto& kids = info(p)->children;
            l.parents.emplace_back(p);
            l.positions.push_back(
                static_cast<size_t>(std::find(kids.begin(), kids.end(), n) - kids.begin()));
        }
    }
    return l;
}

void restoreLinks(const Links& l) {
    NodeImpl* n = l.node.get();
    // A node destroyed with its plug-in (held by an undo step) stays out of the tree.
    if (!n->alive()) return;
    DagInfo& d = ensureInfo(n);
    // The present links are cut on both sides first; otherwise a parent that is both present and
    // saved would list the node twice.
    for (NodeImpl* p : d.parents) eraseFrom(info(p)->children, n);
    d.parents.clear();
    for (size_t i = 0; i < l.parents.size(); ++i) {
        NodeImpl* p = l.parents[i].get();
        if (!p->alive()) continue;
        auto& kids = ensureInfo(p).children;
        // The saved position is capped at the list's present length: position 3 in a list that has
        // shrunk to 2 children inserts at the end.
        kids.insert(kids.begin() + static_cast<long>(std::min(l.positions[i], kids.size())), n);
        d.parents.push_back(p);
    }
}

// --- routes ----------------------------------------------------------------------

std::vector<Path> pathsTo(NodeImpl* n) {
    std::vector<Path> out;
    if (!n || !isDag(n) || isWorld(n)) {
        if (isWorld(n)) out.emplace_back();
        return out;
    }
    const std::vector<NodeImpl*> parents = parentsOf(n);
    if (parents.empty()) {
        out.push_back(Path{n});
        return out;
    }
    for (NodeImpl* p : parents)
        for (Path& above : pathsTo(p)) {
            above.push_back(n);
            out.push_back(std::move(above));
        }
    return out;
}

// Climbs by first parents and then reverses, so the top node comes first. It does not test for a
// DAG node: a node without parents gives a route of itself alone.
Path firstPath(NodeImpl* n) {
    Path p;
    for (NodeImpl* at = n; at && !isWorld(at); at = parentOf(at)) p.push_back(at);
    std::reverse(p.begin(), p.end());
    return p;
}

std::vector<Path> walkRoutes(const Graph& graph, bool depthFirst) {
    std::vector<Path> out;
    if (depthFirst) {
        std::vector<Path> stack;
        const std::vector<NodeImpl*> top = roots(graph);
        // Both pushes in this branch run in reverse so that routes leave the stack in child order.
        for (auto it = top.rbegin(); it != top.rend(); ++it) stack.push_back(Path{*it});
        while (!stack.empty()) {
            Path p = std::move(stack.back());
            stack.pop_back();
            const std::vector<NodeImpl*> kids = childrenOf(p.back());
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
                Path c = p;
                c.push_back(*it);
                stack.push_back(std::move(c));
            }
            // Moved only now, because each child's route above starts as a copy of `p`.
            out.push_back(std::move(p));
        }
        return out;
    }
    for (NodeImpl* r : roots(graph)) out.push_back(Path{r});
    // The output doubles as the queue: routes are appended as their parents are reached.
    for (size_t i = 0; i < out.size(); ++i)
        for (NodeImpl* c : childrenOf(out[i].back())) {
            // A copy, and an index in the outer loop, because push_back may reallocate `out` and
            // invalidate references into it.
            Path p = out[i];
            p.push_back(c);
            out.push_back(std::move(p));
        }
    return out;
}

std::string pathName(const Path& path) {
    std::string out;
    for (const NodeImpl* n : path) out += "|" + n->name;
    return out;
}

std::string displayName(const Path& path) {
    if (path.empty()) return "";
    // A node reached by more than one route is named by its route.
    for (const NodeImpl* n : path)
        if (parentsOf(n).size() > 1) return pathName(path);
    return path.back()->name;
}

bool findPath(const Graph& graph, const std::string& text, Path& out, std::string& error) {
    std::vector<std::string> names;
    const bool full = !text.empty() && text[0] == '|';
    size_t start = full ? 1 : 0;
    // Both "|a|b" and "a|b" split into [a, b]; `full` remembers the leading bar. A trailing bar
    // leaves an empty last name, which is refused below.
    for (;;) {
        const size_t bar = text.find('|', start);
        names.push_back(
            text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    NodeImpl* n = graph.find(names.back());
    if (!n || names.back().empty()) {
        error = "no object named '" + text + "'";
        return false;
    }
    if (names.size() == 1 && !full) {
        if (!isDag(n)) {
            error = "'" + text + "' is not a DAG node";
            return false;
        }
        out = firstPath(n);
        return true;
    }
    // The names are compared with the end of each route: [mid, leaf] against [top, mid, leaf]
    // starts at index 3 - 2 = 1. A full path must also have the same length, so "|mid|leaf" does
    // not match there. A node outside the DAG has no routes and ends in the error below.
    for (Path& p : pathsTo(n)) {
        if (p.size() < names.size() || (full && p.size() != names.size())) continue;
        bool match = true;
        for (size_t i = 0; i < names.size() && match; ++i)
            match = p[p.size() - names.size() + i]->name == names[i];
        if (match) {
            out = std::move(p);
            return true;
        }
    }
    error = "no object with the path '" + text + "'";
    return false;
}

bool isLive(const Path& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        if (!path[i]->alive()) return false;
        const std::vector<NodeImpl*> parents = parentsOf(path[i]);
        // The first node must be directly under the world now, so a route goes stale when its top
        // node gets a live parent. An empty route is live.
        if (i == 0 ? !parents.empty() : !contains(parents, path[i - 1])) return false;
    }
    return true;
}

ZMatrix worldMatrix(const Path& path) {
    ZMatrix m;
    // Goes from the leaf upward because row vectors are multiplied from the left: a point meets
    // the leaf's matrix first and the top node's last. Shapes contribute an identity matrix.
    for (auto it = path.rbegin(); it != path.rend(); ++it) m = m * localMatrix(*it);
    return m;
}

ZMatrix parentMatrix(const Path& path) {
    ZMatrix m;
    // Needed before the loop, since rbegin() + 1 on an empty route would step past its end.
    if (path.empty()) return m;
    for (auto it = path.rbegin() + 1; it != path.rend(); ++it) m = m * localMatrix(*it);
    return m;
}

// --- transforms ---------------------------------------------------------------------

TransformValues transformValues(NodeImpl* n) {
    TransformValues v;
    if (!isTransform(n)) return v;
    v.translate = readTriple(n, "translateX", "translateY", "translateZ", 0);
    v.rotate = readTriple(n, "rotateX", "rotateY", "rotateZ", 0);
    v.scale = readTriple(n, "scaleX", "scaleY", "scaleZ", 1);
    v.rotatePivot = readTriple(n, "rotatePivotX", "rotatePivotY", "rotatePivotZ", 0);
    v.scalePivot = readTriple(n, "scalePivotX", "scalePivotY", "scalePivotZ", 0);
    // The attribute's orders 0-5 (xyz, yzx, zxy, xzy, yxz, zyx; the first letter is
    // applied first) are the rotation order codes 1-6; anything else counts as xyz.
    const int order = static_cast<int>(readDouble(n, "rotateOrder", 0));
    v.order = order >= 0 && order <= 5 ? order + 1 : 1;
    return v;
}

// Writes only what differs from the present values, so unchanged attributes do not dirty their
// dependents.
void setTransformValues(NodeImpl* n, const TransformValues& v) {
    if (!isTransform(n)) return;
    const TransformValues now = transformValues(n);
    if (now.translate != v.translate) writeDoubles(n, "translate", v.translate);
    if (now.rotate != v.rotate) writeDoubles(n, "rotate", v.rotate);
    if (now.scale != v.scale) writeDoubles(n, "scale", v.scale);
    if (now.rotatePivot != v.rotatePivot) writeDoubles(n, "rotatePivot", v.rotatePivot);
    if (now.scalePivot != v.scalePivot) writeDoubles(n, "scalePivot", v.scalePivot);
    // Codes 1-6 are stored as 0-5, the reverse of transformValues(): code 3 (zxy) is stored as 2.
    // A code outside the range leaves the stored order alone.
    if (now.order != v.order && v.order >= 1 && v.order <= 6)
        writeNumberAttribute(n, "rotateOrder", v.order - 1);
}

ZMatrix localMatrix(NodeImpl* n) {
    if (!isTransform(n)) return ZMatrix();
    const TransformValues v = transformValues(n);
    ZMatrix sm;
    sm[0][0] = v.scale.x, sm[1][1] = v.scale.y, sm[2][2] = v.scale.z;
    const ZMatrix rm = ZEulerRotation(v.rotate.x, v.rotate.y, v.rotate.z,
                                      static_cast<ZEulerRotation::RotationOrder>(v.order))
                           .asMatrix();
    ZMatrix m = sm * rm * translation(v.translate);
    // Pivots are rare; without them the product above is the whole matrix.
    if (v.scalePivot != ZVector() || v.rotatePivot != ZVector()) {
        // Scaling happens about one pivot and rotation about the other, with the neighbouring
        // translations merged. With x scale 2, scale pivot x = 1, no rotation and the other values
        // zero, x = 3 becomes 2, then 4, then 5, while x = 1 stays where it is.
        m = translation(-v.scalePivot) * sm * translation(v.scalePivot - v.rotatePivot) * rm *
            translation(v.rotatePivot + v.translate);
    }
    return m;
}

ZMatrix worldMatrix(NodeImpl* n) {
    return worldMatrix(firstPath(n));
}

// Gives the first parent for a shape with several, and null for a shape directly under the world.
NodeImpl* transformOf(NodeImpl* n) {
    if (isTransform(n)) return n;
    return parentOf(n);
}

bool isVisible(NodeImpl* n) {
    // A node without the attribute does not hide anything, and the climb ends at the first node
    // whose value is exactly 0.
    for (NodeImpl* p = n; p; p = parentOf(p))
        if (p->findAttribute("visibility") && readDouble(p, "visibility", 1) == 0.0) return false;
    return true;
}

// Stores both values even when they are unchanged, unlike setTransformValues().
void setTransform(NodeImpl* transform, const ZVector& translate, const ZVector& rotate) {
    writeDoubles(transform, "translate", translate);
    writeDoubles(transform, "rotate", rotate);
}

double numberValue(NodeImpl* n, const char* attribute, double fallback) {
    return readDouble(n, attribute, fallback);
}

void setNumberValue(NodeImpl* n, const char* attribute, double value) {
    writeNumberAttribute(n, attribute, value);
}

// Evaluates the compound once and reads each leaf at its own offset and in its own type. The
// fallback is used as a whole, never for a single component.
ZVector tripleValue(NodeImpl* n, const char* attribute, const ZVector& fallback) {
    Attribute* a = n->findAttribute(attribute);
    if (!a || a->leaves.size() != 3) return fallback;
    n->evaluate(a, -1);
    const unsigned char* p = n->valuePtr(a, -1, false);
    if (!p) return fallback;
    ZVector v;
    for (unsigned i = 0; i < 3; ++i) {
        const Leaf& leaf = a->leaves[i];
        v[i] = readNumber(p + leaf.offset, leaf.attribute->kind == AttrKind::Unit
                                               ? ZFnNumericData::kDouble
                                               : leaf.attribute->numericType);
    }
    return v;
}

// Does nothing for a missing attribute or one without exactly three leaves. Dependents are
// notified once, after the last leaf is stored.
void setTripleValue(NodeImpl* n, const char* attribute, const ZVector& value) {
    Attribute* a = n->findAttribute(attribute);
    if (!a || a->leaves.size() != 3) return;
    unsigned char* p = n->valuePtr(a, -1, true);
    if (!p) return;
    for (unsigned i = 0; i < 3; ++i) {
        const Leaf& leaf = a->leaves[i];
        writeNumber(p + leaf.offset,
                    leaf.attribute->kind == AttrKind::Unit ? ZFnNumericData::kDouble
                                                           : leaf.attribute->numericType,
                    value[i]);
    }
    propagateChange(n, a, -1);
}

}  // namespace zinnor::dag
