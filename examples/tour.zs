// A tour of the suite: the plug-ins load into the host, their nodes compute
// shading samples by hand, commands undo and redo, and every shading
// deliverable renders a picture. Run it from an empty folder (scripts/tour.sh
// uses tour-output/); the pictures and a contact sheet land there.

print "Zinnor suite tour";
print "=================";

// --- 1. Loading --------------------------------------------------------------
print "";
print "1. Loading the shading plug-ins";
print "   (the render-node window is open, so each load refreshes its list)";
createRenderNodeWindow;
string $shading[] = {"matteSurface", "glossSurface", "sheenSurface", "rimFillSurface", "shadowCatcher", "depthCue",
                     "customLight", "fogVolume", "bumpDisplace", "uvChecker", "masonryTexture", "cellularTexture",
                     "solidNoiseTexture", "cubeChecker", "fireTexture", "magmaTexture", "layerComposite",
                     "contrastAdjust", "gammaAdjust", "maskMixer", "facingBlend", "positionColor"};
for ($p in $shading) {
    loadPlugin $p;
}
print ("   loaded: " + `pluginInfo -listPlugins`);
print ("   surface shaders: " + `listNodeTypes "shader/surface"`);
print ("   light, volume and displacement: " + `listNodeTypes light` + " " + `listNodeTypes "shader/volume"` + " " +
       `listNodeTypes "shader/displacement"`);
print ("   2D textures:     " + `listNodeTypes "texture/2d"`);
print ("   3D textures:     " + `listNodeTypes "texture/3d"`);
print ("   utilities:       " + `listNodeTypes utility`);

// --- 2. One shading sample by hand ----------------------------------------------
print "";
print "2. The road of one shading sample: checker -> Lambert, lit by the custom light";
createNode CheckerNode -n checker;
createNode matteSurface -n matte;
createNode LightNode -n light;
setAttr checker.color1 1 0.25 0;
setAttr checker.color2 0.2 0.4 1;
connectAttr checker.outColor matte.color;
// The light's record (direction toward the light, colour x intensity, ambient,
// diffuse and specular flags, shadow fraction) feeds the material's first light.
setAttr light.color 1 1 1;
setAttr light.Intensity 1;
setAttr light.InputDirection 0 0 1;
connectAttr light.lightData matte.lightDataArray[0];
setAttr matte.normalCamera 0 0 1;
print ("   light record: " + `getAttr light.lightData`);
float $uv[] = {0.25, 0.25,  0.75, 0.25,  0.25, 0.75,  0.75, 0.75};
for ($i = 0; $i < 8; $i += 2) {
    setAttr checker.uvCoord $uv[$i] $uv[$i + 1];
    print ("   uv (" + $uv[$i] + ", " + $uv[$i + 1] + ") -> outColor " + `getAttr matte.outColor`);
}
print "   (ambient plus diffuse, 1 + 0.8 x 1: the checker's colour x 1.8 -- colour 1 in the";
print "    lower-left and upper-right quarters, colour 2 in the others)";
setAttr light.Intensity 0.5;
print ("   the light at half intensity: " + `getAttr matte.outColor`);
setAttr light.Intensity 1;

print "";
print "   A Phong highlight: the same light, seen along the mirror direction";
createNode PhongNode -n phong;
setAttr phong.normalCamera 0 0 1;
setAttr phong.pointCamera 0 0 -1;
setAttr phong.lightDataArray[0] 0 0 1  1 1 1  0 1 0 0;
print ("   power 10, specularity 0.5 -> outColor " + `getAttr phong.outColor`);
setAttr phong.specularity 0;
print ("   specularity 0            -> outColor " + `getAttr phong.outColor`);

// --- 3. Undo --------------------------------------------------------------------
print "";
print "3. Undo and redo";
setAttr checker.uvCoord 0.25 0.25;
print ("   uv (0.25, 0.25): " + `getAttr matte.outColorR`);
setAttr checker.color1R 0.5;
print ("   color1R 0.5:     " + `getAttr matte.outColorR`);
undo;
print ("   undo:            " + `getAttr matte.outColorR`);
redo;
print ("   redo:            " + `getAttr matte.outColorR`);
print ("   a bad value is refused, nothing changes: " + catch(setAttr checker.color1 1 2));
print ("   outColorR still  " + `getAttr matte.outColorR`);

// --- 4. Pictures ------------------------------------------------------------------
print "";
print "4. Pictures: a sphere wearing each material or texture";

// A fresh scene: a sphere on a floor, a key light, a fill light and a camera.
// Returns the shading group the sphere is assigned to.
global proc string swatchScene() {
    file -new;
    polySphere -n ball -r 1 -sx 48 -sy 24;
    polyPlane -n floor -w 8 -h 8 -sx 1 -sy 1;
    setAttr floor.translate 0 -1 0;
    string $floorSG = `sets -renderable true -empty -name floorSG`;
    createNode matteSurface -n floorMatte;
    setAttr floorMatte.color 0.55 0.55 0.55;
    connectAttr floorMatte.outColor floorSG.surfaceShader;
    sets -e -forceElement floorSG floor;
    directionalLight -n key -i 0.9;
    setAttr key.rotate -50 35 0;
    ambientLight -n fill -i 0.15;
    camera -n cam;
    viewPlace cam -eye 2.6 1.6 4.6 -lookAt 0 -0.1 0;
    string $sg = `sets -renderable true -empty -name ballSG`;
    sets -e -forceElement ballSG ball;
    return $sg;
}

