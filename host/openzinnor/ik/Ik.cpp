/*
 * Registers the joint, effector and IK handle node types, works out which joints a handle drives,
 * and runs registered solvers on the handles that need it. A solve goes through solveHandles:
 * chainOf follows the handle's message inputs to a Chain, poseOf tells whether anything moved, and
 * solverInstance supplies a cached solver to run. Angles set meanwhile through setJointAngles are
 * logged in the report that g_recording points to. Two process-wide maps keep state between calls,
 * solver instances by name and last poses by handle; releaseSolvers drops one plugin's instances
 * and reset empties both.
 */
#include "ik/Ik.h"

#include "base/ApiAccess.h"
#include "base/Diagnostics.h"
#include "dag/Dag.h"
#include "dag/HostTypes.h"
#include "dg/Data.h"
#include "plugin/Registry.h"

#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZIkHandleGroup.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxIkSolver.h>
#include <OpenZinnor/ZPxNode.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>

namespace zinnor::ik {

namespace {

// The link lives in the connection, not in a value, so the attribute is marked as not stored.
ZObject messageAttribute(const char* longName, const char* shortName) {
    auto* a = new Attribute(AttrKind::Message, longName, shortName);
    a->setFlag(kStorable, false);
    return handleOf(a);
}

/// A kind of transform: a transform's attributes, then its own.
template <int kKind>
class TransformKindNode : public ZPxNode {
  public:
    static void* creator() { return new TransformKindNode; }
    static ZStatus initialize() {
        // compute passes this attribute on to computeTransformMatrix, so it has to be kept from
        // initialize.
        matrix = addTransformAttributes();
        // A handle gets the inputs that name its chain and solver; a joint or effector gets the
        // output those inputs connect from.
        if (kKind == ZFn::kIkHandle) {
            addAttribute(messageAttribute("startJoint", "hsj"));
            addAttribute(messageAttribute("endEffector", "hee"));
            auto* solver = new Attribute(AttrKind::Typed, "ikSolver", "hsv");
            solver->dataKind = DataKind::String;
            addAttribute(handleOf(solver));
            addAttribute(
                ZFnNumericAttribute().create("maxIterations", "mxi", ZFnNumericData::kLong, 0));
        } else {
            // Being unwritable, it serves only as the source end of a link. connectMessage finds
            // it by this exact long name.
            auto* message = new Attribute(AttrKind::Message, "message", "msg");
            message->setFlag(kWritable, false);
            message->setFlag(kStorable, false);
            addAttribute(handleOf(message));
        }
        return ZS::kSuccess;
    }
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        return computeTransformMatrix(*this, matrix, plug, block);
    }
    // Each instantiation has its own copy, so joints, effectors and handles do not overwrite one
    // another's attribute.
    static inline ZObject matrix;
};

// Follows an input back to the node connected to it. Null covers three cases: no such attribute,
// no connection, or a source that is no longer alive, so callers need just one test.
NodeImpl* sourceOf(NodeImpl* n, const char* input) {
    Attribute* a = n->findAttribute(input);
    if (!a) return nullptr;
    for (const Connection* c : n->incoming)
        if (c->dstAttr == a && c->src->alive()) return c->src;
    return nullptr;
}

std::string stringValue(NodeImpl* n, const char* name) {
    Attribute* a = n->findAttribute(name);
    if (!a) return {};
    // Evaluating first brings a connected or dirty value up to date before its storage is read.
    n->evaluate(a, -1);
    const unsigned char* p = n->valuePtr(a, -1, false);
    // Missing storage and data of another type both end as an empty string.
    auto* s = p ? dynamic_cast<StringData*>(storedData(p)) : nullptr;
    return s ? s->value : std::string();
}

void writeString(NodeImpl* n, const char* name, const std::string& value) {
    Attribute* a = n->findAttribute(name);
    if (!a) return;
    // The new value is in place before propagateChange tells dependents, so whatever they pull
    // next is the new string.
    storeData(n->valuePtr(a, -1, true), new StringData(value));
    propagateChange(n, a, -1);
}

// Links the "message" output of `from` to the named message input of `to`; sourceOf later walks
// the same link backwards.
ZStatus connectMessage(Graph& graph, NodeImpl* from, NodeImpl* to, const char* input) {
    return graph.connect(PlugRef{from, from->findAttribute("message"), -1},
                         PlugRef{to, to->findAttribute(input), -1});
}

/// Lengths below this (relative to the positions' size) count as none.
bool negligible(const ZVector& v, const ZPoint& near) {
    // The threshold grows with the distance from the origin, as rounding error does: near the
    // origin it is about 1e-12, and at x = 999 the scale is 1000 and the threshold 1e-9.
    const double scale = 1.0 + std::max({std::fabs(near.x), std::fabs(near.y), std::fabs(near.z)});
    // Written as a negated "greater than" so that a NaN length, which fails every comparison, also
    // counts as negligible.
    return !(v.length() > 1e-12 * scale);
}

// --- solver instances ---------------------------------------------------------------

struct Instance {
    // Together with `owner` this tells whether the cached solver still belongs to the current
    // registration of its name.
    ZCreatorFunction creator = nullptr;
    PluginRecord* owner = nullptr;
    std::unique_ptr<ZPxIkSolver> solver;
    int ownIterations = 1;  ///< the count the solver set for itself
};
std::map<std::string, Instance>& instances() {
    static auto* made = new std::map<std::string, Instance>;  // lives as long as the host
    return *made;
}

// --- the record of a solve ----------------------------------------------------------

SolveReport* g_recording = nullptr;

/// What a handle was when last solved: its goal, its chain's pivots and
/// angles, and the problem last reported for it.
struct HandleState {
    // Holding a reference keeps the node's address, which is the map key, from being reused while
    // the entry exists.
    Ref<NodeImpl> handle;
    bool solved = false;
    // Taken after the solve, so it includes the angles the solver left behind.
    std::vector<double> pose;
    std::string problem;
};
std::map<const NodeImpl*, HandleState>& states() {
    static auto* made = new std::map<const NodeImpl*, HandleState>;
    return *made;
}

// Flattens what a solve depends on into one list that can be compared with ==. A chain of two
// joints gives 12 numbers: three pivots of three coordinates, two angles and the iteration count.
std::vector<double> poseOf(const Chain& chain) {
    std::vector<double> pose;
    for (NodeImpl* n : {chain.handle, chain.start, chain.effector}) {
        const ZPoint p = pivotOf(n);
        pose.insert(pose.end(), {p.x, p.y, p.z});
    }
    for (double a : jointAngles(chain)) pose.push_back(a);
    pose.push_back(chain.maxIterations);
    return pose;
}

ZVector rotationOf(NodeImpl* joint) {
    return dag::tripleValue(joint, "rotate", ZVector());
}

}  // namespace

