// A triple given two values is refused, names what it needs, keeps the
// stored value, and the script stops there.
loadPlugin matteSurface;
createNode matteSurface -n m;
setAttr m.incandescence 0.25 0.5 0.75;
print `getAttr m.incandescence`;
setAttr m.incandescence 1 2;
print "not reached";
