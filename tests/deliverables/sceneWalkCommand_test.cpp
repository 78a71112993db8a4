// Behaviour of "scanDag": its flags, the order of the walk, the report for each
// kind of node, and the failures it prints and goes past.
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Scan {
    bool ok;
    std::string out, err, error;
};

class SceneWalk : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("sceneWalkCommand");
    }
    Scan scan(const std::string& flags) {
        ztest::StreamCapture capture;
        const zinnor::lang::ExecResult r = run("scanDag " + flags + ";");
        capture.stop();
        return {r.ok, capture.out(), capture.err(), r.error};
    }
    /// The report's node lines ("name: type"), in order.
    static std::vector<std::string> nodeLines(const std::string& out) {
        std::vector<std::string> lines;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != ' ' && line.rfind("Starting ", 0) != 0)
                lines.push_back(line);
        return lines;
    }
    /// The lines from the node line `name` up to the next node line.
    static std::vector<std::string> block(const std::string& out, const std::string& nameLine) {
        std::vector<std::string> lines;
        std::istringstream in(out);
        std::string line;
        bool inside = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] != ' ') inside = line == nameLine;
            if (inside) lines.push_back(line);
        }
        return lines;
    }
    /// The three numbers of a "(x, y, z)" or "(x, y, z, w)" text after `label`.
    static std::vector<double> numbers(const std::string& line, const std::string& label) {
        std::vector<double> v;
        EXPECT_EQ(line.rfind(label, 0), 0u) << line;
        std::string rest = line.substr(label.size());
        for (char& c : rest)
            if (c == '(' || c == ')' || c == ',') c = ' ';
        std::istringstream in(rest);
        double d;
        while (in >> d) v.push_back(d);
        return v;
    }
};

// The heading: an empty line, the order, then the filter or a plain end of line.
TEST_F(SceneWalk, FlagsSetTheOrderAndTheFilterAndTheLastOfEachGroupWins) {
    const struct {
        const char* flags;
        const char* heading;
    } cases[] = {
        {"", "\nStarting Depth First scan of the Dag\n"},
        {"-b", "\nStarting Breadth First scan of the Dag\n"},
        {"-breadthFirst -d", "\nStarting Depth First scan of the Dag\n"},
        {"-d -b -b", "\nStarting Breadth First scan of the Dag\n"},
        {"-c", "\nStarting Depth First scan of the Dag: Filtering for Cameras\n"},
        {"-c -l", "\nStarting Depth First scan of the Dag: Filtering for Lights\n"},
        {"-lights -nurbsSurfaces",
         "\nStarting Depth First scan of the Dag: Filtering for Nurbs Surfaces\n"},
        {"-b -cameras", "\nStarting Breadth First scan of the Dag: Filtering for Cameras\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        const Scan s = scan(c.flags);
        ASSERT_TRUE(s.ok) << s.error;
        // The empty scene has the world only; a filter leaves the heading alone.
        const std::string world = "world: world\n  dagPath: \n";
        const bool filtered = std::string(c.heading).find("Filtering") != std::string::npos;
        EXPECT_EQ(s.out, std::string(c.heading) + (filtered ? "" : world));
        EXPECT_EQ(s.err, "");
    }
}

TEST_F(SceneWalk, AnUnknownFlagStopsTheCommandBeforeAnyOutput) {
    for (const char* flags : {"-q", "-c -zz", "-breadth", "cameras"}) {
        SCOPED_TRACE(flags);
        const std::string bad = std::string(flags).substr(std::string(flags).rfind(' ') + 1);
        const Scan s = scan(flags);
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.out, "");
        EXPECT_NE(s.error.find("scanDag: " + bad + ": unknown argument"), std::string::npos)
            << s.error;
        ASSERT_FALSE(diag().displayed().empty());
        EXPECT_EQ(diag().displayed().back().text, bad + ": unknown argument");
    }
}

