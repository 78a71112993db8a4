// Loading a plug-in that is already loaded fails and stops the script; the
// first load's node type stays usable until then.
loadPlugin matteSurface;
createNode matteSurface -n m;
print `getAttr m.diffuseReflectivity`;
loadPlugin matteSurface;
print "not reached";
