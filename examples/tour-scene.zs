// The tour's scene section: a scene built from the command language (groups,
// transforms, an instanced shape, cameras, lights, a NURBS surface, meshes and
// materials) and inspected with the DAG scan and whatis, nodeInfo and pick.
// It runs on its own (zinnor examples/tour-scene.zs) or after the other sections.

print "";
print "Scene: building and inspecting a hierarchy";
print "===========================================";
file -new;
delete persp top front side;

string $inspection[] = {"sceneWalkCommand", "greetingCommand", "selectByNameCommand", "typeReportCommand",
                        "plugReportCommand", "matteSurface", "uvChecker"};
for ($p in $inspection) {
    catch(`loadPlugin $p`);  // already loaded when the tour's other sections ran first
}
helloWorld;

// --- 1. A hierarchy ----------------------------------------------------------------
print "";
print "1. A table with four legs: one leg mesh, instanced three times";
polyCube -n top -w 4 -h 0.2 -d 2;
setAttr top.translate 0 1 0;
polyCube -n leg -w 0.2 -h 1 -d 0.2;
setAttr leg.translate 1.8 0.5 0.8;
string $leg2 = `instance leg`;
setAttr ($leg2 + ".translate") -1.8 0.5 0.8;
string $leg3 = `instance leg`;
setAttr ($leg3 + ".translate") 1.8 0.5 -0.8;
string $leg4 = `instance leg`;
setAttr ($leg4 + ".translate") -1.8 0.5 -0.8;
print ("   group: " + `group -n table top leg $leg2 $leg3 $leg4`);
setAttr table.rotate 0 30 0;
print ("   the leg's shape has " + size(`listRelatives -ap legShape`) + " parents: " + `listRelatives -ap legShape`);
print "   every route of the table, depth first:";
string $routes[] = `ls -dag -l`;
for ($r in $routes) {
    print ("     " + $r);
}

// --- 2. Cameras, lights, a surface, a material ---------------------------------------
print "";
print "2. A camera, two lights, a NURBS floor and a checker material";
camera -n cam;
viewPlace cam -eye 6 4 8 -lookAt 0 0.5 0;
directionalLight -n sun -i 1.2;
setAttr sun.rotate -50 30 0;
pointLight -n bulb -rgb 1 0.8 0.6 -i 0.5;
setAttr bulb.translate 0 3 0;
string $floor[] = `nurbsPlane -n floor -d 3 -u 4 -v 4 -w 12`;
print ("   the floor: " + $floor[0] + " over " + $floor[1]);
createNode CheckerNode -n checker;
createNode matteSurface -n wood;
connectAttr checker.outColor wood.color;
sets -renderable true -empty -name woodSG;
connectAttr wood.outColor woodSG.surfaceShader;
sets -e -forceElement woodSG top;

// --- 3. The DAG scan ------------------------------------------------------------------
print "";
print "3. scanDag: cameras, lights and NURBS surfaces, then the whole DAG breadth first";
scanDag -c;
scanDag -l;
scanDag -n;
scanDag -b;

// --- 4. Selection and the query commands ------------------------------------------------
print "";
print "4. pick, whatis and nodeInfo (nodeInfo writes to standard error)";
select -cl;
pick cam;
pick floor;
pick nothingByThatName;
print ("   selected: " + `ls -sl`);
whatis;
whatis checker "|table|leg|legShape";
select wood checker;
nodeInfo;
undo;
print ("   after undo of the select: " + `ls -sl`);

// --- 5. Undo ----------------------------------------------------------------------------
print "";
print "5. Deleting one instance's transform keeps the shared leg; undo brings the route back";
delete $leg4;
print ("   after deleting one leg's transform: " + `listRelatives -ap legShape`);
undo;
print ("   after undo: " + `listRelatives -ap legShape`);
print "";
print "help lists every command; help NAME gives its usage:";
help group;
help scanDag;
