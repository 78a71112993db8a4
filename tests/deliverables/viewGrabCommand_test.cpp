// viewGrabCommand: "viewCapture" writes the active view as a binary PPM, top
// row first, channels truncated; it refuses wrong arguments, sizes the file's
// fields cannot hold and paths it cannot write, saying so, and never leaves a
// partial file where one was.
#include "support/Files.h"
#include "support/StreamCapture.h"
#include "support/ViewFixture.h"

#include "view/Gl.h"

#include <OpenZinnor/ZGlobal.h>

#include <cstdlib>

namespace {

// The header's comment lines belong to the bytes the tests compare, so a change of wording in the
// command's header fails every picture comparison. The pixels start right after the newline that
// follows 255.
std::string header(int w, int h) {
    return "P6\n# A Raw PPM file\n# width\n" + std::to_string(w) + "\n# height\n" +
           std::to_string(h) + "\n# max component value\n255\n";
}

/// One pixel of the view cleared to a colour.
struct Fill {
    // Window pixels as glScissor counts them, from the bottom left: y = 0 is the bottom row, which
    // comes last in the file.
    int x, y;
    float r, g, b;
};

class ViewCapture : public ztest::ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it is asked for
        // here before the plug-in is loaded.
        if (IsSkipped()) return;
        load("viewGrabCommand");
    }
    /// A view of w x h showing the fills (the rest black).
    void show(int w, int h, const std::vector<Fill>& fills) {
        ASSERT_TRUE(view().setSize(w, h));
        // The fills are captured by copy: the callable stays in the view after show() returns,
        // when a braced list passed by the caller is already gone.
        view().drawOverride = [fills] {
            // glClear ignores the viewport but obeys the scissor box. Without the test each clear
            // would paint the whole view and only the last colour would remain.
            glEnable(GL_SCISSOR_TEST);
            for (const Fill& f : fills) {
                glScissor(f.x, f.y, 1, 1);
                glClearColor(f.r, f.g, f.b, 1);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            // Scissoring is context state: left on, it would confine later clears to the last
            // fill's pixel.
            glDisable(GL_SCISSOR_TEST);
        };
    }
    // A failed command is recorded but does not end the test, so the comparison of the file's
    // bytes is reported as well.
    std::string capture(const std::string& path) {
        zinnor::lang::ExecResult r = run("viewCapture \"" + path + "\";");
        EXPECT_TRUE(r.ok) << r.error;
        return ztest::readBytes(path);
    }
    ztest::TempDir dir;
};

TEST_F(ViewCapture, TheFileHoldsTheHeaderThenTheRowsFromTheTopOfTheView) {
    struct Case {
        int w, h;
        std::vector<Fill> fills;
        // Built with an explicit length, because the data holds zero bytes: from the bare literal,
        // a string starting with \x00 would come out empty.
        std::string pixels;
        const char* why;
    };
    // Pixels without a fill stay black. In the 3 x 2 case (1, 0) has none, so the bottom row reads
    // yellow, black, cyan. A row there is 9 bytes, not a multiple of 4, so padding would show.
    const Case cases[] = {
        {2,
         1,
         {{0, 0, 1, 0, 0}, {1, 0, 1, 1, 1}},
         std::string("\xff\x00\x00\xff\xff\xff", 6),
         "red, then white"},
        {1,
         2,
         {{0, 0, 0, 1, 0}, {0, 1, 0, 0, 1}},
         std::string("\x00\x00\xff\x00\xff\x00", 6),
         "the top row (blue) first, then the bottom one (green)"},
        {3,
         2,
         {{0, 1, 1, 0, 0}, {1, 1, 0, 1, 0}, {2, 1, 0, 0, 1}, {0, 0, 1, 1, 0}, {2, 0, 0, 1, 1}},
         std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00\x00\x00\x00\x00\xff\xff",
                     18),
         "an odd width: no padding between rows"},
    };
    // The cases share one file name, so from the second on the capture also has to replace an
    // existing picture of another size.
    for (const Case& c : cases) {
        show(c.w, c.h, c.fills);
        EXPECT_EQ(capture(dir / "view.ppm"), header(c.w, c.h) + c.pixels) << c.why;
    }
    // Every byte value comes through unchanged from an 8-bit view.
    std::vector<Fill> ramp;
    std::string bytes;
    for (int k = 0; k < 256; ++k) {
        ramp.push_back(
            {k, 0, static_cast<float>(k) / 255.0f, static_cast<float>(255 - k) / 255.0f, 0});
        // The braced list appends exactly three bytes, the zero included. Red climbs while green
        // falls, so pixel 1 is 1, 254, 0 and swapped channels would show.
        bytes += {static_cast<char>(k), static_cast<char>(255 - k), '\0'};
    }
    show(256, 1, ramp);
    EXPECT_EQ(capture(dir / "ramp.ppm"), header(256, 1) + bytes);
}

TEST_F(ViewCapture, ChannelsAreTruncatedNotRoundedAndOutOfRangeValuesAreClamped) {
    // A floating-point colour buffer holds values an 8-bit one cannot.
    ASSERT_TRUE(view().setFloatColor(true));
    // The values sit where truncating and rounding part: 0.999 and 0.5 would round to 255 and 128
    // instead of 254 and 127. The float nearest 1/255 lies slightly above it, so its product with
    // 255 still truncates to 1. Pixels 4 and 5 have no fill and give the six closing zeros.
    show(6, 1,
         {{0, 0, 0.999f, 0.5f, 1.0f},
          {1, 0, 0.0f, 0.0039f, 0.0040f},
          {2, 0, 1.5f, -0.25f, 2.0f},
          {3, 0, 1.0f / 255, 254.9f / 255, 0.25f}});
    const std::string file = capture(dir / "float.ppm");
    const std::string expected = std::string("\xfe\x7f\xff", 3) +  // 254.745, 127.5, 255
                                 std::string("\x00\x00\x01", 3) +  // 0, 0.9945, 1.02
                                 std::string("\xff\x00\xff", 3) +  // 1.5 and 2 -> 255, -0.25 -> 0
                                 std::string("\x01\xfe\x3f", 3) +  // 1/255 in float, 254.9, 63.75
                                 std::string(6, '\0');
    EXPECT_EQ(file, header(6, 1) + expected);
}