void registerIkTypes(Registry& r) {
    using Joint = TransformKindNode<ZFn::kJoint>;
    using Effector = TransformKindNode<ZFn::kIkEffector>;
    using Handle = TransformKindNode<ZFn::kIkHandle>;
    // The && chain stops at the first type that fails, so the types after it are not tried and one
    // warning covers them all.
    const bool ok =
        r.registerHostType("joint", hostTypes::kJoint, Joint::creator, Joint::initialize,
                           ZFn::kJoint, true, {ZFn::kTransform}) &&
        r.registerHostType("ikEffector", hostTypes::kIkEffector, Effector::creator,
                           Effector::initialize, ZFn::kIkEffector, true, {ZFn::kTransform}) &&
        r.registerHostType("ikHandle", hostTypes::kIkHandle, Handle::creator, Handle::initialize,
                           ZFn::kIkHandle, true, {ZFn::kTransform});
    if (!ok)
        diagnostics().warn(
            "the host's IK types could not all be registered (a name or id is taken)");
}

// Null is accepted and answers false, which lets callers pass the result of sourceOf or a parent
// lookup directly.
bool isJoint(const NodeImpl* n) {
    return n && n->type->apiType == ZFn::kJoint;
}
bool isEffector(const NodeImpl* n) {
    return n && n->type->apiType == ZFn::kIkEffector;
}
bool isHandle(const NodeImpl* n) {
    return n && n->type->apiType == ZFn::kIkHandle;
}

