// The tour's views section: the offscreen 3D view, each tool made current and
// played a scripted gesture (press, drags, release, with Shift and Control),
// the selections and moves they make, the CV colour locator, and a capture of
// the view to a PPM file. The view and its overlay during each gesture are
// saved as PNG pictures and put on a contact sheet. It runs on its own
// (zinnor examples/tour-views.zs, from an empty folder) or after the other sections.

print "";
print "Views: the 3D view and the tools";
print "================================";
file -new;
selectMode -object;
string $tools[] = {"boxSelectTool", "freehandSelect", "dragMover", "coilDrawTool", "cvColorLocator",
                   "viewGrabCommand", "selectByNameCommand"};
for ($p in $tools) {
    catch(`loadPlugin $p`);  // already loaded when the tour's other sections ran first
}
global string $viewsPictures[];
// Saves what the view shows as NAME.png and puts it on the sheet with its label.
proc picture(string $png, string $label) {
    global string $viewsPictures[];
    $viewsPictures[size($viewsPictures)] = $png;
    $viewsPictures[size($viewsPictures)] = $label;
}

// --- 1. The view -----------------------------------------------------------------------
print "";
print "1. The active view exists from the start; it draws the scene with OpenGL";
view -q;
polyCube -n red -w 3 -h 3 -d 3;
setAttr red.translate -5 0 0;
polyCube -n green -w 2 -h 2 -d 2;
polyCube -n blue -w 3 -h 1.5 -d 3;
setAttr blue.translate 5 0 0;
polyPlane -n floor -w 10 -h 10 -sx 10 -sy 10;
setAttr floor.translate 0 -4.5 0;
view -w 480 -h 360;
refresh;
view -save "views-persp.png";
picture "views-persp.png" "persp";
print "   views-persp.png: the scene through persp";

// --- 2. The marquee ----------------------------------------------------------------------
print "";
print "2. boxSelectToolContext: a dotted marquee; Shift toggles, Control removes, both add";
view -camera front;
string $box = `boxSelectToolContext`;
setToolTo $box;
print ("   made " + $box + " and made it current");
// Around red and green (front view: 16 pixels a unit, the centre at 240 180).
viewEvent press 100 130;
viewEvent drag 180 170;
viewEvent drag 265 230;
view -saveOverlay "views-marquee.png";
viewEvent release 265 230;
print ("   a marquee around red and green: " + `ls -sl`);
viewEvent press 300 150 -shift;
viewEvent drag 380 210;
viewEvent release 380 210;
print ("   Shift, around blue (toggled in): " + `ls -sl`);
viewEvent press 225 165 -ctrl;
viewEvent drag 255 195 -shift;
viewEvent release 255 195;
print ("   Control (held at the press), around green: " + `ls -sl`);
viewEvent press 137 180;
viewEvent release 137 180;
print ("   a click on red's edge: " + `ls -sl`);
undo;
print ("   undo: " + `ls -sl`);
refresh;
view -save "views-front.png";
picture "views-marquee.png" "marquee";
picture "views-front.png" "front";

// --- 3. The lasso --------------------------------------------------------------------------
print "";
print "3. freehandSelectContext: a lasso over the floor's vertices, seen from the top";
view -camera top;
selectMode -component;
select -cl;
setToolTo `freehandSelectContext`;
viewEvent press 240 130;
viewEvent drag 290 170;
viewEvent drag 270 230;
viewEvent drag 210 220;
viewEvent drag 195 165;
view -saveOverlay "views-lasso.png";
viewEvent release 200 150;
print ("   inside the outline: " + `ls -sl`);
viewEvent press 300 110 -shift -ctrl;
viewEvent drag 318 125;
viewEvent drag 300 140;
viewEvent drag 282 125;
viewEvent release 285 115;
print ("   Shift and Control add a corner of the floor: " + `ls -sl`);
refresh;
view -save "views-top.png";
picture "views-lasso.png" "lasso";
picture "views-top.png" "top";

// --- 4. The mover ---------------------------------------------------------------------------
print "";
print "4. dragMoverContext: the selection follows the pointer in the view's plane";
selectMode -object;
select green;
view -camera front;
setToolTo `dragMoverContext`;
print ("   green at " + `getAttr green.translate`);
viewEvent press 240 180;
viewEvent drag 256 188;
viewEvent drag 272 196;
viewEvent release 272 196;
print ("   dragged 32 pixels right and 16 up: " + `getAttr green.translate`);
viewEvent press 240 180 -button 2;
viewEvent drag 256 200 -button 2;
viewEvent release 256 200 -button 2;
print ("   16 right and 20 up with the middle button, which keeps to x: " + `getAttr green.translate`);
print ("   undo of " + `undo` + ": " + `getAttr green.translate`);
print ("   redo: " + `redo`);
pick red;  // red joins the selection (pick is not on the undo queue)
print ("   with red selected too, undo moves what was moved: " + `undo` + " -> green at " +
       `getAttr green.translate` + ", red at " + `getAttr red.translate`);
redo;
refresh;
view -save "views-moved.png";
picture "views-moved.png" "moved";

// --- 5. The helix ---------------------------------------------------------------------------
print "";
print "5. coilDrawToolContext: a wire cylinder previews the helix, the release makes it";
select -cl;
setToolTo `coilDrawToolContext`;
viewEvent press 240 180;
viewEvent drag 260 230;
viewEvent drag 280 280;
view -saveOverlay "views-coil.png";
viewEvent release 280 280;
print ("   " + `ls -type nurbsCurve` + ": " + `geometryInfo curve1`);
print ("   undo of " + `undo` + ": curves " + size(`ls -type nurbsCurve`));
redo;
print ("   redo: curves " + size(`ls -type nurbsCurve`));
refresh;
view -save "views-coil-made.png";
picture "views-coil.png" "coil preview";
picture "views-coil-made.png" "coil";

// --- 6. The CV colour locator -------------------------------------------------------------
print "";
print "6. cvColor: a surface's CVs coloured by their world quadrant";
file -new;
nurbsPlane -n patch -w 8 -u 3 -v 3;
createNode transform -n dotsAt;
setAttr dotsAt.rotate 90 0 0;  // the locator stands the surface's CVs up in the X-Y plane
createNode cvColor -n dots -p dotsAt;
setAttr dots.pointSize 8;
connectAttr patchShape.local dots.inputSurface;
view -camera front -w 480 -h 360;
refresh;
view -save "views-cvcolor.png";
print "   the surface's CVs, placed by the locator, red, cyan, blue and yellow by quadrant";
setAttr dotsAt.translate 6 6 0;
refresh;
view -save "views-cvcolor-moved.png";
print "   the locator moved by (6, 6): every CV in the upper right quadrant, all yellow";
picture "views-cvcolor.png" "cv colours";
picture "views-cvcolor-moved.png" "moved locator";

// --- 7. The capture -------------------------------------------------------------------------
print "";
print "7. viewCapture: the view as a binary PPM, top row first";
viewCapture "views-capture.ppm";
print "   views-capture.ppm: 480 x 360";
print ("   an unwritable path fails: " + catch(viewCapture "no/such/folder/v.ppm"));

contactSheet -o views-contact-sheet.png -columns 4 -tile 240 -title "Zinnor views and tools" $viewsPictures;
print "   views-contact-sheet.png: every picture of this section on one sheet";
