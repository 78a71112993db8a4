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
string $shading[] = {"matteSurface", "glossSurface", "uvChecker"};
for ($p in $shading) {
    loadPlugin $p;
}
print ("   loaded: " + `pluginInfo -listPlugins`);
print ("   surface shaders: " + `listNodeTypes "shader/surface"`);
print ("   2D textures:     " + `listNodeTypes "texture/2d"`);

// --- 2. One shading sample by hand ----------------------------------------------
print "";
print "2. The road of one shading sample: checker -> Lambert, one light";
createNode CheckerNode -n checker;
createNode matteSurface -n matte;
setAttr checker.color1 1 0.25 0;
setAttr checker.color2 0.2 0.4 1;
connectAttr checker.outColor matte.color;
setAttr matte.normalCamera 0 0 1;
// One light straight on, ambient and diffuse: colour x (1 + 0.8 x 1).
setAttr matte.lightDataArray[0] 0 0 1  1 1 1  1 1 0 0;
float $uv[] = {0.25, 0.25,  0.75, 0.25,  0.25, 0.75,  0.75, 0.75};
for ($i = 0; $i < 8; $i += 2) {
    setAttr checker.uvCoord $uv[$i] $uv[$i + 1];
    print ("   uv (" + $uv[$i] + ", " + $uv[$i + 1] + ") -> outColor " + `getAttr matte.outColor`);
}
print "   (colour 1 x 1.8 in the lower-left and upper-right quarters, colour 2 x 1.8 elsewhere)";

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

// Textures: the texture colours a Lambert material.
global proc textureSwatch(string $deliverable, string $type) {
    string $sg = swatchScene();
    createNode matteSurface -n material;
    string $t = `createNode $type -n texture`;
    connectAttr ($t + ".outColor") material.color;
    connectAttr material.outColor ($sg + ".surfaceShader");
    swatch $deliverable;
}

surfaceSwatch matteSurface matteSurface;
surfaceSwatch glossSurface PhongNode;
textureSwatch uvChecker CheckerNode;

contactSheet -o contact-sheet.png -columns 4 -tile 256 -title "Zinnor shading suite" $swatches;
print "   contact-sheet.png: every picture on one sheet";

deleteUI createRenderNodeWindow;
print "";
print "The tour is over.";
