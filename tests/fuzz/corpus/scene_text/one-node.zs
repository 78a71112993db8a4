//Zinnor scene text 1
createNode transform -n persp;
createNode camera -n perspShape;
createNode transform -n top;
createNode camera -n topShape;
createNode transform -n front;
createNode camera -n frontShape;
createNode transform -n side;
createNode camera -n sideShape;
createNode lightList -n defaultLightList1;
createNode time -n time1;
createNode transform -n only;
parent perspShape persp;
parent topShape top;
parent frontShape front;
parent sideShape side;
setAttr persp.translate 28 21 28;
setAttr persp.rotate -radians -0.4876162427151061 0.7853981633974484 0;
setAttr top.translate 0 100 0;
setAttr top.rotate -radians -1.5707963267948966 -0.0 0;
setAttr topShape.orthographic 1;
setAttr front.translate 0 0 100;
setAttr front.rotate -radians 0 -0.0 -0.0;
setAttr frontShape.orthographic 1;
setAttr side.translate 100 0 0;
setAttr side.rotate -radians 0 1.5707963267948966 0;
setAttr sideShape.orthographic 1;
// end of scene
