// A scene built from the command language, inspected with the DAG scan and
// whatis, nodeInfo and pick.
loadPlugin sceneWalkCommand;
loadPlugin greetingCommand;
loadPlugin selectByNameCommand;
loadPlugin typeReportCommand;
loadPlugin plugReportCommand;
loadPlugin uvChecker;
loadPlugin matteSurface;

// Without the default cameras, so that the report is this scene's alone.
delete persp top front side;
camera -n cam;
setAttr cam.translate 0 1 6;
pointLight -n lamp -rgb 1 0.5 0.25 -i 2;
nurbsPlane -n floor -d 3 -u 2 -v 2 -w 10;
polyCube -n box;
group -n props box;
instance box;
createNode CheckerNode -n checker;
createNode matteSurface -n matte;
connectAttr checker.outColor matte.color;

helloWorld;
scanDag -c;
scanDag -b -l;
scanDag -nurbsSurfaces;

// pick adds to the selection; a missing name is reported on standard error.
pick box;
pick nothing;
pick matte;
print ("selected: " + `ls -sl`);
whatis;
whatis floor props;

// nodeInfo reports on standard error.
select checker matte;
nodeInfo;
print ("instances: " + `ls -dag -l -type mesh`);
