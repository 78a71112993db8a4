// Tour: opens the scene file named by $sceneFile (files.zs or files.zb, written
// by tour-files.zs) in a fresh zinnor, prints what came back and renders it.
// The plug-ins the scene needs are loaded by the file itself.
//
//     zinnor -c 'string $sceneFile = "files.zs";' ../examples/tour-files-reopen.zs

print "";
print ("Reopening " + $sceneFile + " in a fresh zinnor");
file -open $sceneFile;
print ("   plug-ins the file loaded: " + `pluginInfo -listPlugins`);
print ("   crate.bd = " + `getAttr crate.bd` + ", ball.bd = " + `getAttr ball.bd`);
print ("   ball.BDD = " + `getAttr ball.BDD`);
print ("   crate.BCD = " + `getAttr crate.BCD`);
print ("   ball.translate = " + `getAttr ball.translate` + ", crate.rotate = " + `getAttr crate.rotate`);
print ("   checker.color1 = " + `getAttr checker.color1`);
string $png = "files-from-text.png";
if ($sceneFile == "files.zb") {
    $png = "files-from-binary.png";
}
render -camera shot -w 320 -h 200 -aa 2 -o $png -quiet;
print ("   rendered " + $png + ": " + `imageInfo $png`);
// The reopened scene renders as the original did, pixel for pixel.
string $same = "the same";
int $xs[] = {40, 100, 160, 230, 300};
int $ys[] = {100, 100, 60, 110, 20};
for ($i = 0; $i < 5; $i++) {
    if (`imagePixel $png $xs[$i] $ys[$i]` != `imagePixel "files-original.png" $xs[$i] $ys[$i]`) {
        $same = "DIFFERENT";
    }
}
print ("   probed pixels against files-original.png: " + $same);
