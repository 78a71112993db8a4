// Render-node plug-ins ask the host to refresh its render-node creation window
// when they load and unload. With the window closed the request does nothing;
// with it open the window lists the registered types of the classification.
print ("window open: " + `window -exists createRenderNodeWindow`);
loadPlugin matteSurface;
unloadPlugin matteSurface;

createRenderNodeWindow;
print ("window open: " + `window -exists createRenderNodeWindow`);
loadPlugin matteSurface;
loadPlugin glossSurface;
loadPlugin uvChecker;
unloadPlugin matteSurface;

deleteUI createRenderNodeWindow;
print ("window open: " + `window -exists createRenderNodeWindow`);
unloadPlugin glossSurface;
unloadPlugin uvChecker;
