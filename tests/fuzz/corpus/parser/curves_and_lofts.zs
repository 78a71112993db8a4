// Curves made from CVs feed the arc length, offset copy and loft nodes.
//   A straight segment from (0,0,0) to (3,4,0) is 5 long, 10 once its
//   transform scales it by 2; moving it changes nothing.
//   Copies shifted along x keep the length.
//   A loft of one cubic of 5 CVs: 4 rows (z + 0 ... 3) of 5, clamped knots
//   0 0 0 1 2 2 2 along the curve. Three curves of 4 CVs: 7 rows (curve 1
//   once, the others three times), u knots 0 0 0 1 1 1 2 2 2.
loadPlugin curveLengthNode;
loadPlugin curveOffsetCopies;
loadPlugin curveLoftSimple;
loadPlugin curveLoftFull;
curve -d 1 -p 0 0 0 -p 3 4 0;
createNode arcLen -n len;
connectAttr curveShape1.worldSpace[0] len.inputCurve;
print ("length " + `getAttr len.output`);
setAttr curve1.translate 7 -2 1;
print ("moved " + `getAttr len.output`);
setAttr curve1.scale 2 2 2;
print ("scaled " + `getAttr len.output`);

createNode multiCurve -n mc;
connectAttr curveShape1.worldSpace[0] mc.inputCurve;
setAttr mc.numCurves 2;
setAttr mc.curveOffset 1.5;
print `geometryInfo mc.outputCurves`;
createNode arcLen -n copyLen;
connectAttr mc.outputCurves[1] copyLen.inputCurve;
print ("a copy's length " + `getAttr copyLen.output`);
setAttr mc.numCurves 0;
print ("no copies: " + size(`geometryInfo mc.outputCurves`));

curve -d 3 -p 0 0 0 -p 1 1 0 -p 2 0 0 -p 3 1 0 -p 4 0 0;
createNode simpleLoft -n sweep;
connectAttr curveShape2.local sweep.inputCurve;
print `geometryInfo sweep.outputSurface`;

curve -d 3 -p 0 0 0 -p 1 1 0 -p 2 1 0 -p 3 0 0;
curve -d 3 -p 0 0 2 -p 1 2 2 -p 2 2 2 -p 3 0 2;
curve -d 3 -p 0 0 4 -p 1 1 4 -p 2 1 4 -p 3 0 4;
createNode fullLoft -n skin;
print ("no curves: " + `geometryInfo skin.outputSurface`);
connectAttr curveShape3.worldSpace[0] skin.inputCurve[0];
connectAttr curveShape4.worldSpace[0] skin.inputCurve[1];
connectAttr curveShape5.worldSpace[0] skin.inputCurve[2];
print `geometryInfo skin.outputSurface`;
// A curve of 5 CVs among curves of 4 is refused; the surface stays.
connectAttr curveShape2.worldSpace[0] skin.inputCurve[3];
print `geometryInfo skin.outputSurface`;
