//Zinnor scene text 1
requires -data doubleDataCommand "1.0" -dataType blindDoubleData 524291;
createNode transform -n t;
addAttr -ln blindDoubleData -sn BDD -dt blindDoubleData -dataTypeId 524291 t;
setAttr t.BDD -type blindDoubleD334 1.5;
// end of scene
