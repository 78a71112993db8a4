// A damaged scene file is refused with its name and the line at fault, and
// the open scene stays as it was; a scene file runs nothing but its statements.
createNode transform -n keeper;
setAttr keeper.translate 4 5 6;
print ("refused: " + catch(`file -open "bad.zs"`));
print ("keeper is still at " + `getAttr keeper.translate`);
print ("no intruder: " + catch(`getAttr intruder.translate`));
file -open "bad.zs";
