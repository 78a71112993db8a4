// Components by name, moved, reported and listed by the component commands.
//   The line from (0,0,0) to (3,0,0) in unit steps sits under (10,0,0).
//   translate moves what is selected in object space; moveCurveCVs takes
//   CVs to the world origin, (-10,0,0) in the curve's own space; cvPos
//   reports one position, world unless -l; cvExpand spreads surface CVs;
//   components of a deleted object leave the selection.
loadPlugin nudgeCommand;
loadPlugin cvShiftCommand;
loadPlugin cvLocateCommand;
loadPlugin cvListCommand;
curve -d 1 -p 0 0 0 -p 1 0 0 -p 2 0 0 -p 3 0 0;
setAttr curve1.translateX 10;
nurbsPlane -n sheet -u 1 -v 1;
polyPlane -n grid -sx 1 -sy 1;

select curve1.cv[1:2] grid.vtx[3];
print `ls -sl`;
translate 0 2.5 0;
print `cvPos -l curve1.cv[1]`;
print `cvPos curve1.cv[2]`;
print `cvPos -l grid.vtx[3]`;

select curve1.cv[3];
moveCurveCVs;
print `cvPos -l`;
print `cvPos -w`;

select sheet.cv[0][1:2] curve1 grid.vtx[0:1];
print `cvExpand`;

// What cvPos refuses, each a failed statement that the script catches.
select curve1.cv[0:1];
print ("two CVs: " + catch(`cvPos`));
print ("a name that matches nothing: " + catch(`cvPos curve1.cv[7]`));
select grid.e[0];
print ("an edge: " + catch(`cvPos`));
print ("a range backwards: " + catch(`select curve1.cv[2:1]`));

// Components of a deleted object leave the selection, and its names match nothing.
select gridShape.vtx[0:1] curve1.cv[0];
delete grid;
print `ls -sl`;
translate 0 0 1;
print `cvPos -l curve1.cv[0]`;
print ("a vertex of the deleted grid: " + catch(`cvPos grid.vtx[0]`));
