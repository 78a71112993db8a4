//Zinnor scene text 1
createNode transform -n intruder;
print "this is not run";
// end of scene
