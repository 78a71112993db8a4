// The geometry and animation commands: every polygon primitive rendered side
// by side, a helix reshaped by helix2 (undone and redone), a NURBS patch
// twisted, an object animated along a spiral and along a motion path, its
// motion traced into a curve, and CVs and vertices moved, reported and listed
// by command. Run it from an empty folder (the tour's folder); the pictures, a
// contact sheet and the OBJ files land there.

print "";
print "Geometry and animation commands";
print "===============================";

string $commandPlugins[] = {"matteSurface", "meshPrimitiveCommand", "coilCommand", "coilRebuildCommand",
                            "patchCreateCommand", "twistCommand", "spiralKeysCommand", "pathAttachCommand",
                            "pathTraceCommand", "nudgeCommand", "cvShiftCommand", "cvLocateCommand",
                            "cvListCommand"};
for ($p in $commandPlugins) {
    loadPlugin $p;
}
print ("   loaded: " + `pluginInfo -listPlugins`);

global string $commandPictures[];
// A camera, two lights and a warm grey material for a picture.
proc commandStage(float $eyeX, float $eyeY, float $eyeZ, float $atX, float $atY, float $atZ) {
    file -new;
    camera -n cam;
    viewPlace cam -eye $eyeX $eyeY $eyeZ -lookAt $atX $atY $atZ;
    directionalLight -n key -i 1.1;
    setAttr key.rotate -40 30 0;
    ambientLight -n fill -i 0.3;
    createNode matteSurface -n grey;
    setAttr grey.color 0.78 0.72 0.64;
    sets -renderable true -empty -name greySG;
    connectAttr grey.outColor greySG.surfaceShader;
}
global proc commandPicture(string $name, string $label) {
    global string $commandPictures[];
    string $png = $name + ".png";
    render -camera cam -w 256 -h 256 -aa 2 -o $png -quiet;
    $commandPictures[size($commandPictures)] = $png;
    $commandPictures[size($commandPictures)] = $label;
    print ("   rendered " + $png);
}

// --- 1. Polygon primitives ---------------------------------------------------------------
print "";
print "1. polyPrimitive: the seven primitives, types 1 to 6 and the cylinder (any other number)";
commandStage(0, 2.5, 12, 0, 0, 0);
string $names[] = {"icosahedron", "dodecahedron", "tetrahedron", "cube", "octahedron", "grid", "cylinder"};
for ($i = 1; $i <= 7; $i++) {
    polyPrimitive $i;
    string $made = "polySurface" + $i;
    // Two rows: types 1-4 above, 5-7 below.
    setAttr ($made + ".translateX") ((($i - 1) % 4 - 1.5) * 2.5);
    setAttr ($made + ".translateY") ($i <= 4 ? 1.3 : -1.3);
    sets -e -forceElement greySG $made;
    print ("   " + $i + " " + $names[$i - 1] + ": " + `geometryInfo $made`);
}
setAttr polySurface6.rotateX 60;  // the grid lies flat: turn it toward the camera
commandPicture("primitives", "polyPrimitive 1-7");
exportObj primitives.obj polySurface1 polySurface2 polySurface3 polySurface4 polySurface5 polySurface6
    polySurface7;
print "   wrote primitives.obj";
polyPrimitive abc;
print ("   a word that is no number gives the host's 0, the cylinder: " + `geometryInfo polySurface8`);

// --- 2. Helices ----------------------------------------------------------------------------
print "";
print "2. helix makes a cubic of 20 CVs on a helix; helix2 moves a curve's CVs onto one";
file -new;
helix -p 1 -r 2;
print ("   helix -p 1 -r 2: " + `geometryInfo curve1`);
print ("   CV 19 (2 cos 19, 19, 2 sin 19): " + `cvPos curve1.cv[19]`);
curve -d 3 -p 0 0 0 -p 1 0 0 -p 2 0 0 -p 3 0 0 -p 4 0 0 -p 5 0 0 -p 6 0 0;
print ("   a straight cubic: CV 3 at " + `cvPos -l curve2.cv[3]`);
select curve2;
helix2;
print ("   helix2 (radius 4, pitch 0.5): CV 3 at " + `cvPos -l curve2.cv[3]` + "; " + `geometryInfo curve2`);
undo;  // the cvPos just run: a query, whose undo changes nothing
undo;  // helix2: the straight line is back
redo;  // helix2 again
print ("   undone and redone: CV 3 on the helix at " + `cvPos -l curve2.cv[3]`);
undo;
undo;
print ("   undone: CV 3 back at " + `cvPos -l curve2.cv[3]`);
exportObj helices.obj curve1 curve2;
print "   wrote helices.obj";
print ("   a radius of 1e9 is refused: " + catch(`helix -r 1e9`));

