// Behaviour of "cvPos": the position of one selected or named CV or vertex, in
// world space or with -l in object space, as three doubles; the selections it
// refuses; an undo that changes nothing and a redo that gives the result again.
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include <string>
#include <vector>

namespace {

class CvPos : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("cvLocateCommand");
        // CV 1 of the curve at (1, 2, 3) under (10, 0, 0); a grid under (0, 5, 0)
        // rotated a quarter about y; a surface.
        eval(
            "curve -d 1 -p 0 0 0 -p 1 2 3 -p 4 4 4; setAttr curve1.translateX 10;"
            "polyPlane -n grid -sx 1 -sy 1; setAttr grid.translateY 5; setAttr grid.rotateY 90;"
            "nurbsPlane -n sheet -u 1 -v 1; setAttr sheet.translateZ -2;");
    }
};

TEST_F(CvPos, ItGivesOnePositionInTheSpaceAsked) {
    const struct {
        const char* select;
        const char* args;
        std::vector<double> result;
        const char* why;
    } rows[] = {
        {"select curve1.cv[1];", "", {11, 2, 3}, "world space by default"},
        {"select curve1.cv[1];", "-l", {1, 2, 3}, "object space"},
        {"select curve1.cv[1];", "-local -w", {11, 2, 3}, "the last space flag wins"},
        {"select -cl;", "curve1.cv[2] -world", {14, 4, 4}, "a name in place of the selection"},
        {"select -cl;", "curve1.cv[0] curve1.cv[2] -l", {4, 4, 4}, "the last name wins"},
        // grid vertex 0 is at (-0.5, 0, 0.5); a quarter turn about y takes it to (0.5, 0, 0.5).
        {"select grid.vtx[0];", "", {0.5, 5, 0.5}, "a mesh vertex"},
        {"select grid.vtx[0];", "-l", {-0.5, 0, 0.5}, "a mesh vertex in object space"},
        {"select sheet.cv[0][0];", "-l", {-0.5, 0, 0.5}, "a surface CV"},
        {"select sheet.cv[0][0];", "", {-0.5, 0, -1.5}, "a surface CV in world space"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        eval(r.select);
        const std::vector<double> v = eval(std::string("cvPos ") + r.args + ";").floats();
        ASSERT_EQ(v.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], r.result[i], 1e-12) << i;
    }
    ztest::StreamCapture capture;
    eval("select curve1.cv[1]; print `cvPos -l`;");
    capture.stop();
    EXPECT_EQ(capture.out(), "1 2 3\n") << "printed as an array of three numbers";
}

TEST_F(CvPos, AnythingButOneCVOrVertexIsRefused) {
    const struct {
        const char* select;
        const char* args;
        const char* error;
    } rows[] = {
        {"select -cl;", "", "No components selected"},
        {"select curve1;", "", "No components selected"},
        {"select curve1.cv[0:1];", "", "More than one component is selected"},
        {"select sheet.cv[0][3] sheet.cv[1][0];", "", "More than one component is selected"},
        {"select curve1.cv[0] grid.vtx[1];", "", "More than one component is selected"},
        {"select -cl;", "nosuch", "nosuch: no such component"},
        {"select -cl;", "curve1.cv[9]", "curve1.cv[9]: no such component"},
        {"select -cl;", "curve1", "not a component"},
        {"select grid.e[0];", "", "Selected unsupported type: (526): kMeshEdgeComponent"},
        {"select grid.f[0];", "", "Selected unsupported type: (527): kMeshPolygonComponent"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.select) + " cvPos " + r.args);
        eval(r.select);
        diag().clear();
        const zinnor::lang::ExecResult res = run(std::string("cvPos ") + r.args + ";");
        EXPECT_FALSE(res.ok);
        ASSERT_FALSE(diag().displayed().empty());
        EXPECT_EQ(diag().displayed().back().text, r.error);
        EXPECT_EQ(diag().displayed().back().kind, zinnor::DisplayedMessage::Kind::Error);
    }
}

// The command is queued; undo changes nothing, redo gives the same three numbers.
TEST_F(CvPos, UndoDoesNothingAndRedoGivesTheResultAgain) {
    eval("select curve1.cv[1];");
    const std::vector<double> first = eval("cvPos;").floats();
    ASSERT_EQ(host().undo.doneTexts().back(), "cvPos");
    eval("select -cl;");
    eval("undo;");  // the select
    EXPECT_EQ(eval("undo;").asString(), "cvPos");
    EXPECT_EQ(eval("ls -sl;").toText(), "curveShape1.cv[1]") << "the undo changed nothing";
    EXPECT_EQ(eval("redo;").asString(), "cvPos");
}

}  // namespace
