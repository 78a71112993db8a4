// The animation of the geometry tour (frames 1-48: a pulsing cube, a ball on a
// circle with jitter, a marker on a sine, an orbiting box lifted by
// transCircle) seen by camera "cam", saved as shot.zs in the current folder:
// a scene for trying batch and farm renders (see "Rendering on a cluster" in
// the README).
for ($p in {"matteSurface", "pulsingCube", "orbitNode", "shakeNode", "waveNode", "orbitOffset"}) {
    loadPlugin $p;
}
camera -n cam;
viewPlace cam -eye 0 10 19 -lookAt 0 1 0;
directionalLight -n key -i 1.1;
setAttr key.rotate -40 30 0;
ambientLight -n fill -i 0.25;
createNode matteSurface -n grey;
setAttr grey.color 0.82 0.74 0.62;
sets -renderable true -empty -name greySG;
connectAttr grey.outColor greySG.surfaceShader;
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
file -save "shot.zs";
