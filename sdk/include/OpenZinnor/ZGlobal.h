// ZGlobal: host-wide operations.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZIntArray.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZStringArray.h>
#include <Foundation/ZTime.h>
#include <OpenZinnor/Z3dView.h>
#include <OpenZinnor/ZObject.h>

class ZSelectionList;

/// Static operations on the host as a whole: running texts of the command
/// language, and showing messages to the user.
///
/// Every call may be made from any plug-in code (entry points, commands,
/// `compute`, tool handlers) on the host's thread; a text runs at once, nested
/// in whatever is running. Nothing here keeps anything the caller passed.
///
/// Example, from a command's doIt:
/// \code
///     ZStringArray selected;
///     ZStatus status = ZGlobal::executeCommand("ls -sl", selected);
///     if (!status) {
///         ZGlobal::displayError("cannot list the selection: " + status.errorString());
///         return status;
///     }
/// \endcode
class ZAPI ZGlobal {
  public:
    /// Runs a text of the command language, one or more statements; a single
    /// statement may leave out its closing ';' ("freehandSelect").
    ///
    /// `displayEnabled` echoes the text on standard output, with a newline when
    /// it has none, before it runs. `undoEnabled` lets the undoable commands of
    /// the text enter the undo queue as usual; when false (the default) they run
    /// without being queued and are deleted afterwards. The host records every
    /// text sent, with both flags and whether it succeeded.
    ///
    /// The interpreter does not print the errors of the text: they come back to the
    /// caller, who decides whether to show them. Fails with kFailure and the
    /// interpreter's message for the first statement that failed, with its place
    /// in the text ("executeCommand:1:1: createNode: unknown node type 'x'");
    /// statements before it have run. The host's fault injection can make the
    /// call fail before anything runs ("injected failure of executeCommand").
    static ZStatus executeCommand(const ZString& command, bool displayEnabled = false,
                                  bool undoEnabled = false);
    /// The same, giving the value of the text's last statement as an integer
    /// (a number truncated toward zero, a text read as a number, an array's first
    /// element; 0 for no value). `result` is unchanged on failure.
    static ZStatus executeCommand(const ZString& command, int& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    /// The same, as a double (converted as for int).
    static ZStatus executeCommand(const ZString& command, double& result,
                                  bool displayEnabled = false, bool undoEnabled = false);
    /// The same, as a text (a number in the language's print form, an array's
    /// first element; "" for no value).
    static ZStatus executeCommand(const ZString& command, ZString& result,
                                  bool displayEnabled = false, bool undoEnabled = false);
    /// The same, as an array of texts: one per element of an array value, one for
    /// a single value, none for no value. `result` is replaced (unchanged on
    /// failure).
    static ZStatus executeCommand(const ZString& command, ZStringArray& result,
                                  bool displayEnabled = false, bool undoEnabled = false);
    /// The same, as an array of integers (each element converted as for int).
    static ZStatus executeCommand(const ZString& command, ZIntArray& result,
                                  bool displayEnabled = false, bool undoEnabled = false);
    /// The same, as an array of doubles.
    static ZStatus executeCommand(const ZString& command, ZDoubleArray& result,
                                  bool displayEnabled = false, bool undoEnabled = false);

    /// Shows an error to the user: "Error: text" and a newline on standard
    /// error. The host records the text (tests can see it). Inside a command,
    /// prefer ZPxCommand::displayError, which also makes the text the command's
    /// failure message.
    static void displayError(const ZString& text);
    /// Shows a warning: "Warning: text" and a newline on standard error; recorded.
    static void displayWarning(const ZString& text);
    /// Shows information: the text and a newline on standard output; recorded.
    static void displayInfo(const ZString& text);

    /// Makes `time` the current time and brings the scene up to date there:
    /// every time node follows it, and every input that a connection drives
    /// (animation curves, motion paths, time-driven nodes) is evaluated, as a
    /// frame of `play` does, so that plugs read afterwards give their values
    /// at that time. Fails with kInvalidParameter, changing nothing, for a time
    /// that is not finite or lies beyond ±1e9 film frames. A node whose compute
    /// fails meanwhile keeps its plug dirty (a later read tries again); that is
    /// not a failure of this call. The host's fault injection ("viewFrame") can
    /// make it fail before anything changes.
    static ZStatus viewFrame(const ZTime& time);

    /// The version of the host API, Z_API_VERSION_TEXT ("1.0.1").
    static ZString apiVersion();

    // --- the active selection and the type table ----------------------------------

    /// How a list changes the active selection; the numeric values are part of
    /// the API.
    enum ListAdjustment {
        /// The list replaces the selection.
        kReplaceList = 0,
        /// Each item of the list is taken out when selected, put in when not.
        kXORWithList = 1,
        /// The items not yet selected are appended.
        kAddToList = 2,
        /// The items are taken out.
        kRemoveFromList = 3
    };

    /// Replaces the contents of `list` with the active selection, in order.
    /// Items whose nodes have left the scene since they were selected are no
    /// longer in it.
    static ZStatus getActiveSelectionList(ZSelectionList& list);
    /// Changes the active selection by `list` and the adjustment. Not on the
    /// undo queue (selectCommand is). Fails with kInvalidParameter "unknown list
    /// adjustment N", changing nothing.
    static ZStatus setActiveSelectionList(const ZSelectionList& list,
                                          ListAdjustment adjustment = kReplaceList);
    /// Changes the active selection by the objects `name` matches (as
    /// ZSelectionList::add reads a name). Fails with kInvalidParameter "no
    /// object named 'x'" (or "no object with the path 'x'"), leaving the
    /// selection unchanged. Not on the undo queue.
    static ZStatus selectByName(const ZString& name, ListAdjustment adjustment = kReplaceList);
    /// Empties the active selection. Not on the undo queue.
    static ZStatus clearSelectionList();
    /// Changes the active selection as setActiveSelectionList does, as an
    /// undoable step: undo puts the selection back as it was, redo makes the
    /// change again. This is the only selection change that enters the undo
    /// queue (besides the `select` command); while the queue is suspended
    /// (a text run with undo off) it changes the selection without queueing.
    /// It is journalled as the `select` statement that replays it ("select
    /// -tgl box", "select -cl"); an empty list added, toggled or removed
    /// changes nothing and is not queued.
    static ZStatus selectCommand(const ZSelectionList& list,
                                 ListAdjustment adjustment = kReplaceList);

    // --- the scene ------------------------------------------------------------------

    /// Removes `node` from the scene for good: its connections, and for a DAG
    /// node everything below it that has no other parent (a transform goes with
    /// its shape). Not on the undo queue: a command that calls it from its
    /// undoIt makes the node anew in its redoIt. Fails with kInvalidParameter
    /// "not a node in the scene" (a null handle, an attribute, a deleted node)
    /// or kFailure "node 'x' is locked", changing nothing.
    static ZStatus removeFromModel(const ZObject& node);

    // --- the 3D views ---------------------------------------------------------------

    /// The view the user works in (see Z3dView::active3dView): the one tool
    /// contexts receive events from. An empty handle with kFailure "no OpenGL
    /// context for the 3D view: ..." when the host cannot draw.
    static Z3dView active3dView(ZStatus* status = nullptr);
    /// Changes the active selection by what lies under port pixel (x, y) of the
    /// active view: the one object (or, for a shape in component mode, the one
    /// component) nearest to the pixel's centre within 4 pixels, by its drawn
    /// lines and points; nothing when nothing is that near (the adjustment then
    /// applies an empty list). Objects are picked by the path of the transform
    /// above their shape, components by the shape's path. Not on the undo queue
    /// (selectCommand is). Fails with kFailure "the view has no camera", or
    /// kInvalidParameter "unknown list adjustment N", changing nothing.
    static ZStatus selectFromScreen(short x, short y, ListAdjustment adjustment = kReplaceList);
    /// The same for the port rectangle between (x1, y1) and (x2, y2), corners in
    /// any order and both included: every object any of whose drawn points or
    /// lines passes through it, and for shapes in component mode the components
    /// whose positions lie in it (one item per shape and kind).
    static ZStatus selectFromScreen(short x1, short y1, short x2, short y2,
                                    ListAdjustment adjustment = kReplaceList);

    /// Replaces the contents of `names` with the names of the function sets
    /// that apply to `object`, from the most general: exactly those whose
    /// constructor accepts the object (the rule the list keeps; a set added to
    /// the API is added here with it). For nodes: "ZFnDependencyNode" for every
    /// node; "ZFnDagNode" for DAG nodes (the world included); "ZFnTransform"
    /// for transforms; "ZFnCamera", "ZFnLight", "ZFnMesh", "ZFnNurbsCurve",
    /// "ZFnNurbsSurface" for those shapes and for a transform directly above
    /// one ("ZFnMesh" and "ZFnNurbsCurve" only while the shape holds its
    /// geometry, as their constructors require; "ZFnNurbsSurface" for an empty
    /// surface shape too). For data objects: "ZFnMeshData",
    /// "ZFnNurbsCurveData", "ZFnNurbsSurfaceData", "ZFnMatrixData",
    /// "ZFnPointArrayData" or "ZFnPluginData" as their kind is, followed by
    /// "ZFnMesh", "ZFnNurbsCurve" or "ZFnNurbsSurface" when the object holds
    /// that geometry. For attributes "ZFnAttribute", then "ZFnNumericAttribute",
    /// "ZFnLightDataAttribute", "ZFnMatrixAttribute", "ZFnUnitAttribute",
    /// "ZFnTypedAttribute" or "ZFnEnumAttribute" as their kind is; "ZFnPlugin"
    /// for a plug-in. A null handle, a deleted node or another object (a text
    /// value) gets an empty list (with kSuccess). Finding whether a shape
    /// holds geometry evaluates its output.
    static ZStatus getFunctionSetList(const ZObject& object, ZStringArray& names);
};
