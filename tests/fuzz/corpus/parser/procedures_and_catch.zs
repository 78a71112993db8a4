// Procedures with arguments and results, recursion, globals, loops and catch
// around commands that fail, driving a plug-in node.
loadPlugin matteSurface;
createNode matteSurface -n m;
setAttr m.normalCamera 0 0 1;
setAttr m.color 1 1 1;
setAttr m.diffuseReflectivity 1;

// One light straight on, diffuse only.
proc light(int $i, float $intensity) {
    setAttr ("m.lightDataArray[" + $i + "].lightDirection") 0 0 1;
    setAttr ("m.lightDataArray[" + $i + "].lightIntensity") $intensity $intensity $intensity;
    setAttr ("m.lightDataArray[" + $i + "].lightAmbient") 0;
}

global proc float red() {
    float $c[] = `getAttr m.outColor`;
    return $c[0];
}

// Lights of 0.5, 0.25 and 0.125 add up.
float $total = 0;
for ($i = 0; $i < 3; $i++) {
    float $intensity = 0.5;
    int $k;
    for ($k = 0; $k < $i; $k++) $intensity = $intensity / 2;
    light($i, $intensity);
    $total += $intensity;
    print ("lights " + ($i + 1) + ": red " + red() + ", expected " + $total);
}

proc int factorial(int $n) {
    if ($n <= 1) return 1;
    return $n * factorial($n - 1);
}
print ("5! = " + factorial(5));

// catch gives 1 for a failure, 0 for success, and the script goes on.
int $bad = catch(`setAttr m.color 1 2`);
int $good = catch(`setAttr m.color 0.5 0.5 0.5`);
print ("catch: " + $bad + " " + $good + ", red " + red());
int $unknown = catch(noSuchProcedure(3));
print ("unknown procedure caught: " + $unknown);

string $names[] = `ls -type matteSurface`;
if (size($names) == 1 && $names[0] == "m") {
    print "one material";
} else {
    print "wrong materials";
}
print ("exists: " + `exists red` + `exists factorial` + `exists setAttr` + `exists noSuchProcedure`);
