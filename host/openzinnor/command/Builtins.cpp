// The host's own commands of the command language, registered together.
#include "HostState.h"
#include "command/Commands.h"

namespace zinnor {

// Hands the host to each group's registration function in turn. The diagnostic and image groups
// receive just the dispatcher, so their commands work without the rest of the host state. A new
// group needs its own call here to be registered with the others.
void registerBuiltinCommands(HostState& host) {
    registerPluginCommands(host);
    registerNodeCommands(host);
    registerAttributeCommands(host);
    registerUndoCommands(host);
    registerInterfaceCommands(host);
    registerFileCommands(host);
    registerDiagnosticCommands(host.dispatcher);
    registerSceneCommands(host);
    registerDagCommands(host);
    registerSelectionCommands(host);
    registerNurbsCommands(host);
    registerHelpCommand(host);
    registerRenderCommand(host);
    registerImageCommands(host.dispatcher);
    registerToolCommands(host);
    registerViewCommands(host);
    registerTimeCommands(host);
    registerGeometryCommands(host);
    registerIkCommands(host);
    registerLatticeCommands(host);
}

}  // namespace zinnor
