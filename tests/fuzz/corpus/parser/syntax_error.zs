// A syntax error stops the whole file before anything runs: the first print
// does not happen.
print "before";
setAttr m.colorR 1;
print (1 + );
print "after";
