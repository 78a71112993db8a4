// Behaviour of the command "findFileTextures".
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <string>

namespace {

// Runs findFileTextures on a small shaded scene and compares its whole printed text, not just
// parts of it. SetUp loads the plug-ins and builds the scene; a test may rewire it, then calls
// find(), which returns the success flag with the two output streams kept apart. Expected text
// comes from report(), so the tests spell out only the texture, its file name and the path.
// Reports are expected on standard output, complaints on standard error.
class TextureFinder : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        for (const char* p :
             {"textureFinderCommand", "matteSurface", "contrastAdjust", "gammaAdjust"})
            load(p);
        // The scene creates a matteSurface node, so it has to come after the loads.
        scene();
    }
    /// A ball and a box shaded by "sg", whose material takes a file texture
    /// straight into its incandescence.
    void scene() {
        eval(
            "file -new; polySphere -n ball; polyCube -n box; createNode matteSurface -n mat;"
            "createNode file -n file1; setAttr file1.fileTextureName -type string \"brick.png\";"
            "sets -renderable true -empty -name sg; connectAttr mat.outColor sg.surfaceShader;"
            "connectAttr file1.outColor mat.incandescence; sets -e -forceElement sg ball box;");
    }
    struct Result {
        bool ok;
        std::string out, err;
    };
    Result find(const std::string& args) {
        ztest::StreamCapture cap;
        const bool ok = run("findFileTextures " + args + ";").ok;
        // Capture ends before the text is read, so both strings hold the output of this one
        // command.
        cap.stop();
        return {ok, cap.out(), cap.err()};
    }
    // The path must be passed with its trailing "-> ", because an arrow follows the last node too:
    // a path "ballShape(mesh) -> " ends the line as "ballShape(mesh) -> ENDS HERE".
    static std::string report(const std::string& texture, const std::string& file,
                              const std::string& path) {
        return "fileTexture node found, here are the information:\nName : " + texture +
               "\nType Name :file\nFile Texture Name:" + file + "\n\nPath: STARTS HERE -> " + path +
               "ENDS HERE\n\n";
    }
};

TEST_F(TextureFinder, WithoutNamesItPrintsItsUsageAndFails) {
    const Result r = find("");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.out, "");
    // The command's own name without its final "s", as it always printed it.
    EXPECT_EQ(r.err, "usage: findFileTexture <node1> <node2> ...\n");
}

TEST_F(TextureFinder, ReportsTheTextureAndThePathFromTheShapeToTheGroup) {
    const Result r = find("ballShape");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.err, "");
    // After the shape, the path runs downstream from the texture to the group, the reverse of the
    // search, which starts at the group.
    EXPECT_EQ(r.out, report("file1", "brick.png",
                            "ballShape(mesh) -> file1(file) -> mat(matteSurface) -> "
                            "sg(shadingEngine) -> "));
}

TEST_F(TextureFinder, TexturesBehindUtilityNodesComeInBreadthFirstOrder) {
    // file2 reaches the material's colour through two utility nodes, so it
    // lies deeper than file1 and is reported after it; it is found because
    // the walk goes on through nodes that are not file textures.
    eval(
        "createNode file -n file2; setAttr file2.fileTextureName -type string \"/maps/wood.exr\";"
        "createNode ContrastNode -n contrast; createNode GammaNode -n gamma;"
        "connectAttr file2.outColor contrast.inputRGB; connectAttr contrast.OutputRGB "
        "gamma.inputRGB;"
        "disconnectAttr file1.outColor mat.incandescence; connectAttr gamma.OutputRGB mat.color;"
        "connectAttr file1.outColor mat.incandescence;");
    // file1 sits one connection above mat, file2 three (gamma, contrast, file2). file1 was also
    // reconnected after gamma, so a depth-first walk taking connections in the order they were
    // made would report file2 first.
    const Result r = find("ballShape");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(
        r.out,
        report("file1", "brick.png",
               "ballShape(mesh) -> file1(file) -> mat(matteSurface) -> sg(shadingEngine) -> ") +
            report("file2", "/maps/wood.exr",
                   "ballShape(mesh) -> file2(file) -> contrast(ContrastNode) -> "
                   "gamma(GammaNode) -> mat(matteSurface) -> sg(shadingEngine) -> "));
}

TEST_F(TextureFinder, EachNamedShapeGetsItsOwnReportsInTheOrderNamed) {
    // The box is named first although the ball was created first, so the order can only come from
    // the arguments. Both shapes share file1, which must be reported once for each of them.
    const Result r = find("boxShape ballShape");
    const std::string rest = "file1(file) -> mat(matteSurface) -> sg(shadingEngine) -> ";
    EXPECT_EQ(r.out, report("file1", "brick.png", "boxShape(mesh) -> " + rest) +
                         report("file1", "brick.png", "ballShape(mesh) -> " + rest));
}

TEST_F(TextureFinder, NamesThatAreNotShapesOrMatchNothingAreSaidAndTheOthersGoOn) {
    const Result r = find("ball ghost file1 sg ballShape");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, report("file1", "brick.png",
                            "ballShape(mesh) -> file1(file) -> mat(matteSurface) -> "
                            "sg(shadingEngine) -> "));
    // ghost is named second but complained of first: unmatched names are reported before the
    // matched ones are checked. The rest follow in argument order.
    EXPECT_EQ(r.err,
              "no object matches 'ghost'\n"
              "'ball' is not a shape; it belongs to no shading group\n"
              "'file1' is not a shape; it belongs to no shading group\n"
              "'sg' is not a shape; it belongs to no shading group\n");
}

TEST_F(TextureFinder, CasesThatFindNothingSucceedQuietly) {
    const struct {
        const char* why;
        const char* scene;
        const char* name;
    } rows[] = {
        {"a shape in no shading group", "polySphere -n loner;", "lonerShape"},
        {"a group without file textures", "disconnectAttr file1.outColor mat.incandescence;",
         "ballShape"},
        {"a network with a cycle",
         "disconnectAttr file1.outColor mat.incandescence; createNode ContrastNode -n c;"
         "createNode GammaNode -n g; connectAttr c.OutputRGB g.inputRGB;"
         "connectAttr g.OutputRGB c.inputRGB; connectAttr g.OutputRGB mat.color;",
         "ballShape"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // Starts again from a new file, so the nodes and disconnections of one row do not leak
        // into the next.
        scene();
        eval(row.scene);
        // In the cycle row, returning at all is part of the check: c and g feed each other, so a
        // walk that did not remember visited nodes would never end.
        const Result r = find(row.name);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(TextureFinder, AFileTextureWithoutAFileNameIsReportedWithAnEmptyName) {
    eval(
        "createNode file -n blank; disconnectAttr file1.outColor mat.incandescence;"
        "connectAttr blank.outColor mat.color;");
    const Result r = find("ballShape");
    EXPECT_TRUE(r.ok);
    // The empty name still gets its "File Texture Name:" line, with nothing after the colon.
    EXPECT_EQ(r.out, report("blank", "",
                            "ballShape(mesh) -> blank(file) -> mat(matteSurface) -> "
                            "sg(shadingEngine) -> "));
}

TEST_F(TextureFinder, APathThatCannotBeHadIsSaidAndTheReportGoesOn) {
    zinnor::faults().arm("getNodePath");
    const Result r = find("ballShape");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.err, "warning: cannot get node path\n");
    // Only the shape's own entry is left in the path, since the nodes from the texture to the
    // group come from the call that failed. The texture's name and file are still printed.
    EXPECT_EQ(r.out, report("file1", "brick.png", "ballShape(mesh) -> "));
}

}  // namespace
