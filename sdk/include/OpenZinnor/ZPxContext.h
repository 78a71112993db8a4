// ZPxContext: the base class of tool contexts.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZEvent.h>

class ZPxToolCommand;

namespace zinnor {
struct ToolContextRecord;
}

/// An interactive tool: a plug-in class derived from ZPxContext, made by its
/// context command (ZPxContextCommand::makeObj) and owned by the host, which
/// deletes it through the virtual destructor when its plug-in unloads (after
/// `toolOffCleanup` if it is the current tool).
///
/// Protocol, all on the host's thread, one call at a time:
/// 1. Running a context command makes a context and names it
///    ("boxSelectToolContext1"); `setToolTo` with that name makes it the
///    current tool and calls `toolSetup`. Making another tool current calls
///    `toolOffCleanup` first.
/// 2. The current tool gets the mouse events of the active 3D view (in
///    scripts, the `viewEvent` command makes them): a gesture is `doPress`,
///    any number of `doDrag`, then `doRelease`. The host keeps to this order:
///    it never sends a drag or a release without a press before it, nor a
///    press while a gesture is open, and it refuses events outside the port
///    (and so never passes a position outside the port or beyond 16 bits). The
///    event lives only during the call.
/// 3. The handlers' statuses are reported to the user when they fail; the
///    gesture goes on either way (a drag or release still follows a failed press).
///
/// A context that began drawing (Z3dView::beginGL, beginOverlayDrawing) at a
/// press ends it at the release; if the tool is switched off mid-gesture the
/// host ends it (and clears the overlay) after `toolOffCleanup`.
///
/// Every base handler does nothing; those that return a status succeed. A
/// context overrides only what it needs.
///
/// Example:
/// \code
///     class NoteContext : public ZPxContext {
///       public:
///         NoteContext() { setTitleString("Note Tool"); }
///         ZStatus toolSetup(ZEvent&) override {
///             setHelpString("Click to print the position");
///             return ZS::kSuccess;
///         }
///         ZStatus doPress(ZEvent& event) override {
///             short x, y;
///             event.getPosition(x, y);
///             std::cout << x << " " << y << "\n";
///             return ZS::kSuccess;
///         }
///     };
/// \endcode
class ZAPI ZPxContext {
  public:
    ZPxContext();
    /// Called when the host deletes the context.
    virtual ~ZPxContext();

    /// Called when the context becomes the current tool, before any mouse
    /// event, with an event at (0, 0). The base succeeds.
    virtual ZStatus toolSetup(ZEvent& event);
    /// Called when another tool becomes current (or the context's plug-in
    /// unloads while it is current); no more events come until it is made
    /// current again. The base does nothing.
    virtual void toolOffCleanup();
    /// A mouse button was pressed in the view. The base succeeds.
    virtual ZStatus doPress(ZEvent& event);
    /// The button was released. The base succeeds.
    virtual ZStatus doRelease(ZEvent& event);
    /// The pointer moved with a button held. The base succeeds.
    virtual ZStatus doDrag(ZEvent& event);
    /// A button is held without moving. The base succeeds.
    virtual ZStatus doHold(ZEvent& event);
    /// The host tells the tool that something it may show changed. The base
    /// succeeds.
    virtual ZStatus toolNotify(ZEvent& event);
    /// The host asks the tool to delete its last step. The base does nothing.
    virtual void deleteAction();
    /// The host asks the tool to complete its action. The base does nothing.
    virtual void completeAction();
    /// A new instance of the tool command registered with this context's
    /// context command (ZFnPlugin::registerContextCommand), made with its
    /// creator; the caller owns it until its `finish` hands it to the undo
    /// queue. Null when the context command has no tool command or its creator
    /// returns nothing.
    virtual ZPxToolCommand* newToolCommand();
    /// The class's name, for messages. The base answers "ZPxContext".
    virtual ZString className() const;

    /// The title the tool shows (its window's or its button's).
    void setTitleString(const ZString& title);
    ZString titleString() const;
    /// The one-line help the tool shows while it is current.
    void setHelpString(const ZString& help);
    ZString helpString() const;

  private:
    ZPxContext(const ZPxContext&) = delete;
    ZPxContext& operator=(const ZPxContext&) = delete;
    friend struct zinnor::ApiAccess;
    zinnor::ToolContextRecord* m_record = nullptr;  ///< the host's record of the context
    ZString m_title, m_help;
};