// Builds the chain in a local and copies it to `out` only on success, so a failed call leaves the
// caller's chain untouched. The solver's name is read but not looked up; solverInstance does that.
ZStatus chainOf(NodeImpl* handle, Chain& out) {
    if (!isHandle(handle)) return ZStatus(ZS::kInvalidParameter, "not an IK handle");
    Chain c;
    c.handle = handle;
    c.start = sourceOf(handle, "startJoint");
    c.effector = sourceOf(handle, "endEffector");
    if (!isJoint(c.start))
        return ZStatus(ZS::kFailure, "IK handle '" + handle->name + "' has no start joint");
    if (!isEffector(c.effector))
        return ZStatus(ZS::kFailure, "IK handle '" + handle->name + "' has no end effector");
    // Climbs from the effector towards the root and collects joints until it meets the start
    // joint. A node of another type between them ends the climb, so a chain consists of joints
    // without gaps.
    for (NodeImpl* j = dag::parentOf(c.effector); j; j = dag::parentOf(j)) {
        if (!isJoint(j)) break;
        c.joints.push_back(j);
        if (j == c.start) break;
    }
    // An empty list means the effector's parent is not a joint; a different last joint means the
    // climb ended before reaching the start.
    if (c.joints.empty() || c.joints.back() != c.start)
        return ZStatus(ZS::kFailure, "the effector '" + c.effector->name + "' of IK handle '" +
                                         handle->name + "' is not below its start joint '" +
                                         c.start->name + "'");
    // For a start j1 and an end j3 the climb gathered j3, j2, j1; callers rely on j1, j2, j3.
    std::reverse(c.joints.begin(), c.joints.end());
    c.solver = stringValue(handle, "ikSolver");
    const double mi = dag::numberValue(handle, "maxIterations", 0);
    // Values outside 1 to 1e6, and NaN, become 0, which solveHandles takes as "use the solver's
    // own count". The range test also keeps the cast to int in range.
    c.maxIterations = mi >= 1 && mi <= 1e6 ? static_cast<int>(mi) : 0;
    out = c;
    return ZS::kSuccess;
}

ZPoint pivotOf(NodeImpl* transform) {
    const dag::TransformValues v = dag::transformValues(transform);
    // The pivot plus the translation lies in the parent's space, so the parent's world matrix
    // takes it to world space. Only the first path is used for a transform that has several.
    return ZPoint(v.rotatePivot + v.translate) * dag::parentMatrix(dag::firstPath(transform));
}

std::vector<double> jointAngles(const Chain& chain) {
    std::vector<double> angles;
    angles.reserve(chain.joints.size());
    for (NodeImpl* j : chain.joints) angles.push_back(dag::numberValue(j, "rotateZ", 0));
    return angles;
}

// Both checks run over the whole input before the first joint is touched, which is what makes a
// failed call change nothing.
ZStatus setJointAngles(const Chain& chain, const std::vector<double>& angles) {
    if (angles.size() != chain.joints.size())
        return ZStatus(ZS::kInvalidParameter, "the chain of '" + chain.handle->name + "' has " +
                                                  std::to_string(chain.joints.size()) +
                                                  " joints, not " + std::to_string(angles.size()));
    for (double a : angles)
        if (!std::isfinite(a))
            return ZStatus(ZS::kInvalidParameter, "a joint angle must be a finite number");
    for (size_t i = 0; i < angles.size(); ++i) {
        NodeImpl* j = chain.joints[i];
        const ZVector before = rotationOf(j);
        // An angle that is already exact is skipped, so it neither dirties dependents nor adds an
        // entry to the report.
        if (before.z == angles[i]) continue;
        dag::setNumberValue(j, "rotateZ", angles[i]);
        // The rotation is read again after the store, so `after` holds what the joint really has
        // now. Outside a solve g_recording is null and nothing is logged.
        if (g_recording) g_recording->changes.push_back({Ref<NodeImpl>(j), before, rotationOf(j)});
    }
    return ZS::kSuccess;
}

ZStatus createJoint(const Registry& registry, Graph& graph, NodeImpl* parent,
                    const ZPoint& position, const std::string& name, NodeImpl*& joint) {
    if (parent && !dag::isTransform(parent))
        return ZStatus(ZS::kInvalidParameter, "'" + parent->name + "' cannot have children");
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return ZStatus(ZS::kInvalidParameter, "a joint's position must be finite");
    ZMatrix parentWorld;
    if (parent) {
        parentWorld = dag::worldMatrix(parent);
        const double det = parentWorld.det3x3();
        // The position is converted with the inverse of this matrix, and a zero determinant means
        // there is none. Testing here comes before any node exists, so there is nothing to undo.
        if (!std::isfinite(det) || det == 0.0)
            return ZStatus(
                ZS::kInvalidParameter,
                "'" + parent->name + "' is scaled flat; a joint cannot be placed below it");
    }
    Ref<NodeImpl> made;
    ZStatus s = graph.create(registry.nodeType("joint"), name.empty() ? "joint1" : name, made);
    if (!s) return s;
    if (parent) {
        s = dag::setParent(made.get(), parent);
        if (!s) {
            // The joint is already in the graph at this point and has to be removed again for the
            // call to leave nothing behind.
            graph.destroy(made.get());
            return s;
        }
    }
    // Rebuilding the point from x, y and z drops any w the caller passed. Under a parent that is
    // only moved to (5, 0, 0), a world position of (7, 0, 0) becomes a translation of (2, 0, 0).
    const ZPoint local = ZPoint(position.x, position.y, position.z) * parentWorld.inverse();
    dag::setTripleValue(made.get(), "translate", ZVector(local.x, local.y, local.z));
    joint = made.get();
    return ZS::kSuccess;
}

