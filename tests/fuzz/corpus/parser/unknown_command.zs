// An unknown command stops the script at that statement.
print "before";
frobnicate 1 2;
print "after";
