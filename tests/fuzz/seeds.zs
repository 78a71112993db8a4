// Writes the seed scene files and images of the fuzz corpora; run in
// tests/fuzz/corpus (zinnor ../seeds.zs), and commit what changed.
loadPlugin shortDataCommand;
loadPlugin doubleDataCommand;
loadPlugin recordDataCommand;

// A small scene of every kind of statement: hierarchy and instances, shapes,
// a shading group, dynamic attributes, connections and custom values.
polyCube -n crate -w 2 -h 1 -d 1 -sx 1;
polySphere -n ball -r 0.5 -sx 4 -sy 3;
createNode transform -n marker;
setAttr marker.translate 1 2 3;
setAttr marker.rotate 10 20 30;
parent ball marker;
instance ball;
group -n grp crate;
nurbsPlane -n sheet -d 1 -u 2 -v 1;
curve -d 1 -p 0 0 0 -p 1 0 0 -p 1 1 0;
sets -renderable true -empty -name SG;
sets -e -forceElement SG crate;
addAttr -ln weight -sn w -at double -min 0 -max 10 marker;
setAttr marker.weight 2.5;
addAttr -ln label -dt string marker;
setAttr marker.label -type string "a \"quoted\" label";
connectAttr marker.weight crate.translateX;
select crate marker;
blindShortData;
blindDoubleData;
select crate;
blindComplexData;
setAttr marker.BDD -type blindDoubleData 2.718281828459045;
setAttr marker.bd 7;
file -save "scene_text/full.zs";
file -save "scene_binary/full.zb";

file -new;
createNode transform -n only;
file -save "scene_text/one-node.zs";
file -save "scene_binary/one-node.zb";

file -new;
file -save "scene_text/empty.zs";
file -save "scene_binary/empty.zb";

// Images of a few pixels in both formats.
file -new;
polySphere -r 1;
directionalLight;
viewPlace persp -eye 0 0 4 -lookAt 0 0 0;
render -w 6 -h 4 -n 1 -quiet -o "png/sphere.png";
render -w 6 -h 4 -n 1 -quiet -o "exr/sphere.exr";
render -w 1 -h 1 -n 1 -quiet -o "png/one.png";
render -w 1 -h 1 -n 1 -quiet -o "exr/one.exr";