global string $swatches[];
global proc swatch(string $name) {
    global string $swatches[];
    string $png = $name + ".png";
    render -camera cam -w 256 -h 192 -aa 3 -o $png -quiet;
    render -camera cam -w 256 -h 192 -aa 3 -o ($name + ".exr") -quiet;
    $swatches[size($swatches)] = $png;
    $swatches[size($swatches)] = $name;
    print ("   " + $png + " and " + $name + ".exr");
}

// Surface materials: the material drives the shading group.
global proc surfaceSwatch(string $deliverable, string $type) {
    string $sg = swatchScene();
    string $m = `createNode $type -n material`;
    connectAttr ($m + ".outColor") ($sg + ".surfaceShader");
    swatch $deliverable;
}

// 2D textures get their uv coordinates through a placement node that repeats them.
global proc string placed(string $texture, float $repeat) {
    string $p = `createNode place2dTexture -n placement`;
    setAttr ($p + ".repeatUV") $repeat ($repeat / 2);
    connectAttr ($p + ".outUV") ($texture + ".uvCoord");
    return $p;
}

// 3D textures take the sample's position through their placement matrix: a
// uniform scale makes the pattern finer.
global proc scaled(string $texture, float $s) {
    setAttr ($texture + ".placementMatrix") -type matrix $s 0 0 0  0 $s 0 0  0 0 $s 0  0 0 0 1;
}

// Surface materials ------------------------------------------------------------
surfaceSwatch matteSurface matteSurface;
surfaceSwatch glossSurface PhongNode;

string $sg = swatchScene();
createNode sheenSurface -n material;
setAttr material.color 0.75 0.45 0.2;
setAttr material.roughness1 0.08;
setAttr material.roughness2 0.4;
connectAttr material.outColor ($sg + ".surfaceShader");
swatch sheenSurface;

$sg = swatchScene();
createNode rimFillSurface -n material;
setAttr material.BackColor 1 0.45 0.1;
connectAttr material.outColor ($sg + ".surfaceShader");
swatch rimFillSurface;

// The shadow-catching matte on the floor turns transparent as far as the
// floor is in shadow: a red plane just below it shows through the shadow.
$sg = swatchScene();
createNode matteSurface -n material;
connectAttr material.outColor ($sg + ".surfaceShader");
createNode ShadowMatte -n catcher;
disconnectAttr floorMatte.outColor floorSG.surfaceShader;
connectAttr catcher.outColor floorSG.surfaceShader;
polyPlane -n beneath -w 8 -h 8 -sx 1 -sy 1;
setAttr beneath.translate 0 -1.02 0;
sets -renderable true -empty -name beneathSG;
createNode matteSurface -n beneathMatte;
setAttr beneathMatte.color 0.9 0.2 0.15;
setAttr beneathMatte.incandescence 0.6 0.1 0.05;
connectAttr beneathMatte.outColor beneathSG.surfaceShader;
sets -e -forceElement beneathSG beneath;
swatch shadowCatcher;

// Depth cue: full colour at "near" from the eye, fading to nothing at "far".
$sg = swatchScene();
createNode depthCue -n material;
setAttr material.color 0.3 0.8 0.4;
setAttr material.near 4.2;
setAttr material.far 7.5;
connectAttr material.outColor ($sg + ".surfaceShader");
disconnectAttr floorMatte.outColor floorSG.surfaceShader;
connectAttr material.outColor floorSG.surfaceShader;
swatch depthCue;

// The custom light: its record joins the scene's light list instead of the key light.
$sg = swatchScene();
delete key;
createNode matteSurface -n material;
connectAttr material.outColor ($sg + ".surfaceShader");
createNode LightNode -n customLight;
setAttr customLight.InputDirection -0.6 0.5 0.62;
setAttr customLight.color 1 0.85 0.6;
connectAttr customLight.lightData defaultLightList1.lights[0];
swatch customLight;

// Volume fog inside a cube: the renderer hands it the ray's segment through the cube.
$sg = swatchScene();
delete ball;
polyCube -n box -w 1.6 -h 1.6 -d 1.6;
setAttr box.rotate 0 30 0;
sets -e -forceElement ballSG box;
createNode volumeNode -n fog;
setAttr fog.Color 1 0.75 0.35;
setAttr fog.Distance 1.4;
connectAttr fog.outColor ($sg + ".volumeShader");
swatch fogVolume;