ZStatus createHandle(const Registry& registry, Graph& graph, NodeImpl* start, NodeImpl* end,
                     const std::string& solver, const std::string& name, NodeImpl*& handle,
                     NodeImpl*& effector) {
    if (!isJoint(start))
        return ZStatus(ZS::kInvalidParameter,
                       "'" + (start ? start->name : std::string("?")) + "' is not a joint");
    if (!isJoint(end))
        return ZStatus(ZS::kInvalidParameter,
                       "'" + (end ? end->name : std::string("?")) + "' is not a joint");
    bool below = false;
    // The walk begins at the parent of `end`, so passing the same joint twice is refused, as is a
    // chain broken by a node that is not a joint.
    for (NodeImpl* j = dag::parentOf(end); j && !below; j = dag::parentOf(j)) {
        if (!isJoint(j)) break;
        below = j == start;
    }
    if (!below)
        return ZStatus(ZS::kInvalidParameter, "the end joint '" + end->name +
                                                  "' is not below the start joint '" + start->name +
                                                  "': there is no chain");
    const ZPoint s = pivotOf(start), e = pivotOf(end);
    // solveHandles refuses chains of no length by the same test, so such a handle could not be
    // solved at first.
    if (negligible(e - s, s))
        return ZStatus(ZS::kInvalidParameter,
                       "the chain from '" + start->name + "' to '" + end->name + "' has no length");
    Ref<NodeImpl> eff, h;
    ZStatus st = graph.create(registry.nodeType("ikEffector"), "effector1", eff);
    if (!st) return st;
    st = dag::setParent(eff.get(), end);
    if (st) st = graph.create(registry.nodeType("ikHandle"), name.empty() ? "ikHandle1" : name, h);
    if (st) {
        // The handle has no parent, so its translation is a world position and the goal starts
        // where the chain already ends.
        dag::setTripleValue(h.get(), "translate", ZVector(e.x, e.y, e.z));
        writeString(h.get(), "ikSolver", solver);
        st = connectMessage(graph, start, h.get(), "startJoint");
        if (st) st = connectMessage(graph, eff.get(), h.get(), "endEffector");
    }
    if (!st) {
        // The handle may not have been made when an earlier step failed, but the effector always
        // exists here.
        if (h) graph.destroy(h.get());
        graph.destroy(eff.get());
        return st;
    }
    handle = h.get();
    effector = eff.get();
    return ZS::kSuccess;
}

// Keeps one instance per solver name, shared by all handles that use it. `error` should be empty
// on entry, since a leftover text would hide the message for a creator that returns null; on
// success it is not written.
ZPxIkSolver* solverInstance(const Registry& registry, const std::string& name, std::string& error) {
    const SolverEntry* entry = registry.solver(name);
    if (!entry) {
        error = "no IK solver named '" + name + "' is registered";
        return nullptr;
    }
    Instance& in = instances()[name];
    // A name registered again by another plugin or with another creator fails this test and gets a
    // new instance.
    if (in.solver && in.creator == entry->creator && in.owner == entry->owner.plugin)
        return in.solver.get();
    in.solver.reset();
    ZPxIkSolver* made = nullptr;
    try {
        made = static_cast<ZPxIkSolver*>(entry->creator());
    } catch (const std::exception& e) {
        error = "the creator of IK solver '" + name + "' failed: " + e.what();
    } catch (...) {
        error = "the creator of IK solver '" + name + "' failed";
    }
    if (!made) {
        if (error.empty()) error = "the creator of IK solver '" + name + "' made nothing";
        // Removes the empty entry made by the lookup above. `in` refers to that entry, so it must
        // not be used after this.
        instances().erase(name);
        return nullptr;
    }
    in.solver.reset(made);
    in.creator = entry->creator;
    in.owner = entry->owner.plugin;
    // Read before the host sets any count, because solveHandles overwrites the solver's value for
    // each handle.
    in.ownIterations = made->maxIterations();
    return made;
}