// world -> A (B (shapeB), C), D: depth first is pre-order, breadth first by level.
TEST_F(SceneWalk, DepthAndBreadthFirstVisitTheTreeInTheirOrders) {
    eval(
        "createNode transform -n A; createNode transform -n B -p A;"
        "createNode mesh -n shapeB -p B; createNode transform -n C -p A;"
        "createNode transform -n D;");
    const std::vector<std::string> depth = {"world: world", "A: transform", "B: transform",
                                            "shapeB: mesh", "C: transform", "D: transform"};
    const std::vector<std::string> breadth = {"world: world", "A: transform", "D: transform",
                                              "B: transform", "C: transform", "shapeB: mesh"};
    EXPECT_EQ(nodeLines(scan("").out), depth);
    EXPECT_EQ(nodeLines(scan("-b").out), breadth);
    // The root has no transform above it: its name and path only.
    EXPECT_EQ(block(scan("").out, "world: world"),
              (std::vector<std::string>{"world: world", "  dagPath: "}));
    EXPECT_EQ(block(scan("").out, "shapeB: mesh"),
              (std::vector<std::string>{"shapeB: mesh", "  dagPath: |A|B|shapeB",
                                        "  translation: (0, 0, 0)", "  rotation: [0, 0, 0]",
                                        "  scale: [1, 1, 1]"}));
}

// A shape directly under the world has no transform either.
TEST_F(SceneWalk, AShapeUnderTheWorldGetsOnlyItsNameAndPath) {
    eval("createNode locator -n marker;");
    EXPECT_EQ(block(scan("").out, "marker: locator"),
              (std::vector<std::string>{"marker: locator", "  dagPath: |marker"}));
}

TEST_F(SceneWalk, ACameraReportsItsTransformAndItsViewInWorldSpace) {
    eval(
        "camera -n cam; setAttr cam.translate 1 2 3; setAttr cam.rotate 90 0 0;"
        "setAttr cam.scale 2 2 2; setAttr camShape.horizontalFilmAperture 2;"
        "setAttr camShape.verticalFilmAperture 0.5;");
    const std::vector<std::string> lines = block(scan("").out, "camShape: camera");
    ASSERT_EQ(lines.size(), 11u) << scan("").out;
    EXPECT_EQ(lines[1], "  dagPath: |cam|camShape");
    EXPECT_EQ(lines[2], "  translation: (1, 2, 3)");
    EXPECT_EQ(lines[3], "  rotation: [1.5708, 0, 0]") << "radians, six significant digits";
    EXPECT_EQ(lines[4], "  scale: [2, 2, 2]");
    EXPECT_EQ(numbers(lines[5], "  eyePoint: "), (std::vector<double>{1, 2, 3, 1}));
    // The camera's up (+y) and view (-z) turned 90 degrees about x and scaled by 2.
    const std::vector<double> up = numbers(lines[6], "  upDirection: ");
    const std::vector<double> view = numbers(lines[7], "  viewDirection: ");
    const double expectUp[3] = {0, 0, 2}, expectView[3] = {0, 2, 0};
    ASSERT_EQ(up.size(), 3u);
    ASSERT_EQ(view.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(up[static_cast<size_t>(i)], expectUp[i], 1e-9);
        EXPECT_NEAR(view[static_cast<size_t>(i)], expectView[i], 1e-9);
    }
    EXPECT_EQ(lines[8], "  aspectRatio: 4");
    EXPECT_EQ(lines[9], "  horizontalFilmAperture: 2");
    EXPECT_EQ(lines[10], "  verticalFilmAperture: 0.5");
}

TEST_F(SceneWalk, LightsAndSurfacesReportTheirOwnBlocks) {
    eval(
        "pointLight -n lamp -rgb 0.1 0.2 0.3 -i 2;"
        "nurbsPlane -n sheet -d 3 -u 1 -v 2;");
    const Scan s = scan("");
    EXPECT_EQ(block(s.out, "lampShape: pointLight"),
              (std::vector<std::string>{"lampShape: pointLight", "  dagPath: |lamp|lampShape",
                                        "  translation: (0, 0, 0)", "  rotation: [0, 0, 0]",
                                        "  scale: [1, 1, 1]", "  color: [0.1, 0.2, 0.3]",
                                        "  shadowColor: [0, 0, 0]", "  intensity: 2"}))
        << "single-precision colours print as their short decimal";
    // Degree 3, 1 by 2 spans: 4 by 5 CVs and CVs + degree - 1 knots.
    EXPECT_EQ(block(s.out, "sheetShape: nurbsSurface"),
              (std::vector<std::string>{"sheetShape: nurbsSurface", "  dagPath: |sheet|sheetShape",
                                        "  translation: (0, 0, 0)", "  rotation: [0, 0, 0]",
                                        "  scale: [1, 1, 1]", "  numCVs: 4 * 5",
                                        "  numKnots: 6 * 7", "  numSpans: 1 * 2"}));
}

