#include "dag/Dag.h"

#include "dag/DagInfo.h"
#include "dag/GeometryShapes.h"

#include "dg/Data.h"

#include <Foundation/ZEulerRotation.h>

#include <algorithm>

namespace zinnor::dag {

namespace {

const std::vector<NodeImpl*> kNoChildren;

/// The node's place in the tree; null for a node never put in it.
DagInfo* info(const NodeImpl* n) {
    return static_cast<DagInfo*>(n->extension.get());
}

/// The same, made on first use.
DagInfo& ensureInfo(NodeImpl* n) {
    if (!n->extension) n->extension = std::make_unique<DagInfo>(n);
    return *info(n);
}

double readDouble(NodeImpl* n, const char* name, double fallback) {
    Attribute* a = n->findAttribute(name);
    if (!a) return fallback;
    n->evaluate(a, -1);
    const unsigned char* p = n->valuePtr(a, -1, false);
    return p ? readNumber(p, a->kind == AttrKind::Unit ? ZFnNumericData::kDouble : a->numericType)
             : fallback;
}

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

}  // namespace

bool isDag(const NodeImpl* n) {
    return n && n->type->dag;
}
bool isTransform(const NodeImpl* n) {
    return n && n->type->apiType == ZFn::kTransform;
}

NodeImpl* parentOf(const NodeImpl* n) {
    const DagInfo* d = n ? info(n) : nullptr;
    if (!d || d->parents.empty()) return nullptr;
    return d->parents.front();
}

const std::vector<NodeImpl*>& childrenOf(const NodeImpl* n) {
    const DagInfo* d = n ? info(n) : nullptr;
    return d ? d->children : kNoChildren;
}

std::vector<NodeImpl*> roots(const Graph& graph) {
    std::vector<NodeImpl*> out;
    for (auto& n : graph.nodes())
        if (isDag(n.get()) && !parentOf(n.get())) out.push_back(n.get());
    return out;
}

ZStatus setParent(NodeImpl* child, NodeImpl* parent) {
    if (!isDag(child))
        return ZStatus(ZS::kInvalidParameter, "'" + child->name + "' is not a DAG node");
    if (parent && !isDag(parent))
        return ZStatus(ZS::kInvalidParameter, "'" + parent->name + "' is not a DAG node");
    if (parent && !isTransform(parent))
        return ZStatus(ZS::kInvalidParameter,
                       "'" + parent->name + "' is a shape; only transforms have children");
    for (NodeImpl* p = parent; p; p = parentOf(p))
        if (p == child)
            return ZStatus(ZS::kInvalidParameter,
                           "'" + child->name + "' cannot be put under itself");
    DagInfo& placed = ensureInfo(child);
    if (NodeImpl* old = parentOf(child)) {
        auto& c = info(old)->children;
        c.erase(std::remove(c.begin(), c.end(), child), c.end());
    }
    placed.parents.clear();
    if (parent) {
        placed.parents.push_back(parent);
        ensureInfo(parent).children.push_back(child);
    }
    dirtyWorldSpace(child);  // new transforms above: new world-space values below
    return ZS::kSuccess;
}

void nodeRemoved(NodeImpl* n) {
    const DagInfo* d = info(n);
    if (!d) return;
    for (NodeImpl* p : d->parents) {
        auto& c = info(p)->children;
        c.erase(std::remove(c.begin(), c.end(), n), c.end());
    }
}

void nodeRestored(NodeImpl* n) {
    const DagInfo* d = info(n);
    if (!d) return;
    for (NodeImpl* p : d->parents) {
        if (!p->alive()) continue;
        auto& c = info(p)->children;
        if (std::find(c.begin(), c.end(), n) == c.end()) c.push_back(n);
    }
}

void descendants(NodeImpl* n, std::vector<NodeImpl*>& out) {
    for (NodeImpl* c : childrenOf(n)) {
        out.push_back(c);
        descendants(c, out);
    }
}

ZMatrix localMatrix(NodeImpl* n) {
    if (!isTransform(n)) return ZMatrix();
    const ZVector t(readDouble(n, "translateX", 0), readDouble(n, "translateY", 0),
                    readDouble(n, "translateZ", 0));
    const ZVector r(readDouble(n, "rotateX", 0), readDouble(n, "rotateY", 0),
                    readDouble(n, "rotateZ", 0));
    const ZVector s(readDouble(n, "scaleX", 1), readDouble(n, "scaleY", 1),
                    readDouble(n, "scaleZ", 1));
    const int order = static_cast<int>(readDouble(n, "rotateOrder", 0));
    ZMatrix sm;
    sm[0][0] = s.x, sm[1][1] = s.y, sm[2][2] = s.z;
    // The attribute's orders 0-5 (xyz, yzx, zxy, xzy, yxz, zyx; the first letter is
    // applied first) are the rotation order codes 1-6; anything else counts as xyz.
    const ZEulerRotation::RotationOrder ro =
        order >= 0 && order <= 5 ? static_cast<ZEulerRotation::RotationOrder>(order + 1)
                                 : ZEulerRotation::kXYZ;
    const ZMatrix rm = ZEulerRotation(r.x, r.y, r.z, ro).asMatrix();
    ZMatrix tm;
    tm[3][0] = t.x, tm[3][1] = t.y, tm[3][2] = t.z;
    return sm * rm * tm;
}

ZMatrix worldMatrix(NodeImpl* n) {
    ZMatrix m;
    int guard = 0;
    for (NodeImpl* p = n; p && guard < 10000; p = parentOf(p), ++guard) m = m * localMatrix(p);
    return m;
}

NodeImpl* transformOf(NodeImpl* n) {
    if (isTransform(n)) return n;
    return parentOf(n);
}

bool isVisible(NodeImpl* n) {
    for (NodeImpl* p = n; p; p = parentOf(p))
        if (p->findAttribute("visibility") && readDouble(p, "visibility", 1) == 0.0) return false;
    return true;
}

void setTransform(NodeImpl* transform, const ZVector& translate, const ZVector& rotate) {
    writeDoubles(transform, "translate", translate);
    writeDoubles(transform, "rotate", rotate);
}

DagInfo::~DagInfo() {
    auto forget = [this](std::vector<NodeImpl*>& list) {
        list.erase(std::remove(list.begin(), list.end(), owner), list.end());
    };
    for (NodeImpl* p : parents)
        if (DagInfo* d = info(p)) forget(d->children);
    for (NodeImpl* c : children)
        if (DagInfo* d = info(c)) forget(d->parents);
}

bool DagInfo::answersFor(const NodeImpl& node, ZFn::Type kind) const {
    if (node.type->apiType != ZFn::kTransform || kind == ZFn::kTransform || kind == ZFn::kDagNode)
        return false;
    for (NodeImpl* c : children)
        if (c->alive() && c->type->apiType != ZFn::kTransform && c->hasFn(kind)) return true;
    return false;
}

}  // namespace zinnor::dag
