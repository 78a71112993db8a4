// Undo restores, redo repeats, for the host's commands and for a plug-in's
// undoable command; a new command discards what could have been redone.
loadPlugin matteSurface;
loadPlugin uvChecker;
loadPlugin undoableCommand;

createNode matteSurface -n m;
setAttr m.diffuseReflectivity 0.25;
print ("set: " + `getAttr m.diffuseReflectivity`);
print ("undo " + `undo`);
print ("undone: " + `getAttr m.diffuseReflectivity`);
print ("redo " + `redo`);
print ("redone: " + `getAttr m.diffuseReflectivity`);

// The plug-in's command adds to the value; undo takes it back.
print ("testAdd gives " + `testAdd m.diffuseReflectivity 0.5`);
print ("undo " + `undo`);
print ("undone: " + `getAttr m.diffuseReflectivity`);
print ("redo " + `redo`);
print ("redone: " + `getAttr m.diffuseReflectivity`);

// Connections and renames.
createNode CheckerNode -n c;
setAttr c.color2 0.5 0.5 0.5;
connectAttr c.outColor m.color;
print ("connected colour: " + `getAttr m.color`);
rename m shader;
print ("renamed: " + `ls -type matteSurface`);
print ("undo " + `undo`);
print ("undone: " + `ls -type matteSurface`);

// Deleting the texture takes its connection; undo brings both back.
delete c;
print ("after delete: " + `ls -type CheckerNode`);
undo;
print ("after undo: " + `ls -type CheckerNode`);
setAttr c.color2 0.25 0.25 0.25;
print ("still connected: " + `getAttr m.color`);

// A new command after an undo: nothing left to redo.
undo;
setAttr m.translucenceCoeff 0.5;
redo;
print ("colour 2 kept: " + `getAttr c.color2`);

// A failed command is not queued: the undo that follows undoes the setAttr.
print ("failed: " + catch(`testAdd -fail`));
print ("undo " + `undo`);
