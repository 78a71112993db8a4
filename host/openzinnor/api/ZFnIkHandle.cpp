// ZFnIkJoint, ZFnIkEffector and ZFnIkHandle: the IK kinds of transform.
#include "HostState.h"
#include "api/DagSupport.h"
#include "api/Support.h"
#include "ik/Ik.h"

#include <OpenZinnor/ZFnIkEffector.h>
#include <OpenZinnor/ZFnIkHandle.h>
#include <OpenZinnor/ZFnIkJoint.h>
#include <OpenZinnor/ZPlug.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

/// Refers `fn` to `n` when it is of `kind`, or to nothing.
template <class Fn, class Target>
ZStatus attach(Fn& fn, const Target& target, NodeImpl* n, ZFn::Type kind, const char* what) {
    // The null and alive tests come first because the type is read through the pointer. The kind
    // must match exactly, so a plain transform is refused as a joint.
    if (!n || !n->alive() || n->type->apiType != kind) {
        // Passing an empty object makes setObject clear both node and path. Its own error is
        // dropped in favour of the more precise message below.
        fn.ZFnDagNode::setObject(ZObject());
        return ZStatus(ZS::kInvalidParameter, std::string("not ") + what);
    }
    // The type of target picks the overload: an object is attached by its first path, whereas a
    // path is kept as given, which matters for instanced nodes.
    return fn.ZFnDagNode::setObject(target);
}

}  // namespace

// --- joints ------------------------------------------------------------------------

ZFnIkJoint::ZFnIkJoint() = default;
ZFnIkJoint::ZFnIkJoint(const ZObject& joint, ZStatus* status) {
    setStatus(status, attach(*this, joint, nodeFromObject(joint), ZFn::kJoint, "a joint"));
}
ZFnIkJoint::ZFnIkJoint(const ZDagPath& path, ZStatus* status) {
    // The kind is judged by the node at the end of the path, while the path itself is what gets
    // attached.
    setStatus(status, attach(*this, path, endOf(path), ZFn::kJoint, "a joint"));
}
ZFnIkJoint::~ZFnIkJoint() = default;

ZObject ZFnIkJoint::create(const ZObject& parent, const ZPoint& position, const ZString& name,
                           ZStatus* status) {
    HostState& h = hostState();
    NodeImpl* p = parent.isNull() ? nullptr : nodeFromObject(parent);
    // A null parent is allowed and reaches createJoint as a null pointer. A parent that is given
    // but does not resolve is an error, so the joint is not silently made without it.
    if (!parent.isNull() && !p) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "the parent is not a node"));
        return ZObject();
    }
    NodeImpl* made = nullptr;
    ZStatus s = ik::createJoint(h.registry, h.graph, p, position, name.str(), made);
    setStatus(status, s);
    if (!s) return ZObject();
    // Done only after success, so a failed create keeps the function set on its previous joint.
    ZFnDagNode::setObject(handleOf(made));
    return handleOf(made);
}

// --- effectors -----------------------------------------------------------------------

ZFnIkEffector::ZFnIkEffector() = default;
ZFnIkEffector::ZFnIkEffector(const ZObject& effector, ZStatus* status) {
    setStatus(status, attach(*this, effector, nodeFromObject(effector), ZFn::kIkEffector,
                             "an IK effector"));
}
ZFnIkEffector::ZFnIkEffector(const ZDagPath& path, ZStatus* status) {
    setStatus(status, attach(*this, path, endOf(path), ZFn::kIkEffector, "an IK effector"));
}
ZFnIkEffector::~ZFnIkEffector() = default;

// --- handles ---------------------------------------------------------------------------

ZFnIkHandle::ZFnIkHandle() = default;
ZFnIkHandle::ZFnIkHandle(const ZObject& handle, ZStatus* status) {
    setStatus(status,
              attach(*this, handle, nodeFromObject(handle), ZFn::kIkHandle, "an IK handle"));
}
ZFnIkHandle::ZFnIkHandle(const ZDagPath& path, ZStatus* status) {
    setStatus(status, attach(*this, path, endOf(path), ZFn::kIkHandle, "an IK handle"));
}
ZFnIkHandle::~ZFnIkHandle() = default;

namespace {

/// The node linked into `input` of a handle.
ZStatus linked(const ZObject& handle, const char* input, ZFn::Type kind, const char* what,
               ZDagPath& path) {
    NodeImpl* h = nodeFromObject(handle);
    if (!h) return noNode();
    Attribute* a = h->findAttribute(input);
    // The link is stored as a connection into the named input, so the incoming connections are
    // searched for one that ends at that attribute. Its source must be alive and of the wanted
    // kind; the first match wins.
    for (const Connection* c : h->incoming)
        if (c->dstAttr == a && c->src->alive() && c->src->type->apiType == kind) {
            // A connection names a node and not an instance, so the first path stands for it.
            path = firstPathOf(c->src);
            return ZS::kSuccess;
        }
    // A missing link is kFailure, whereas a function set without a node gives kInvalidParameter
    // through noNode. The path argument is left unchanged in both cases.
    return ZStatus(ZS::kFailure, "IK handle '" + h->name + "' has no " + what);
}

}  // namespace

ZStatus ZFnIkHandle::getStartJoint(ZDagPath& path) const {
    return linked(m_node, "startJoint", ZFn::kJoint, "start joint", path);
}

ZStatus ZFnIkHandle::getEffector(ZDagPath& path) const {
    return linked(m_node, "endEffector", ZFn::kIkEffector, "end effector", path);
}

ZString ZFnIkHandle::solverName(ZStatus* status) const {
    NodeImpl* h = nodeFromObject(m_node);
    // The status covers only whether there is a node; the result of reading the plug is not added
    // to it.
    setStatus(status, h ? ZStatus(ZS::kSuccess) : noNode());
    if (!h) return ZString();
    ZPlug plug(m_node, handleOf(h->findAttribute("ikSolver")));
    return plug.asString();
}

ZStatus ZFnIkHandle::setSolver(const ZString& name) {
    NodeImpl* h = nodeFromObject(m_node);
    if (!h) return noNode();
    ZPlug plug(m_node, handleOf(h->findAttribute("ikSolver")));
    // The name is not looked up here; the status is whatever setting the plug returns.
    return plug.setValue(name);
}

ZObject ZFnIkHandle::create(const ZDagPath& startJoint, const ZDagPath& endJoint,
                            const ZString& solver, const ZString& name, ZStatus* status) {
    HostState& h = hostState();
    NodeImpl* handle = nullptr;
    NodeImpl* effector = nullptr;
    // The joints are taken from the ends of the two paths, so which instance each path runs
    // through is not passed on.
    ZStatus s = ik::createHandle(h.registry, h.graph, endOf(startJoint), endOf(endJoint),
                                 solver.str(), name.str(), handle, effector);
    setStatus(status, s);
    if (!s) return ZObject();
    ZFnDagNode::setObject(handleOf(handle));
    // Only the handle is attached and returned. The effector is not handed out here; getEffector
    // finds it later through the handle's endEffector input.
    return handleOf(handle);
}
