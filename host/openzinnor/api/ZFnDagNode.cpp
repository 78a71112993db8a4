// ZFnDagNode over the DAG.
#include "HostState.h"
#include "api/DagSupport.h"
#include "api/Support.h"
#include "dag/Shapes.h"

#include <OpenZinnor/ZDagPathArray.h>
#include <OpenZinnor/ZFnDagNode.h>

#include <algorithm>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Lets a caller inspect, create and rearrange nodes of the DAG. Both setObject overloads keep
// m_node and m_path as a pair: the node answers questions about parents, instances and the local
// matrix, while the path answers those about names and children. Queries resolve m_node again on
// each call, so they report noNode once it no longer resolves. Creation and the parenting calls
// hand the actual work to the dag functions and the host's graph.
ZStatus notDag() {
    return ZStatus(ZS::kInvalidParameter, "not a DAG node");
}

}  // namespace

ZFnDagNode::ZFnDagNode() = default;
ZFnDagNode::ZFnDagNode(const ZObject& node, ZStatus* status) {
    setStatus(status, setObject(node));
}
ZFnDagNode::ZFnDagNode(const ZDagPath& path, ZStatus* status) {
    setStatus(status, setObject(path));
}
ZFnDagNode::~ZFnDagNode() = default;

ZStatus ZFnDagNode::setObject(const ZDagPath& path) {
    NodeImpl* n = endOf(path);
    // A refused path empties both members, so the function set never goes on answering for the
    // node it held before.
    if (!n || !n->alive() || !dag::isDag(n)) {
        m_node = ZObject();
        m_path = ZDagPath();
        return notDag();
    }
    m_node = handleOf(n);
    m_path = path;
    return ZS::kSuccess;
}

ZStatus ZFnDagNode::setObject(const ZObject& node) {
    NodeImpl* n = nodeFromObject(node);
    if (!dag::isDag(n)) {
        m_node = ZObject();
        m_path = ZDagPath();
        return notDag();
    }
    m_node = node;
    // An object does not say which instance is meant, so the first path is chosen. Names and other
    // path queries then speak for that instance; attach by path to select another.
    m_path = firstPathOf(n);
    return ZS::kSuccess;
}

ZObject ZFnDagNode::create(const ZString& typeName, const ZString& name, const ZObject& parent,
                           ZStatus* status) {
    HostState& h = hostState();
    NodeType* type = h.registry.nodeType(typeName.str());
    ZStatus s;
    // p is null both for no parent and for a parent that does not resolve. The checks below tell
    // them apart with parent.isNull(), and only the second is an error.
    NodeImpl* p = parent.isNull() ? nullptr : nodeFromObject(parent);
    // The order matters: the type must be known to exist before apiType and dag are read from it.
    if (!type || !type->registered)
        s = ZStatus(ZS::kInvalidParameter, "unknown node type '" + typeName.str() + "'");
    else if (type->apiType == ZFn::kWorld)
        s = ZStatus(ZS::kInvalidParameter, "the world is made by the host, not created");
    else if (!type->dag)
        s = ZStatus(ZS::kInvalidParameter, "'" + typeName.str() + "' is not a DAG node type");
    else if (!parent.isNull() && !dag::isTransform(p))
        s = ZStatus(ZS::kInvalidParameter,
                    p ? "'" + p->name + "' is a shape; only transforms have children"
                      : std::string("the parent is not a node"));
    if (!s) {
        setStatus(status, s);
        return ZObject();
    }
    // made is the node asked for and top is the one handed back. They differ only for a shape
    // created without a parent, where top is the transform above it.
    NodeImpl* made = nullptr;
    NodeImpl* top = nullptr;
    if (!p && !dag::isTransformType(type)) {
        // A shape of its own under the world comes with a transform.
        s = dag::createShape(h.registry, h.graph, type->name, name.str(), type->name, top, made);
    } else {
        Ref<NodeImpl> node;
        s = h.graph.create(type, name.str(), node);
        if (s && p) {
            // The node already exists in the graph when parenting is tried, so a refused parent
            // means destroying it again; otherwise a failed create would leave a stray node.
            s = dag::setParent(node.get(), p);
            if (!s) h.graph.destroy(node.get());
        }
        if (s) made = top = node.get();
    }
    setStatus(status, s);
    if (!s) return ZObject();
    // The function set moves to the new node itself while the caller gets top. For a parentless
    // shape that means it is attached to the shape but returns the transform. A failed create
    // returns earlier and keeps the previous attachment.
    setObject(handleOf(made));
    return handleOf(top);
}

unsigned ZFnDagNode::parentCount(ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    return n ? static_cast<unsigned>(dag::parentsOf(n).size()) : 0;
}

