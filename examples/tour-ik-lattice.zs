// The tour's IK, lattice and file texture section: a single-bone arm reaching
// for a goal that moves over frames, a ball wobbling inside a noise-driven
// lattice over 48 frames (a frame sequence and a contact sheet of it), and the
// file textures of a shading network whose texture shows a picture on a box.
// scripts/tour.sh runs it in tour-output/ik-lattice/; it also runs from any
// folder one or two levels below the repository's root, after the other
// sections or on its own. The pictures land in the folder it runs in.

print "";
print "IK, lattices and file textures";
print "==============================";

string $plugins[] = {"singleBoneSolver", "latticeWobble", "textureFinderCommand", "matteSurface", "orbitNode",
                     "uvChecker"};
for ($p in $plugins) {
    catch(`loadPlugin $p`);  // already loaded when the tour's other sections ran first
}

// A camera, two lights and a material named $name of colour (r, g, b).
proc lights() {
    directionalLight -n key -i 1.1;
    setAttr key.rotate -40 30 0;
    ambientLight -n fill -i 0.3;
}
proc material(string $name, float $r, float $g, float $b) {
    createNode matteSurface -n $name;
    setAttr ($name + ".color") $r $g $b;
    sets -renderable true -empty -name ($name + "SG");
    connectAttr ($name + ".outColor") ($name + "SG.surfaceShader");
}

// --- 1. A single-bone arm ------------------------------------------------------------
print "";
print "1. A single-bone arm: the solver turns the shoulder about Z toward the goal";
file -new;
camera -n cam;
viewPlace cam -eye 0 0 16 -lookAt 0 0 0;
lights();
material("armGrey", 0.75, 0.72, 0.68);
material("goalRed", 0.9, 0.15, 0.1);
select -cl;
joint -n shoulder -p 0 0 0;
joint -n hand -p 4 0 0;
print ("   " + `ikHandle -sj shoulder -ee hand -n reach`);
// The arm's bone: a long box under the shoulder, from the shoulder to the hand.
polyCube -n bone -w 4 -h 0.5 -d 0.5;
setAttr bone.translate 2 0 0;
parent bone shoulder;
sets -e -forceElement armGreySG bone;
polySphere -n knuckle -r 0.45;
parent knuckle hand;
setAttr knuckle.translate 0 0 0;
sets -e -forceElement armGreySG knuckle;
// The goal goes round a circle of radius 5 once in 48 frames; a red ball marks it.
createNode circle -n orbit;
setAttr orbit.scale 5;
connectAttr time1.outTime orbit.input;
connectAttr orbit.cosineOutput reach.translateX;
connectAttr orbit.sineOutput reach.translateY;
polySphere -n goal -r 0.35;
connectAttr orbit.cosineOutput goal.translateX;
connectAttr orbit.sineOutput goal.translateY;
sets -e -forceElement goalRedSG goal;
print "   the shoulder's angle every 6 frames, as the goal goes round by 45 degrees:";
play -s 0 -e 48 -by 6 -c "print (\"     frame \" + `currentTime` + \": shoulder rotateZ \" + `getAttr shoulder.rotateZ`)";
global string $armFrames[];
for ($f = 3; $f <= 21; $f += 6) {
    currentTime $f;
    string $png = "ik-arm-" + $f + ".png";
    render -camera cam -w 240 -h 240 -aa 2 -o $png -quiet;
    $armFrames[size($armFrames)] = $png;
    $armFrames[size($armFrames)] = ("frame " + $f);
}
contactSheet -o ik-arm.png -columns 4 -tile 240 -title "singleBoneSolver: the arm follows its goal" $armFrames;
print "   rendered frames 3, 9, 15 and 21: ik-arm.png";
print "   a goal above the arm's plane is followed by its shadow on the plane, and stays put:";
disconnectAttr orbit.cosineOutput reach.translateX;
disconnectAttr orbit.sineOutput reach.translateY;
setAttr reach.translate 0 3 2;
for ($i = 1; $i <= 3; $i++) {
    ikSolve reach;
    print ("     solve " + $i + ": shoulder rotateZ " + `getAttr shoulder.rotateZ`);
}
undo;
print ("   undo takes back the one solve that turned it: " + `getAttr shoulder.rotateZ`);
print "   a goal on the shoulder cannot be solved; a warning says so and the arm stays:";
setAttr reach.translate 0 0 0;
ikSolve;
print ("     shoulder rotateZ " + `getAttr shoulder.rotateZ`);