TEST_F(ViewCapture, WrongArgumentCountsFailWithoutTouchingAnyFile) {
    const std::string two = "viewCapture \"" + (dir / "a.ppm") + "\" \"" + (dir / "b.ppm") + "\";";
    for (const std::string& text : {std::string("viewCapture;"), two}) {
        ztest::StreamCapture streams;
        zinnor::lang::ExecResult r = run(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(streams.err(), "") << "the command itself prints nothing";
    }
    // Neither a.ppm nor b.ppm may appear: the count is refused before a file is made.
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(ViewCapture, AnUnwritablePathOrAFullDiskFailsAndLeavesWhatWasThere) {
    show(2, 1, {{0, 0, 1, 0, 0}});
    {
        ztest::StreamCapture streams;
        // The folders in this path do not exist, so the failure comes at opening, before any pixel
        // is written.
        const std::string missing = dir / "no/such/folder/v.ppm";
        zinnor::lang::ExecResult r = run("viewCapture \"" + missing + "\";");
        EXPECT_FALSE(r.ok) << "a picture that could not be written is a failure";
        EXPECT_NE(r.error.find("could not be written"), std::string::npos) << r.error;
        EXPECT_EQ(streams.err(),
                  "ERROR: PicOpen() - couldn't open file `" + missing + "' for writing.\n");
    }
    // A write that fails part way leaves the file that was there as it was.
    const std::string existing = dir / "keep.ppm";
    ztest::writeBytes(existing, "what was there");
    // 64 x 64 pixels need 12288 bytes, far above the limit of 100 set below. Opening therefore
    // succeeds and the failure surfaces in PicClose(), unlike the case above.
    show(64, 64, {});
    ztest::withFileSizeLimit(100, [&] {
        ztest::StreamCapture streams;
        EXPECT_FALSE(run("viewCapture \"" + existing + "\";").ok);
        EXPECT_NE(streams.err().find("ERROR: PicClose() - couldn't write file `" + existing),
                  std::string::npos)
            << streams.err();
    });
    EXPECT_EQ(ztest::readBytes(existing), "what was there");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"keep.ppm"}) << "no temporary file stays";
}

TEST_F(ViewCapture, AViewLargerThanThePicturesSixteenBitFieldsIsRefused) {
    show(4, 2, {});
    // Only the size the view reports grows; the real one stays 4 x 2, so the refusal is tested
    // without a huge buffer. 40000 is above 32767, the largest signed 16-bit value.
    view().setReportedSize(40000, 2);
    zinnor::lang::ExecResult r = run("viewCapture \"" + (dir / "big.ppm") + "\";");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(
        r.error.find("a view of 40000 x 2 pixels is too large for the picture (at most 32767"),
        std::string::npos)
        << r.error;
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(ViewCapture, PixelPackingLeftByOthersDoesNotChangeTheReading) {
    // With rows packed to 8 bytes an odd width would read past each plane.
    show(3, 2, {{0, 1, 1, 0, 0}, {2, 0, 0, 0, 1}});
    // Pixel packing belongs to the current context, so the view's context is made current before
    // the settings are changed. endGL() below closes the pair.
    ASSERT_TRUE(ZGlobal::active3dView().beginGL());
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_PACK_ROW_LENGTH, 5);
    // Top row red, black, black, then bottom row black, black, blue: the four black pixels in the
    // middle are the 12 zeros. A row length of 5 left in force would space the rows wrongly.
    EXPECT_EQ(capture(dir / "packed.ppm"), header(3, 2) + std::string("\xff\x00\x00", 3) +
                                               std::string(12, '\0') +
                                               std::string("\x00\x00\xff", 3));
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8) << "and it is left as it was";
    // Back to OpenGL's initial values, 4 and 0, so that later readers of this context do not
    // inherit the odd packing.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    ZGlobal::active3dView().endGL();
}

// A plain TEST, since the view fixture needs the very OpenGL this case takes away. The program
// runs as a separate process, which keeps the changed environment out of the test's own.
TEST(ViewCaptureWithoutOpenGL, WithNoViewTheCaptureFailsAndWritesNothing) {
    ztest::TempDir dir;
    ztest::writeBytes(dir / "s.zs",
                      "loadPlugin viewGrabCommand;\nprint(catch(viewCapture \"v.ppm\"));\n");
    // Pointing the EGL vendor list at a file that does not exist leaves no driver to load. The two
    // macros must expand to string literals, as they are joined to their neighbours at compile
    // time.
    const std::string command = "cd '" + dir.path() +
                                "' && __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json '" ZINNOR_BIN
                                "' --plugin-path '" ZINNOR_PLUGIN_DIR "' s.zs > out.txt 2> err.txt";
    // Zero although the capture fails: catch() absorbs the error and returns 1, which the script
    // prints.
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ztest::readBytes(dir / "out.txt"), "1\n");
    // v.ppm is a relative path, so after the cd a stray picture would turn up in this listing.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"err.txt", "out.txt", "s.zs"}));
}

}  // namespace
