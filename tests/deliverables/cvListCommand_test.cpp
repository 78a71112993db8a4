// Behaviour of "cvExpand": the selection as strings, with each surface CV
// selection spread into one entry per CV in row order and everything else as
// it was selected.
#include "support/HostFixture.h"

#include <string>
#include <vector>

namespace {

class CvExpand : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("cvListCommand");
        eval(
            "curve -d 1 -p 0 0 0 -p 1 0 0; nurbsPlane -n sheet -u 1 -v 1; polyCube -n box;"
            "createNode lightList -n list;");
    }
    // Runs the selecting command first, because cvExpand takes no arguments here and works on the
    // current selection. Each plain select replaces the one before, so the rows of the test are
    // independent.
    std::vector<std::string> expand(const std::string& select) {
        eval(select);
        return eval("cvExpand;").strings();
    }
};

TEST_F(CvExpand, SurfaceCVsAreSpreadAndEverythingElseStays) {
    using Strings = std::vector<std::string>;
    // In the row picking cv[2][3], cv[1][0] and cv[2][0], surface row 2 is met first and gives
    // both its CVs, 3 before 0 as they were picked; row 1 follows although it was picked between
    // them.
    const struct {
        const char* select;
        Strings result;
        const char* why;
    } rows[] = {
        {"select sheet.cv[0][1:2] curve1;",
         {"sheetShape.cv[0][1]", "sheetShape.cv[0][2]", "curve1"},
         "two CVs of a surface, then a whole curve"},
        {"select box.vtx[0:3];", {"boxShape.vtx[0:3]"}, "mesh vertices stay one entry"},
        {"select curve1.cv[0:1] list;", {"curveShape1.cv[0:1]", "list"}, "curve CVs stay too"},
        {"select sheet;", {"sheet"}, "a whole surface is not spread"},
        {"select sheet.cv[2][3] sheet.cv[1][0] sheet.cv[2][0];",
         {"sheetShape.cv[2][3]", "sheetShape.cv[2][0]", "sheetShape.cv[1][0]"},
         "rows in the order their first CV came, each row's CVs in order"},
        {"select box sheet.cv[3][3] box.e[2];",
         {"box", "sheetShape.cv[3][3]", "boxShape.e[2]"},
         "the selection's order"},
        {"select -cl;", {}, "nothing selected: no strings"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(expand(r.select), r.result);
    }
    // The newest undo entry must still be the last row's select, although cvExpand ran after it;
    // rfind from position 0 tests for a prefix.
    EXPECT_TRUE(host().undo.doneTexts().back().rfind("select", 0) == 0) << "not undoable";
}

}  // namespace
