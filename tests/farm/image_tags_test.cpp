// Tags in image headers: PNG text chunks and OpenEXR string attributes,
// written by writeImage and render -tag, read by readImage and imageInfo -tags.
#include "render/Image.h"
#include "support/Files.h"
#include "support/HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using zinnor::render::Image;
using zinnor::render::ImageTag;
using zinnor::render::ImageTags;

Image gradient() {
    Image image;
    image.resize(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            float* p = image.pixel(x, y);
            p[0] = 0.2f * float(x);
            p[1] = 0.5f * float(y);
            p[2] = 1.5f;  // above 1: clamped in PNG, kept in OpenEXR
            p[3] = 1.0f;
        }
    return image;
}

ImageTags sorted(ImageTags tags) {
    std::sort(tags.begin(), tags.end(),
              [](const ImageTag& a, const ImageTag& b) { return a.name < b.name; });
    return tags;
}

// Tags ride along without changing a pixel: the same file without them reads
// back the same pixels. PNG keeps the tags' order; OpenEXR keeps its header's.
TEST(ImageTagFiles, TagsComeBackAndPixelsStayTheSame) {
    ztest::TempDir dir;
    const ImageTags tags = {{"zinnorSceneDigest", "44b4d639"},
                            {"zinnorFrame", "-12"},
                            {"note", "a value with spaces and symbols <>&;'\"$`"}};
    for (const char* ext : {".png", ".exr"}) {
        const std::string tagged = dir / (std::string("tagged") + ext);
        const std::string plain = dir / (std::string("plain") + ext);
        ASSERT_TRUE(zinnor::render::writeImage(gradient(), tagged, tags)) << ext;
        ASSERT_TRUE(zinnor::render::writeImage(gradient(), plain)) << ext;
        Image a, b;
        ImageTags read, none = {{"left", "alone"}};
        ASSERT_TRUE(zinnor::render::readImage(tagged, a, read)) << ext;
        ASSERT_TRUE(zinnor::render::readImage(plain, b, none)) << ext;
        EXPECT_EQ(a.rgba, b.rgba) << ext;
        EXPECT_TRUE(none.empty()) << ext << ": a file without tags reads as none";
        if (std::string(ext) == ".png")
            EXPECT_EQ(read, tags);
        else
            EXPECT_EQ(sorted(read), sorted(tags));
    }
}

// A tag that a header cannot hold, or that would read back as something else,
// fails the write before any file is made; the file already there stays.
TEST(ImageTagFiles, TagsThatCannotBeWrittenAreRefused) {
    ztest::TempDir dir;
    const struct {
        ImageTags tags;
        const char* ext;
        const char* mentions;
    } rows[] = {
        {{{"", "x"}}, ".png", "tag name ''"},
        {{{std::string(80, 'n'), "x"}}, ".exr", "1 to 79"},
        {{{"two words", "x"}}, ".png", "'two words'"},
        {{{"line", "first\nsecond"}}, ".exr", "value of tag 'line'"},
        {{{"long", std::string(4097, 'v')}}, ".png", "value of tag 'long'"},
        {{{"same", "1"}, {"same", "2"}}, ".png", "'same' is given twice"},
        {{{"channels", "RGBA"}}, ".exr", "OpenEXR header's own"},
    };
    for (const auto& row : rows) {
        const std::string path = dir / (std::string("kept") + row.ext);
        ASSERT_TRUE(zinnor::render::writeImage(gradient(), path, {{"old", "file"}}));
        const std::string before = ztest::readBytes(path);
        const ZStatus s = zinnor::render::writeImage(gradient(), path, row.tags);
        EXPECT_FALSE(s) << row.mentions;
        EXPECT_NE(s.errorString().str().find(row.mentions), std::string::npos)
            << s.errorString().str();
        EXPECT_EQ(ztest::readBytes(path), before) << row.mentions;
        EXPECT_EQ(dir.entries().size(), 1u) << "no temporary file is left: " << row.mentions;
        ::unlink(path.c_str());
    }
    // The channel names of a PNG are no header attributes: "channels" is an ordinary tag there.
    EXPECT_TRUE(zinnor::render::writeImage(gradient(), dir / "c.png", {{"channels", "RGBA"}}));
}

using RenderTags = ztest::HostTest;

// render -tag NAME VALUE (repeatable) writes every image with those tags, a
// single render and each frame of a sequence; imageInfo -tags reads them.
TEST_F(RenderTags, RenderWritesTagsAndImageInfoReadsThem) {
    ztest::TempDir dir;
    eval("polySphere -n ball; camera -n cam;");
    const std::string one = dir / "one.png", seq = dir / "seq.##.exr";
    eval("render -camera cam -w 8 -h 6 -quiet -tag scene abc -tag \"frame\" \"7\" -o \"" + one +
         "\";");
    EXPECT_EQ(eval("imageInfo -tags \"" + one + "\";").toText(), "scene abc frame 7");
    EXPECT_EQ(eval("imageInfo \"" + one + "\";").toText(), "8 6");
    eval("render -camera cam -w 8 -h 6 -quiet -s 1 -e 2 -tag by hand -o \"" + seq + "\";");
    EXPECT_EQ(eval("imageInfo -tags \"" + (dir / "seq.02.exr") + "\";").toText(), "by hand");
}

TEST_F(RenderTags, BadTagsAreRefusedBeforeAnythingIsRendered) {
    ztest::TempDir dir;
    const struct {
        std::string words;
        const char* mentions;
    } rows[] = {
        {"-tag onlyName", "flag '-tag' needs 2 values"},
        {"-tag -w 8", "flag '-tag' needs 2 values"},
        {"-tag \"a b\" x", "the tag name 'a b'"},
        {"-tag twice 1 -tag twice 2", "'twice' is given twice"},
    };
    for (const auto& row : rows) {
        const zinnor::lang::ExecResult r =
            run("render -w 4 -h 4 -quiet " + row.words + " -o \"" + (dir / "x.png") + "\";");
        EXPECT_FALSE(r.ok) << row.words;
        EXPECT_NE(r.error.find(row.mentions), std::string::npos) << row.words << ": " << r.error;
    }
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
