// The geometry and animation nodes: a seashell mesh rendered, surfaces lofted
// through curves, offset copies of a curve, a measured length, and frames
// 1-48 of a scene whose transforms the animation nodes drive, with a frame
// sequence rendered and meshes and curves written as OBJ files. Run it from an
// empty folder (the tour's folder); the pictures and OBJ files land there.

print "";
print "Geometry and animation nodes";
print "============================";

string $geometry[] = {"matteSurface", "seashellMesh", "pulsingCube", "waveNode", "orbitNode", "shakeNode", "orbitOffset",
                      "curveLengthNode", "aimRotation", "curveLoftSimple", "curveLoftFull", "curveOffsetCopies"};
for ($p in $geometry) {
    loadPlugin $p;
}
print ("   loaded: " + `pluginInfo -listPlugins`);

// A camera, two lights and a grey material for every picture below.
proc stage(float $eyeX, float $eyeY, float $eyeZ, float $atX, float $atY, float $atZ) {
    file -new;
    camera -n cam;
    viewPlace cam -eye $eyeX $eyeY $eyeZ -lookAt $atX $atY $atZ;
    directionalLight -n key -i 1.1;
    setAttr key.rotate -40 30 0;
    ambientLight -n fill -i 0.25;
    createNode matteSurface -n grey;
    setAttr grey.color 0.82 0.74 0.62;
    sets -renderable true -empty -name greySG;
    connectAttr grey.outColor greySG.surfaceShader;
}

// --- 1. The seashell ---------------------------------------------------------------------
print "";
print "1. A seashell: a helico-spiral swept by a bulging ellipse, sampled as a quad mesh";
stage(3.5, 7.5, 6.5, 0.6, -0.1, -0.9);
createNode shell -n seashell;
createNode transform -n shellObject;
createNode mesh -n shellObjectShape -p shellObject;
connectAttr seashell.outMesh shellObjectShape.inMesh;
sets -e -forceElement greySG shellObject;
print ("   the default grid: " + `geometryInfo shellObject`);
print "   (300 spiral samples from 0 to 1196 degrees, 23 section samples from -190 to 184)";
render -camera cam -w 320 -h 240 -aa 2 -o shell.png -quiet;
print "   rendered shell.png";
exportObj shell.obj shellObject;
print "   wrote shell.obj";
setAttr seashell.scale 0.045;
print ("   a larger scale moves the vertices of the same mesh: " + `geometryInfo shellObject`);
setAttr seashell.spiralAngleStep 8;
print ("   a coarser spiral step rebuilds it: " + `geometryInfo shellObject`);
setAttr seashell.spiralAngleStep 0;
print ("   a zero step is refused (the message is on standard error), and the mesh stays: " +
       `geometryInfo shellObject`);
setAttr seashell.spiralAngleStep 4;

// --- 2. Lofts ----------------------------------------------------------------------------
print "";
print "2. Lofts through curves";
stage(8, 7.5, 12.5, 1, 0.4, 1.8);
curve -d 3 -p -3 0 0 -p -1 1.5 0 -p 1 -1.5 0 -p 3 0 0;
print ("   one curve: " + `geometryInfo curve1`);
createNode simpleLoft -n extrude;
connectAttr curveShape1.local extrude.inputCurve;
print ("   swept along z: " + `geometryInfo extrude.outputSurface`);
curve -d 3 -p -3 0 -2 -p -1 2 -2 -p 1 2 -2 -p 3 0 -2 -p 4 1 -2 -p 5 0 -2;
curve -d 3 -p -3 1 0 -p -1 3 0 -p 1 1 0 -p 3 1 0 -p 4 2 0 -p 5 1 0;
curve -d 3 -p -3 0 2 -p -1 1 2 -p 1 3 2 -p 3 0 2 -p 4 0 2 -p 5 0 2;
createNode fullLoft -n skin;
connectAttr curveShape2.worldSpace[0] skin.inputCurve[0];
connectAttr curveShape3.worldSpace[0] skin.inputCurve[1];
connectAttr curveShape4.worldSpace[0] skin.inputCurve[2];
print ("   three curves of six CVs: " + `geometryInfo skin.outputSurface`);
createNode transform -n skinObject;
createNode nurbsSurface -n skinObjectShape -p skinObject;
connectAttr skin.outputSurface skinObjectShape.create;
createNode transform -n extrudeObject;
createNode nurbsSurface -n extrudeObjectShape -p extrudeObject;
connectAttr extrude.outputSurface extrudeObjectShape.create;
exportObj lofts.obj skinObject extrudeObject curve2 curve3 curve4;
print "   wrote lofts.obj (the two surfaces, tessellated, and the three curves)";
// The renderer tessellates the surfaces on the same grid the OBJ file holds.
setAttr extrudeObject.translate 0 -0.5 3.5;
sets -e -forceElement greySG skinObject extrudeObject;
render -camera cam -w 320 -h 240 -aa 2 -o lofts.png -quiet;
print "   rendered lofts.png (the sweep moved to the front)";
print "   a curve of another CV count is refused (the message is on standard error)";
curve -d 3 -p -3 0 4 -p 0 1 4 -p 2 0 4 -p 3 1 4;
connectAttr curveShape5.worldSpace[0] skin.inputCurve[3];
catch(`geometryInfo skin.outputSurface`);
disconnectAttr curveShape5.worldSpace[0] skin.inputCurve[3];

