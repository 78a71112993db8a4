// ZPxContext: the base class of tool contexts.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZEvent.h>

/// An interactive tool: a plug-in class derived from ZPxContext, made by its
/// context command (ZPxContextCommand::makeObj) and owned by the host, which
/// deletes it through the virtual destructor (when its plug-in unloads at the
/// latest).
///
/// Protocol: the host makes a context current with `setToolTo`, calls
/// `toolOnSetup` then passes the view's mouse events (`doPress`, `doDrag`,
/// `doHold`, `doRelease`, each with the event, which lives only during the
/// call), and calls `toolOffCleanup` when another tool becomes current. All
/// calls come on the host's thread, one at a time.
///
/// Every base handler does nothing; those that return a status succeed. A
/// context overrides only what it needs.
///
/// This version of the host records context commands but does not run tool
/// contexts yet: running a context command fails with "tool contexts are not
/// available", so none of these calls is made.
class ZAPI ZPxContext {
  public:
    ZPxContext();
    /// Called when the host deletes the context.
    virtual ~ZPxContext();

    /// Called when the context becomes the current tool, before any mouse
    /// event. The base does nothing.
    virtual void toolOnSetup(ZEvent& event);
    /// Called when another tool becomes current; the context gets no more events
    /// until it is made current again. The base does nothing.
    virtual void toolOffCleanup();
    /// A mouse button was pressed in the view. The base succeeds.
    virtual ZStatus doPress(ZEvent& event);
    /// The pointer moved with a button held. The base succeeds.
    virtual ZStatus doDrag(ZEvent& event);
    /// A button is held without moving. The base succeeds.
    virtual ZStatus doHold(ZEvent& event);
    /// The button was released. The base succeeds.
    virtual ZStatus doRelease(ZEvent& event);
    /// The host asks the tool to complete its action. The base does nothing.
    virtual void completeAction();
    /// The host asks the tool to delete its last step. The base does nothing.
    virtual void deleteAction();
    /// The host asks the tool to abandon its action. The base does nothing.
    virtual void abortAction();

  private:
    ZPxContext(const ZPxContext&) = delete;
    ZPxContext& operator=(const ZPxContext&) = delete;
};
