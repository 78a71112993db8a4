// A hierarchy built with createNode -p, parent, instance and group, and taken
// back with undo; refused changes leave it as it was.
delete persp top front side;
polyCube -n box;
createNode transform -n shelf;
createNode transform -n crate -p shelf;
parent box crate;
print `ls -dag -l`;

// An instance shares the shape: one route per parent.
print ("instance: " + `instance box`);
print `ls -dag -l -type mesh`;

// The group takes the first node's place; undo puts the nodes back.
print ("group: " + `group -n pile box box1`);
print `ls -dag -l`;
undo;
print `ls -dag -l`;

// A cycle is refused and changes nothing.
int $refused = catch(`parent shelf box`);
print ("cycle refused: " + $refused);
print `ls -dag -l`;

// Deleting one instance's transform keeps the shape under the other.
select "|shelf|crate|box1|boxShape" box;
print ("selected: " + `ls -sl`);
delete box1;
print `ls -dag -l`;
print ("selected: " + `ls -sl`);
undo;
print ("parents: " + `listRelatives -ap boxShape`);

help instance;
print `nurbsPlane -n sheet -d 1 -u 2 -v 1`;