// --- 2. A wobbling lattice ---------------------------------------------------------------
print "";
print "2. A ball inside a lattice that wobbles with 4D noise, over 48 frames";
file -new;
camera -n cam;
viewPlace cam -eye 0 1.5 9 -lookAt 0 0 0;
lights();
material("blobBlue", 0.25, 0.45, 0.85);
polySphere -n blob -r 1.5 -sx 48 -sy 32;
sets -e -forceElement blobBlueSG blob;
select blob;
latticeWobble;
print ("   the lattice is selected: " + `ls -sl`);
print ("   its divisions: " + `getAttr latticeShape1.sDivisions` + " x " + `getAttr latticeShape1.tDivisions` + " x " +
       `getAttr latticeShape1.uDivisions` + "; point [1][4][1] of the lattice itself: " +
       `getAttr lattice1.pt[1][4][1]`);
setAttr latticeWobble1.amplitude 0.3;
setAttr latticeWobble1.frequency 1.5;
global string $wobbleFrames[];
global proc wobbleFrame() {
    global string $wobbleFrames[];
    int $f = `currentTime`;
    string $png = "wobble-" + $f + ".png";
    render -camera cam -w 160 -h 160 -aa 2 -o $png -quiet;
    $wobbleFrames[size($wobbleFrames)] = $png;
    $wobbleFrames[size($wobbleFrames)] = ("" + $f);
    if ($f % 12 == 1) print ("     frame " + $f + ": " + `geometryInfo latticeWobble1.output`);
}
print "   the wobbled lattice at frames 1, 13, 25 and 37:";
play -s 1 -e 48 -c "wobbleFrame";
contactSheet -o wobble-sheet.png -columns 8 -tile 160 -title "latticeWobble: frames 1 to 48" $wobbleFrames;
print "   rendered wobble-1.png ... wobble-48.png and wobble-sheet.png";
exportObj wobble-lattice.obj lattice1 blob;
print "   wrote wobble-lattice.obj (the lattice's grid and the ball at frame 48)";
setAttr latticeWobble1.amplitude 0;
print ("   amplitude 0 leaves the lattice as it is: " + `geometryInfo latticeWobble1.output`);

// --- 3. File textures --------------------------------------------------------------------
print "";
print "3. A box showing a picture through a file texture, and the file textures found from it";
// The picture, examples/tour-texture.png, seen from the folder the tour runs in.
string $picture = "";
string $places[] = {"../../examples/tour-texture.png", "../examples/tour-texture.png",
                    "examples/tour-texture.png"};
for ($place in $places) {
    if ($picture == "" && !catch(`imageInfo $place`)) $picture = $place;
}
if ($picture == "") imageInfo "examples/tour-texture.png";  // not found: this fails and says so
file -new;
camera -n cam;
viewPlace cam -eye 4.6 3.6 5.6 -lookAt 0 -0.2 0;
lights();
polyCube -n box -w 2 -h 2 -d 2;
createNode file -n picture;
setAttr picture.fileTextureName -type string $picture;
createNode matteSurface -n paint;
connectAttr picture.outColor paint.color;
sets -renderable true -empty -name paintSG;
connectAttr paint.outColor paintSG.surfaceShader;
sets -e -forceElement paintSG box;
// A floor whose checker takes its first colour from a second file texture: a
// texture one utility node further from the shading group.
polyPlane -n floor -w 8 -h 8;
setAttr floor.translate 0 -1 0;
createNode file -n grain;
setAttr grain.fileTextureName -type string $picture;
createNode CheckerNode -n tiles;
connectAttr grain.outColor tiles.color1;
setAttr tiles.color2 0.2 0.2 0.25;
createNode place2dTexture -n tilesPlace;
setAttr tilesPlace.repeatUV 4 4;
connectAttr tilesPlace.outUV tiles.uvCoord;
createNode matteSurface -n floorPaint;
connectAttr tiles.outColor floorPaint.color;
sets -renderable true -empty -name floorSG;
connectAttr floorPaint.outColor floorSG.surfaceShader;
sets -e -forceElement floorSG floor;
render -camera cam -w 320 -h 320 -aa 3 -o textured-box.png -quiet;
print "   rendered textured-box.png (the picture of examples/tour-texture.png on each face of the box)";
findFileTextures boxShape floorShape;
print "   a name that is not a shape, and one that matches nothing (both said on standard error):";
findFileTextures box nothing;
setAttr picture.fileTextureName -type string "no-such-picture.png";
render -camera cam -w 160 -h 160 -aa 1 -o untextured-box.png -quiet;
print "   with its file missing the texture shows its default grey, with one warning: untextured-box.png";