// --- 3. A NURBS patch, twisted --------------------------------------------------------------
print "";
print "3. surfaceCreate: a bicubic 33 x 33 patch with a radial ripple; surfaceTwist turns it";
commandStage(9, 11, 13, -0.2, 0.6, -0.2);
surfaceCreate;
sets -e -forceElement greySG nurbsSurface1;
print ("   " + `geometryInfo nurbsSurface1`);
print ("   CV [16][16], nearest the origin: " + `cvPos nurbsSurface1.cv[16][16]`);
exportObj patch.obj nurbsSurface1;
print "   wrote patch.obj";
commandPicture("patch", "surfaceCreate");
select nurbsSurface1;
surfaceTwist;
print ("   twisted by half its height about world Y: CV [16][16] at " + `cvPos nurbsSurface1.cv[16][16]`);
commandPicture("twisted-patch", "surfaceTwist");
select nurbsSurface1.cv[0:32][0];
surfaceTwist;
print ("   the first column twisted once more: CV [0][0] at " + `cvPos nurbsSurface1.cv[0][0]`);
exportObj twisted-patch.obj nurbsSurface1;
print "   wrote twisted-patch.obj";
camera -n other;
select nurbsSurface1 other;
print ("   a camera after the surface: " + catch(`surfaceTwist`) + " (the message is on standard error)");
print "   surfaceTwist turns meshes too: a tower 6 high, before and after";
commandStage(7, 4, 11, 0, 0, 0);
polyCube -n tower -w 1.6 -h 6 -d 1.6 -sx 12;
sets -e -forceElement greySG tower;
commandPicture("tower", "a tower");
select tower;
surfaceTwist;
print ("   the top corners turn by 1.5 radians, the bottom ones by -1.5: " + `geometryInfo tower`);
commandPicture("twisted-tower", "surfaceTwist on a mesh");

// --- 4. Animation ------------------------------------------------------------------------------
print "";
print "4. spiralAnimCurve keys a spiral, motionPath follows a curve, motionTrace records both";
commandStage(0, 15, 13, 0, 0.5, 0);
polySphere -n ball -r 0.7;
sets -e -forceElement greySG ball;
select ball;
spiralAnimCurve;
print ("   curves: " + `ls -type animCurve`);
for ($f = 1; $f <= 120; $f += 40) {
    currentTime $f;
    print ("   frame " + $f + ": ball at " + `getAttr ball.translate`);
}
helix -p 0.2 -r 6;
polyCube -n rider -w 1.2 -h 1.2 -d 1.2;
sets -e -forceElement greySG rider;
select rider curve1;
motionPath;
for ($f = 0; $f <= 48; $f += 24) {
    currentTime $f;
    print ("   frame " + $f + ": rider at " + `getAttr rider.translate`);
}
select ball rider;
motionTrace -s 1 -e 120 -b 2;
print ("   traced: " + `geometryInfo curve2` + " / " + `geometryInfo curve3`);
print ("   the ball's trace at frame 119 (CV 59): " + `cvPos -l curve2.cv[59]`);
print ("   the time stays at the last sample: " + `currentTime`);
// Beads along the ball's trace, every tenth CV, to show its path in the picture.
for ($i = 0; $i < 60; $i += 6) {
    float $at[] = `cvPos -l ("curve2.cv[" + $i + "]")`;
    string $bead = `polySphere -n ("bead" + $i) -r 0.2`;
    setAttr ("bead" + $i + ".translate") $at[0] $at[1] $at[2];
    sets -e -forceElement greySG ("bead" + $i);
}
currentTime 60;
commandPicture("animation", "spiral, motion path and trace");
exportObj traces.obj curve1 curve2 curve3;
print "   wrote traces.obj (the helix path and both traces)";
print ("   a step of 0 never ends and is refused: " + catch(`motionTrace -b 0`));

// --- 5. Components by command -------------------------------------------------------------
print "";
print "5. Components: translate moves them, moveCurveCVs sends CVs to the origin, cvPos reports";
print "   one, cvExpand lists the selection with surface CVs one by one";
commandStage(3.5, 3.2, 6, 0.7, 0.4, 0);
polyPrimitive 4;
sets -e -forceElement greySG polySurface1;
select polySurface1.vtx[0:3];
translate 0 0.6 0;
print ("   the cube's four corners at z > 0 lifted 0.6: vertex 0 at " + `cvPos polySurface1.vtx[0]`);
translate;
print ("   and by the default (1, 0, 0): " + `cvPos polySurface1.vtx[0]`);
curve -d 1 -p 2 0 0 -p 3 1 0 -p 4 0 0;
setAttr curve1.translateZ 2;
select curve1.cv[1];
moveCurveCVs;
print ("   curve CV 1 at the world origin: " + `cvPos curve1.cv[1]` + ", in the curve's space " +
       `cvPos -l curve1.cv[1]`);
nurbsPlane -n sheet -u 1 -v 1;
sets -e -forceElement greySG sheet;
select sheet.cv[1][1:2] curve1 polySurface1.vtx[4:5];
print ("   cvExpand: " + `cvExpand`);
commandPicture("components", "translate");
exportObj components.obj polySurface1 curve1;
print "   wrote components.obj";

contactSheet -o commands-sheet.png -columns 4 -tile 256 -title "Zinnor geometry and animation commands"
    $commandPictures;
print "   commands-sheet.png: the pictures on one sheet";