ZObject ZFnDagNode::parent(unsigned index, ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    if (!n) {
        setStatus(status, noNode());
        return ZObject();
    }
    const std::vector<NodeImpl*> parents = dag::parentsOf(n);
    // With two parents, indices 0 and 1 are valid and 2 is refused.
    if (index >= parents.size()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "no parent " + std::to_string(index)));
        return ZObject();
    }
    setStatus(status, ZS::kSuccess);
    return handleOf(parents[index]);
}

unsigned ZFnDagNode::childCount(ZStatus* status) const {
    if (!nodeFromObject(m_node)) {
        setStatus(status, noNode());
        return 0;
    }
    // Children are asked of the path, which also sets the final status; the check above only
    // covers a node that is gone.
    return m_path.childCount(status);
}

ZObject ZFnDagNode::child(unsigned index, ZStatus* status) const {
    if (!nodeFromObject(m_node)) {
        setStatus(status, noNode());
        return ZObject();
    }
    return m_path.child(index, status);
}

bool ZFnDagNode::isChildOf(const ZObject& node, ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    if (!n) return false;
    const std::vector<NodeImpl*> parents = dag::parentsOf(n);
    // Compares node pointers, not handles, and looks at direct parents only, so a grandparent
    // gives false.
    return std::find(parents.begin(), parents.end(), nodeFromObject(node)) != parents.end();
}

bool ZFnDagNode::isParentOf(const ZObject& node, ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    if (!n) return false;
    const std::vector<NodeImpl*> kids = dag::childrenOf(n);
    return std::find(kids.begin(), kids.end(), nodeFromObject(node)) != kids.end();
}

ZStatus ZFnDagNode::addChild(const ZObject& child, bool keepExistingParents) {
    NodeImpl* n = nodeFromObject(m_node);
    if (!n) return noNode();
    NodeImpl* c = nodeFromObject(child);
    if (!c) return ZStatus(ZS::kInvalidParameter, "the child is not a node");
    // Keeping the existing parents adds n beside them, which instances a child that already had
    // one; otherwise n takes their place.
    return keepExistingParents ? dag::addParent(c, n) : dag::setParent(c, n);
}

ZStatus ZFnDagNode::removeChild(const ZObject& child) {
    NodeImpl* n = nodeFromObject(m_node);
    if (!n) return noNode();
    NodeImpl* c = nodeFromObject(child);
    const std::vector<NodeImpl*> kids = dag::childrenOf(n);
    // Checked here so that a node that is not a direct child is refused by name before the DAG is
    // touched; an object that is no node is reported as 'null'.
    if (!c || std::find(kids.begin(), kids.end(), c) == kids.end())
        return ZStatus(ZS::kInvalidParameter, "'" + (c ? c->name : std::string("null")) +
                                                  "' is not a child of '" + n->name + "'");
    // n is passed as the parent to leave, because an instanced child may have others.
    return dag::reparent(c, n, nullptr);
}

ZStatus ZFnDagNode::getPath(ZDagPath& path) const {
    if (!nodeFromObject(m_node)) return noNode();
    // Written only on success, so on failure the caller's path is untouched and dagPath returns a
    // default one.
    path = m_path;
    return ZS::kSuccess;
}

ZDagPath ZFnDagNode::dagPath(ZStatus* status) const {
    ZDagPath p;
    setStatus(status, getPath(p));
    return p;
}

ZStatus ZFnDagNode::getAllPaths(ZDagPathArray& paths) const {
    if (!nodeFromObject(m_node)) return noNode();
    return ZDagPath::getAllPathsTo(m_node, paths);
}

ZString ZFnDagNode::fullPathName(ZStatus* status) const {
    if (!nodeFromObject(m_node)) {
        setStatus(status, noNode());
        return ZString();
    }
    return m_path.fullPathName(status);
}

ZString ZFnDagNode::partialPathName(ZStatus* status) const {
    if (!nodeFromObject(m_node)) {
        setStatus(status, noNode());
        return ZString();
    }
    return m_path.partialPathName(status);
}

bool ZFnDagNode::isInstanced(ZStatus* status) const {
    if (!nodeFromObject(m_node)) {
        setStatus(status, noNode());
        return false;
    }
    return m_path.isInstanced(status);
}

unsigned ZFnDagNode::instanceCount(ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    // Counts paths, not parents: a shape with one parent transform that itself sits under two
    // groups has one parent but two instances.
    return n ? static_cast<unsigned>(dag::pathsTo(n).size()) : 0;
}

ZMatrix ZFnDagNode::transformationMatrix(ZStatus* status) const {
    NodeImpl* n = nodeFromObject(m_node);
    setStatus(status, n ? ZStatus(ZS::kSuccess) : noNode());
    // This is the node's own matrix, without its ancestors, so it does not depend on which path is
    // attached.
    return n ? dag::localMatrix(n) : ZMatrix();
}
