//Zinnor scene text 1
requires -data dobleuDataCommand -dataType stringArray 262145;
createNode transform -n t;
addAttr -ln blindDoubleData -sn BDD -dt blinfDoubleData -dataTypeId 262145 t;
setAttr t.BDD -type blinXX 1 0.5;
// end of scene