// A transform stands for the kind of the shape under it, so it is reported
// with that kind's block; a filter visits the shapes only, through any depth.
TEST_F(SceneWalk, FiltersFindTheShapesOfTheirKindUnderNestedGroups) {
    eval(
        "camera -n cam; group -n inner cam; group -n outer inner;"
        "directionalLight -n sun; ambientLight -n glow; nurbsPlane -n sheet;"
        "createNode transform -n empty;");
    EXPECT_EQ(nodeLines(scan("-c").out), (std::vector<std::string>{"camShape: camera"}));
    EXPECT_EQ(nodeLines(scan("-l").out),
              (std::vector<std::string>{"sunShape: directionalLight", "glowShape: ambientLight"}));
    EXPECT_EQ(nodeLines(scan("-n").out), (std::vector<std::string>{"sheetShape: nurbsSurface"}));
    EXPECT_EQ(block(scan("-c").out, "camShape: camera")[1], "  dagPath: |outer|inner|cam|camShape");
    const std::vector<std::string> transformLines = block(scan("").out, "cam: transform");
    ASSERT_GT(transformLines.size(), 5u);
    EXPECT_EQ(transformLines[5].rfind("  eyePoint: ", 0), 0u);
}

TEST_F(SceneWalk, ALightFilterOnASceneWithoutLightsPrintsOnlyTheHeading) {
    eval("file -new;");
    const Scan s = scan("-l");
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.out, "\nStarting Depth First scan of the Dag: Filtering for Lights\n");
}

// Each path of an instanced camera is reported with its own place.
TEST_F(SceneWalk, AnInstancedCameraIsReportedOncePerPath) {
    eval("camera -n cam; setAttr cam.translate 1 0 0; instance cam; setAttr cam1.translate 5 0 0;");
    const Scan s = scan("-c");
    ASSERT_EQ(nodeLines(s.out), (std::vector<std::string>{"camShape: camera", "camShape: camera"}));
    std::vector<std::string> paths, eyes;
    std::istringstream in(s.out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("  dagPath: ", 0) == 0) paths.push_back(line);
        if (line.rfind("  eyePoint: ", 0) == 0) eyes.push_back(line);
    }
    EXPECT_EQ(paths,
              (std::vector<std::string>{"  dagPath: |cam|camShape", "  dagPath: |cam1|camShape"}));
    EXPECT_EQ(eyes,
              (std::vector<std::string>{"  eyePoint: (1, 0, 0, 1)", "  eyePoint: (5, 0, 0, 1)"}));
}

// A path that cannot be had is reported and the scan goes on with the next node.
TEST_F(SceneWalk, AFailedPathIsPrintedAndTheScanGoesOn) {
    eval("createNode transform -n A; createNode transform -n B;");
    eval("injectFault getPath 2;");
    const Scan s = scan("");
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(nodeLines(s.out), (std::vector<std::string>{"world: world", "B: transform"}));
    EXPECT_EQ(s.err, "ZItDag::getPath: injected failure of getPath\n");
}

TEST_F(SceneWalk, AnIteratorThatCannotBeMadeEndsTheCommand) {
    eval("injectFault ZItDag;");
    const Scan s = scan("-c");
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(s.err, "ZItDag constructor: injected failure of ZItDag\n");
}

TEST_F(SceneWalk, TheScanChangesNothingAndIsNotQueued) {
    eval("file -new; camera -n cam;");
    const std::vector<std::string> before = host().undo.doneTexts();
    const std::string names = eval("ls -dag -l;").asString();
    EXPECT_TRUE(scan("-b").ok);
    EXPECT_EQ(host().undo.doneTexts(), before);
    EXPECT_EQ(eval("ls -dag -l;").asString(), names);
}

}  // namespace