// Colour displacement: a checker's colour pushes the sphere's vertices out along their normals.
$sg = swatchScene();
delete ball;
polySphere -n ball -r 1 -sx 160 -sy 80;
sets -e -forceElement ballSG ball;
createNode matteSurface -n material;
setAttr material.color 0.8 0.8 0.85;
connectAttr material.outColor ($sg + ".surfaceShader");
createNode DispNodeExample -n bumps;
createNode CheckerNode -n pattern;
placed pattern 10;
connectAttr pattern.outColor bumps.Color;
setAttr bumps.Factor 0.06;
connectAttr bumps.displacement ($sg + ".displacementShader");
swatch bumpDisplace;

// Textures, each colouring a Lambert material ------------------------------------
global proc string textureMaterial(string $sg) {
    createNode matteSurface -n material;
    connectAttr material.outColor ($sg + ".surfaceShader");
    return "material";
}

$sg = swatchScene();
textureMaterial $sg;
createNode CheckerNode -n texture;
setAttr texture.color1 0.9 0.15 0.1;
setAttr texture.color2 0.95 0.9 0.8;
placed texture 8;
connectAttr texture.outColor material.color;
swatch uvChecker;

$sg = swatchScene();
textureMaterial $sg;
createNode BrickTexture -n texture;
setAttr texture.color1 0.62 0.22 0.14;
setAttr texture.color2 0.8 0.78 0.72;
placed texture 6;
connectAttr texture.outColor material.color;
swatch masonryTexture;

$sg = swatchScene();
textureMaterial $sg;
createNode Cells -n texture;
scaled texture 2.5;
connectAttr texture.outColor material.color;
swatch cellularTexture;

$sg = swatchScene();
textureMaterial $sg;
createNode solidNoise -n texture;
scaled texture 3;
connectAttr texture.outColor material.color;
swatch solidNoiseTexture;

$sg = swatchScene();
textureMaterial $sg;
createNode SolidChecker -n texture;
scaled texture 1.5;
connectAttr texture.outColor material.color;
swatch cubeChecker;

$sg = swatchScene();
textureMaterial $sg;
createNode Flame -n texture;
setAttr texture.ColorBase 0.15 0.02 0;
setAttr texture.ColorFlame 1 0.75 0.15;
scaled texture 1.2;
connectAttr texture.outColor material.color;
swatch fireTexture;

$sg = swatchScene();
textureMaterial $sg;
createNode Lava -n texture;
setAttr texture.ColorBase 0.12 0.03 0.01;
setAttr texture.ColorFlame 1 0.4 0.05;
scaled texture 1.2;
connectAttr texture.outColor material.color;
swatch magmaTexture;

// A composite: a checker over bricks, mixed by the cells' alpha.
$sg = swatchScene();
textureMaterial $sg;
createNode CompositeNode -n texture;
createNode CheckerNode -n overlay;
placed overlay 8;
createNode BrickTexture -n underlay;
placed underlay 6;
createNode Cells -n mask;
scaled mask 2.5;
connectAttr overlay.outColor texture.foreGround;
connectAttr underlay.outColor texture.backGround;
connectAttr mask.outAlpha texture.mask;
connectAttr texture.outColor material.color;
swatch layerComposite;

// Colour utilities, each between a texture and the material ------------------------
$sg = swatchScene();
textureMaterial $sg;
createNode Cells -n source;
scaled source 2.5;
createNode ContrastNode -n utility;
setAttr utility.Contrast 4 4 4;
connectAttr source.outColor utility.inputRGB;
connectAttr utility.OutputRGB material.color;
swatch contrastAdjust;

$sg = swatchScene();
textureMaterial $sg;
createNode solidNoise -n source;
scaled source 3;
createNode GammaNode -n utility;
setAttr utility.Gamma 0.35 0.6 2.2;
connectAttr source.outColor utility.inputRGB;
connectAttr utility.OutputRGB material.color;
swatch gammaAdjust;

$sg = swatchScene();
textureMaterial $sg;
createNode MixtureNode -n utility;
createNode CheckerNode -n mask1;
setAttr mask1.color1 1 1 1;
setAttr mask1.color2 0 0 0;
placed mask1 8;
createNode CheckerNode -n mask2;
placed mask2 8;
setAttr utility.Color1 1 0.55 0.05;
setAttr utility.Color2 0.1 0.35 0.9;
connectAttr mask1.outColor utility.Mask1;
connectAttr mask2.outColor utility.Mask2;
connectAttr utility.outColor material.color;
swatch maskMixer;

$sg = swatchScene();
textureMaterial $sg;
createNode InterpNode -n utility;
setAttr utility.Sides 0.95 0.35 0.1;
setAttr utility.Facing 0.1 0.3 0.95;
connectAttr utility.outColor material.color;
swatch facingBlend;

$sg = swatchScene();
textureMaterial $sg;
createNode GeomNode -n utility;
connectAttr utility.outColor material.color;
swatch positionColor;

contactSheet -o contact-sheet.png -columns 5 -tile 256 -title "Zinnor shading suite" $swatches;
print "   contact-sheet.png: every picture on one sheet";

deleteUI createRenderNodeWindow;
print "";
print "The tour is over.";
