// The time node drives the value nodes and the cube through a few frames of
// playback. Worked by hand from the nodes' formulas (single precision where
// they say so):
//   circle: phase = float(frame / 48 in float x 6.2831853); sin and cos x 10.
//   jitter: Wichmann-Hill seeded with (d, 17d, 23d) mod 256, d = frame mod
//           256, the fifth draw r, output r - 0.5 (frame 0: all seeds 0).
//   transCircle: (10 sin a, 1, 10 cos a), a = frame / 48 x 6.2831853 in double.
//   animCube: half edge (frame mod 10) / 2, frame 0 counting as 1.
loadPlugin orbitNode;
loadPlugin shakeNode;
loadPlugin orbitOffset;
loadPlugin pulsingCube;
createNode circle -n c;
connectAttr time1.outTime c.input;
createNode jitter -n j;
connectAttr time1.outTime j.time;
createNode transCircle -n t;
connectAttr time1.outTime t.input;
createNode animCube -n cube;
connectAttr time1.outTime cube.time;
createNode transform -n box;
connectAttr t.outputTranslate box.translate;
createNode mesh -n boxShape -p box;
connectAttr cube.outputMesh boxShape.inMesh;
play -s 0 -e 48 -by 12 -c "print (`currentTime` + \": circle \" + `getAttr c.sineOutput` + \" \" + `getAttr c.cosineOutput` + \", jitter \" + `getAttr j.output` + \", box at \" + `getAttr box.translate` + \", \" + `geometryInfo box`)";
print ("the time stays at " + `currentTime`);
