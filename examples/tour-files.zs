// Tour: blind data and scene files. Blind data of the three kinds goes on
// selected nodes, the scene is saved as text and as binary, and a render of it
// is kept to compare with. tour-files-reopen.zs then opens each file in a
// fresh zinnor, prints what came back and renders it again:
//
//     zinnor ../examples/tour-files.zs
//     zinnor -c 'string $sceneFile = "files.zs";' ../examples/tour-files-reopen.zs
//     zinnor -c 'string $sceneFile = "files.zb";' ../examples/tour-files-reopen.zs
//
// Run from the tour's output folder (scripts/tour.sh uses tour-output/).

print "";
print "Blind data and scene files";
print "--------------------------";
loadPlugin matteSurface;
loadPlugin uvChecker;
loadPlugin shortDataCommand;
loadPlugin doubleDataCommand;
loadPlugin recordDataCommand;

// A small scene: a checkered crate and a ball under one light.
polyCube -n crate -w 1.5 -h 1.5 -d 1.5;
setAttr crate.translate -1.2 0 0;
setAttr crate.rotate 0 30 0;
polySphere -n ball -r 0.9 -sx 48 -sy 24;
setAttr ball.translate 1.2 0 0;
createNode CheckerNode -n checker;
setAttr checker.color1 0.9 0.55 0.1;
setAttr checker.color2 0.15 0.2 0.5;
createNode matteSurface -n crateMatte;
connectAttr checker.outColor crateMatte.color;
sets -renderable true -empty -name crateSG;
connectAttr crateMatte.outColor crateSG.surfaceShader;
sets -e -forceElement crateSG crate;
createNode matteSurface -n ballMatte;
setAttr ballMatte.color 0.8 0.8 0.75;
sets -renderable true -empty -name ballSG;
connectAttr ballMatte.outColor ballSG.surfaceShader;
sets -e -forceElement ballSG ball;
directionalLight -n sun -i 1.1;
setAttr sun.rotate -40 -30 0;
ambientLight -n fill -i 0.2;
camera -n shot;
viewPlace shot -eye 0 2.5 9 -lookAt 0 0 0;

// Blind data on the selected nodes: a 16-bit number on both, one double on
// both, five records on the crate.
print "1. Blind data on crate and ball";
select crate ball;
blindShortData;
blindDoubleData;
select crate;
blindComplexData;
setAttr ball.bd 42;
setAttr ball.BDD -type blindDoubleData 3.14159265358979;
print ("   crate.bd = " + `getAttr crate.bd` + ", ball.bd = " + `getAttr ball.bd`);
print ("   ball.BDD = " + `getAttr ball.BDD`);
print ("   crate.BCD = " + `getAttr crate.BCD`);

print "2. Saving: files.zs (a command script) and files.zb (checksummed chunks)";
file -save "files.zs";
file -save "files.zb";

print "3. The scene as it was, for comparison: files-original.png";
render -camera shot -w 320 -h 200 -aa 2 -o "files-original.png" -quiet;
print ("   " + `imageInfo "files-original.png"`);