// Deleting an instance runs its destructor, which is plugin code, so this must happen while the
// plugin is still loaded.
void releaseSolvers(const PluginRecord* plugin) {
    auto& all = instances();
    for (auto it = all.begin(); it != all.end();)
        it = it->second.owner == plugin ? all.erase(it) : std::next(it);
}

void reset() {
    instances().clear();
    states().clear();
}

void solveHandles(const Registry& registry, Graph& graph, const std::vector<NodeImpl*>& only,
                  bool force, SolveReport& report) {
    // Forget handles that are gone (one put back by undo is solved afresh).
    auto& known = states();
    for (auto it = known.begin(); it != known.end();)
        it = it->second.handle->alive() ? std::next(it) : known.erase(it);

    std::vector<NodeImpl*> handles;
    if (only.empty()) {
        // The handles are gathered before any solver runs, so plugin code never runs while the
        // graph's node list is being walked.
        for (const Ref<NodeImpl>& n : graph.nodes())
            if (isHandle(n.get()) && n->alive()) handles.push_back(n.get());
    } else {
        handles = only;
        // Naming handles means solving them even if nothing moved, and reporting a problem even if
        // it was reported before.
        force = true;
    }
    SolveReport* outer = g_recording;
    // From here until the end of the loop setJointAngles logs into this report. The earlier target
    // is saved and put back, so a nested run does not lose the outer one.
    g_recording = &report;
    for (NodeImpl* h : handles) {
        HandleState& state = known[h];
        state.handle = Ref<NodeImpl>(h);
        // An unchanged text is reported once unless forced. Clearing `solved` means the handle is
        // tried again on every run until it succeeds.
        auto problem = [&](const std::string& text) {
            if (text != state.problem || force) report.problems.push_back(text);
            state.problem = text;
            state.solved = false;
        };
        Chain chain;
        ZStatus s = chainOf(h, chain);
        if (!s) {
            problem(s.errorString().str());
            continue;
        }
        const std::vector<double> pose = poseOf(chain);
        // The comparison is exact, so the smallest move of the goal or chain triggers a new solve.
        if (!force && state.solved && pose == state.pose) continue;
        const ZPoint start = pivotOf(chain.start);
        if (negligible(pivotOf(chain.effector) - start, start)) {
            problem("IK handle '" + h->name + "': the chain from '" + chain.start->name +
                    "' has no length; it is left as it is");
            continue;
        }
        if (negligible(pivotOf(h) - start, start)) {
            problem("IK handle '" + h->name + "': the goal is at the start joint '" +
                    chain.start->name + "'; the chain is left as it is");
            continue;
        }
        std::string why;
        ZPxIkSolver* solver = solverInstance(registry, chain.solver, why);
        if (!solver) {
            problem("IK handle '" + h->name + "': " + why);
            continue;
        }
        ZIkHandleGroup group;
        group.add(handleOf(h));
        // The instance is shared, so the count is set for every handle. If one handle asks for 50
        // and the next has 0, the second gets the solver's own count back instead of 50.
        solver->setMaxIterations(chain.maxIterations > 0 ? chain.maxIterations
                                                         : instances()[chain.solver].ownIterations);
        solver->setHandleGroup(&group);
        ZStatus result;
        try {
            result = solver->preSolve();
            if (result) result = solver->solve();
            // postSolve runs even when preSolve or solve returned a failure, and is told that
            // result. Its own failure counts only if the earlier steps succeeded, so the first
            // cause is the one reported.
            const ZStatus post = solver->postSolve(result);
            if (result) result = post;
        } catch (const std::exception& e) {
            result = ZStatus(ZS::kFailure, std::string("it threw: ") + e.what());
        } catch (...) {
            result = ZStatus(ZS::kFailure, "it threw");
        }
        // The group is a local of this loop while the solver outlives it, so the pointer is
        // cleared. The handlers above swallow exceptions, so a throwing solver gets here too.
        solver->setHandleGroup(nullptr);
        if (!result) {
            problem("IK handle '" + h->name + "': solver '" + chain.solver +
                    "' failed: " + result.errorString().str());
            continue;
        }
        state.solved = true;
        state.problem.clear();
        // Taken again because the solve itself turned the joints; keeping the earlier pose would
        // make the next run see a change and solve again.
        state.pose = poseOf(chain);
        report.solved.push_back(h->name);
    }
    g_recording = outer;
}

}  // namespace zinnor::ik