// --- 3. Offset copies and a length ----------------------------------------------------------
print "";
print "3. Copies of a curve, shifted along world x, and the length of the curve";
file -new;
curve -d 3 -p 0 0 0 -p 1 2 0 -p 2 -1 0 -p 3 1 0 -p 4 0 0;
setAttr curve1.translateY 2;
createNode multiCurve -n copies;
connectAttr curveShape1.worldSpace[0] copies.inputCurve;
setAttr copies.numCurves 3;
setAttr copies.curveOffset 5;
print "   three copies, 5 apart:";
string $lines[] = `geometryInfo copies.outputCurves`;
for ($l in $lines) {
    print ("     " + $l);
}
for ($i = 0; $i < 3; $i++) {
    createNode nurbsCurve -n ("copyShape" + $i);
    connectAttr ("copies.outputCurves[" + $i + "]") ("copyShape" + $i + ".create");
}
exportObj copies.obj curve1 copyShape0 copyShape1 copyShape2;
print "   wrote copies.obj (the curve and its copies as polylines)";
createNode arcLen -n length;
connectAttr curveShape1.worldSpace[0] length.inputCurve;
print ("   the curve's length: " + `getAttr length.output`);
setAttr curve1.scale 2 2 2;
print ("   with its transform scaled by 2: " + `getAttr length.output`);
setAttr copies.numCurves -2;
print ("   a negative count gives no copies: " + size(`geometryInfo copies.outputCurves`));

// --- 4. Animation ---------------------------------------------------------------------------
print "";
print "4. Frames 1-48: the time node drives a pulsing cube, a ball on a circle with jitter, a";
print "   marker on a sine and an orbiting box lifted by transCircle";
stage(0, 10, 19, 0, 1, 0);
createNode animCube -n pulse;
connectAttr time1.outTime pulse.time;
createNode transform -n cube;
createNode mesh -n cubeShape -p cube;
connectAttr pulse.outputMesh cubeShape.inMesh;
sets -e -forceElement greySG cube;

createNode circle -n orbit;
connectAttr time1.outTime orbit.input;
polySphere -n ball -r 0.8;
sets -e -forceElement greySG ball;
connectAttr orbit.sineOutput ball.translateX;
connectAttr orbit.cosineOutput ball.translateZ;
createNode jitter -n shake;
connectAttr time1.outTime shake.time;
setAttr shake.input 1;
connectAttr shake.output ball.translateY;

createNode sine -n wave;
connectAttr orbit.sineOutput wave.input;
polySphere -n marker -r 0.4;
sets -e -forceElement greySG marker;
connectAttr wave.output marker.translateY;
setAttr marker.translateX -8;

createNode transCircle -n lift;
connectAttr time1.outTime lift.input;
setAttr lift.scale 6;
setAttr lift.inputTranslate 0 2 0;
polyCube -n box -w 1.2 -h 1.2 -d 1.2;
sets -e -forceElement greySG box;
connectAttr lift.outputTranslate box.translate;

play -s 1 -e 48 -c "if (`currentTime` % 8 == 1) print (\"   frame \" + `currentTime` + \": cube \" + `geometryInfo cube` + \", ball \" + `getAttr ball.translate` + \", marker y \" + `getAttr marker.translateY` + \", box \" + `getAttr box.translate`)";
currentTime 12;
render -camera cam -w 320 -h 240 -aa 2 -o animation.png -quiet;
print "   frame 12 rendered to animation.png";
exportObj animation.obj cube ball marker box;
print "   wrote animation.obj (frame 12)";
string $frames[] = `render -camera cam -w 160 -h 120 -aa 2 -s 1 -e 48 -o "animation.####.png" -quiet`;
print ("   frames 1-48 rendered to " + $frames[0] + " ... " + $frames[size($frames) - 1]);
string $sheet[];
for ($i = 0; $i < size($frames); $i++) {
    $sheet[size($sheet)] = $frames[$i];
    $sheet[size($sheet)] = ("frame " + ($i + 1));
}
contactSheet -o animation-sheet.png -columns 8 -tile 160 -title "Frames 1-48" $sheet;
print "   animation-sheet.png: the 48 frames on one sheet";
