// The host's own commands, registered with the dispatcher when the host starts.
#pragma once

namespace zinnor {

struct HostState;
class Dispatcher;

/// loadPlugin, unloadPlugin, pluginInfo, listNodeTypes.
void registerPluginCommands(HostState& host);
/// createNode, delete, rename, ls.
void registerNodeCommands(HostState& host);
/// setAttr, getAttr, connectAttr, disconnectAttr, listAttr.
void registerAttributeCommands(HostState& host);
/// undo, redo.
void registerUndoCommands(HostState& host);
/// window and deleteUI (the windows of the interface scripts).
void registerInterfaceCommands(HostState& host);
/// file, requires, addAttr.
void registerFileCommands(HostState& host);
/// injectFault.
void registerDiagnosticCommands(Dispatcher& dispatcher);
/// polySphere, polyPlane, polyCube, camera, the lights, viewPlace, sets.
void registerSceneCommands(HostState& host);
/// parent, group, instance, listRelatives.
void registerDagCommands(HostState& host);
/// select.
void registerSelectionCommands(HostState& host);
/// nurbsPlane.
void registerNurbsCommands(HostState& host);
/// help.
void registerHelpCommand(HostState& host);
/// render.
void registerRenderCommand(HostState& host);
/// contactSheet, imageInfo, imagePixel.
void registerImageCommands(Dispatcher& dispatcher);

/// setToolTo, viewEvent, selectMode, and running context commands.
void registerToolCommands(HostState& host);
/// view, refresh.
void registerViewCommands(HostState& host);
/// currentTime, play.
void registerTimeCommands(HostState& host);
/// curve, exportObj, geometryInfo.
void registerGeometryCommands(HostState& host);

/// joint, ikHandle, ikSolve.
void registerIkCommands(HostState& host);
/// lattice.
void registerLatticeCommands(HostState& host);

/// All of the above.
void registerBuiltinCommands(HostState& host);

}  // namespace zinnor
