// The host's own interface procedures, sourced when the host starts.

// The render-node creation window lists the registered render node types of a
// classification. Plug-ins that register or remove such a type ask for a
// refresh; with the window closed the request does nothing.
global proc refreshCreateRenderNodeWindow(string $classification) {
    if (!`window -exists createRenderNodeWindow`) {
        return;
    }
    string $types[] = `listNodeTypes $classification`;
    string $line = "createRenderNodeWindow: " + $classification + ":";
    for ($t in $types) {
        $line = $line + " " + $t;
    }
    print $line;
}

// Opens the render-node creation window.
global proc createRenderNodeWindow() {
    window -title "Create Render Node" createRenderNodeWindow;
}

// The freehand selection tool's interface: a tool window holding its context.
global proc freehandSelect() {
    window -title "Freehand Select" freehandSelectToolWindow;
}

global proc freehandSelectDeleteUI() {
    if (`window -exists freehandSelectToolWindow`) {
        deleteUI freehandSelectToolWindow;
    }
}
