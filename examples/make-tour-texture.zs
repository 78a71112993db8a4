// Makes examples/tour-texture.png, the picture the IK and lattice section of
// the tour (tour-ik-lattice.zs) shows through a file texture: three lit balls
// on a chequered floor, rendered by the host itself. Run it from the
// repository's root:
//   build-release/bin/zinnor examples/make-tour-texture.zs
catch(`loadPlugin matteSurface`);
catch(`loadPlugin uvChecker`);
file -new;
camera -n cam;
viewPlace cam -eye 0 7 3.6 -lookAt 0 0.3 0;
directionalLight -n sun -i 1.2;
setAttr sun.rotate -55 25 0;
ambientLight -n fill -i 0.3;

proc shaded(string $object, float $r, float $g, float $b) {
    string $m = `createNode matteSurface`;
    setAttr ($m + ".color") $r $g $b;
    string $sg = `sets -renderable true -empty -name ($object + "SG")`;
    connectAttr ($m + ".outColor") ($sg + ".surfaceShader");
    sets -e -forceElement $sg $object;
}

polyPlane -n floor -w 12 -h 12;
createNode CheckerNode -n squares;
setAttr squares.color1 0.9 0.85 0.7;
setAttr squares.color2 0.25 0.3 0.4;
createNode place2dTexture -n squaresPlace;
setAttr squaresPlace.repeatUV 6 6;
connectAttr squaresPlace.outUV squares.uvCoord;
createNode matteSurface -n floorMaterial;
connectAttr squares.outColor floorMaterial.color;
sets -renderable true -empty -name floorSG;
connectAttr floorMaterial.outColor floorSG.surfaceShader;
sets -e -forceElement floorSG floor;

polySphere -n red -r 0.8;
setAttr red.translate -1.7 0.8 0.3;
shaded("red", 0.85, 0.15, 0.1);
polySphere -n yellow -r 0.8;
setAttr yellow.translate 0 0.8 -0.6;
shaded("yellow", 0.95, 0.75, 0.1);
polySphere -n blue -r 0.8;
setAttr blue.translate 1.7 0.8 0.3;
shaded("blue", 0.15, 0.35, 0.9);

render -camera cam -w 128 -h 128 -aa 3 -o examples/tour-texture.png -quiet;
print "wrote examples/tour-texture.png";
