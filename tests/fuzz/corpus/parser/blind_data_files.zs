// The three kinds of blind data on selected nodes, saved as text and as
// binary, opened again: every value comes back as it was.
loadPlugin shortDataCommand;
loadPlugin doubleDataCommand;
loadPlugin recordDataCommand;

polyCube -n crate;
createNode transform -n marker;
setAttr marker.translate 1 2 3;
select crate marker;
blindShortData;
blindDoubleData;
select crate;
blindComplexData;
setAttr marker.BDD -type blindDoubleData 2.718281828459045;
setAttr marker.bd 7;

file -save "blind.zs";
file -save "blind.zb";

file -new;
print ("marker gone after file -new: " + catch(`getAttr marker.translate`));
file -open "blind.zs";
print ("text: " + `getAttr marker.bd` + " | " + `getAttr marker.BDD` + "| " + `getAttr crate.BCD`);
file -new;
file -open "blind.zb";
print ("binary: " + `getAttr marker.bd` + " | " + `getAttr marker.BDD` + "| " + `getAttr crate.BCD`);
print `getAttr marker.translate`;
