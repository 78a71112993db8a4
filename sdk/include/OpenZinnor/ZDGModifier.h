// ZDGModifier: changes of the graph's connections, made together and undone together.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPlug.h>

#include <vector>

/// A batch of connections and disconnections. The calls that queue an
/// operation only check that its plugs exist; `doIt` applies the queued
/// operations in the order queued, and `undoIt` takes back, in reverse order,
/// everything `doIt` applied. A command keeps its modifier to undo and redo
/// it: `undoIt`, then `doIt` again.
///
/// `doIt` is all or nothing: when an operation fails (a connection into a
/// destination that is already connected, a disconnection of plugs that are
/// not connected, plugs of different shapes, a node that no longer exists),
/// the operations it applied before are taken back and it fails with
/// kFailure, naming the operation and why. Operations queued after a `doIt`
/// are applied by the next one.
///
/// Changes are not on the undo queue by themselves.
///
/// Status codes of the queueing calls: kInvalidParameter "the source plug is
/// not a plug of a node" (or the destination), changing nothing.
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZDGModifier {
  public:
    ZDGModifier();
    virtual ~ZDGModifier();

    /// Queues a connection from an attribute of one node to one of another.
    ZStatus connect(const ZObject& sourceNode, const ZObject& sourceAttribute,
                    const ZObject& destinationNode, const ZObject& destinationAttribute);
    ZStatus connect(const ZPlug& source, const ZPlug& destination);
    /// Queues the removal of a connection.
    ZStatus disconnect(const ZObject& sourceNode, const ZObject& sourceAttribute,
                       const ZObject& destinationNode, const ZObject& destinationAttribute);
    ZStatus disconnect(const ZPlug& source, const ZPlug& destination);

    /// Applies the operations queued since the last `doIt` (all of them after
    /// an `undoIt`).
    ZStatus doIt();
    /// Takes back what `doIt` applied, newest first. Fails with kFailure when
    /// one cannot be taken back (the graph changed since), after taking back
    /// all it can.
    ZStatus undoIt();

  private:
    ZDGModifier(const ZDGModifier&) = delete;
    ZDGModifier& operator=(const ZDGModifier&) = delete;

    struct Operation {
        bool connect;
        ZPlug source, destination;
    };
    ZStatus queue(bool connect, const ZPlug& source, const ZPlug& destination);
    std::vector<Operation> m_operations;
    size_t m_applied = 0;  ///< operations applied, from the first
};
