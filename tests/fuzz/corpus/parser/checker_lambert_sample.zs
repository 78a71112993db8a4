// One shading sample through two plug-ins: a checker texture feeds the colour
// of a Lambert material lit by two lights, and the material's colour is read
// for a point in each quadrant of the texture's square.
//
// Worked by hand (single precision throughout):
//   The checker picks color1 where u and v are both above or both below their
//   biases (0.5), color2 elsewhere, and color2 on a split line itself.
//     color1 = (0.5, 0.25, 1), color2 = (1, 1, 0).
//   Light 0: diffuse only, direction (0, 0.6, 0.8), intensity (1, 1, 1).
//     With the normal (0, 0, 1): s = L . N = 0.8, s x Kd = 0.8 x 0.5 = 0.4,
//     so it adds (0.4, 0.4, 0.4).
//   Light 1: ambient only, intensity (0.1, 0.1, 0.1): adds (0.1, 0.1, 0.1).
//   Light 2: diffuse only, from behind (0, 0, -1), intensity 5: s = -1 < 0,
//     adds nothing.
//   Light total: 0.4 + 0.1 = 0.5 (0.4f + 0.1f rounds to exactly 0.5).
//   outColor = colour x 0.5 + incandescence (0, 0, 0.25):
//     color1 -> (0.25, 0.125, 0.75), color2 -> (0.5, 0.5, 0.25).
loadPlugin uvChecker;
loadPlugin matteSurface;
createNode CheckerNode -n checker;
createNode matteSurface -n lambert;
connectAttr checker.outColor lambert.color;

setAttr checker.color1 0.5 0.25 1;
setAttr checker.color2 1 1 0;
setAttr lambert.diffuseReflectivity 0.5;
setAttr lambert.incandescence 0 0 0.25;
setAttr lambert.normalCamera 0 0 1;

setAttr lambert.lightDataArray[0].lightDirection 0 0.6 0.8;
setAttr lambert.lightDataArray[0].lightIntensity 1 1 1;
setAttr lambert.lightDataArray[0].lightAmbient 0;
setAttr lambert.lightDataArray[0].lightDiffuse 1;

setAttr lambert.lightDataArray[1].lightIntensity 0.1 0.1 0.1;
setAttr lambert.lightDataArray[1].lightAmbient 1;
setAttr lambert.lightDataArray[1].lightDiffuse 0;

setAttr lambert.lightDataArray[2].lightDirection 0 0 -1;
setAttr lambert.lightDataArray[2].lightIntensity 5 5 5;
setAttr lambert.lightDataArray[2].lightAmbient 0;
setAttr lambert.lightDataArray[2].lightDiffuse 1;

proc sample(float $u, float $v) {
    setAttr checker.uvCoord $u $v;
    print ("uv " + $u + " " + $v + ": texture " + `getAttr checker.outColor` + ", shaded " + `getAttr lambert.outColor`);
}

sample(0.25, 0.25);
sample(0.75, 0.25);
sample(0.25, 0.75);
sample(0.75, 0.75);
// On the split line: colour 2.
sample(0.5, 0.25);
// Only the fractional part counts: 1.25 is 0.25.
sample(1.25, 1.75);
