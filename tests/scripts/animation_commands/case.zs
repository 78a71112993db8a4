// Animation by command: a spiral of keys, a trace of it, a motion path.
//   spiralAnimCurve keys frame i at radius 0.075 i and angle 0.05 i, x = r sin,
//   z = r cos: frame 120 is 9 (sin 6, cos 6) = (-2.5147..., 8.6415...).
//   motionTrace at the key frames records exactly the key values.
//   motionPath runs the rider along (0,0,0)-(4,0,0)-(4,0,4) from frame 0 to 48.
loadPlugin spiralKeysCommand;
loadPlugin pathTraceCommand;
loadPlugin pathAttachCommand;
loadPlugin cvLocateCommand;
createNode transform -n ball;
select ball;
spiralAnimCurve;
print `ls -type animCurve`;
currentTime 120;
print `getAttr ball.translate`;
currentTime 0;
print `getAttr ball.translate`;

select ball;
motionTrace -s 1 -e 120 -b 1;
print `currentTime`;
print `cvPos -l curve1.cv[0]`;
print `cvPos -l curve1.cv[119]`;
print ("a step of 0: " + catch(`motionTrace -b 0`));

curve -d 1 -p 0 0 0 -p 4 0 0 -p 4 0 4;
createNode transform -n rider;
select rider curve2;
motionPath;
currentTime 12;
print `getAttr rider.translate`;
currentTime 24;
print `getAttr rider.translate`;
currentTime 48;
print `getAttr rider.translate`;
