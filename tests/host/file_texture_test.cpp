// The file texture node: bilinear sampling that repeats, the image read once
// and shared by a render's workers, and a texture that cannot be read.
#include "support/Files.h"
#include "support/HostFixture.h"

#include "render/FileTexture.h"
#include "render/Image.h"

#include <string>
#include <vector>

namespace {

using zinnor::render::Image;

/// A 2 x 2 image, top row first: A B / C D, each channel a multiple of 1/255
/// so that it survives 8 bits exactly.
Image quad() {
    Image im;
    im.resize(2, 2);
    const int bytes[4][3] = {{255, 51, 0}, {0, 204, 102}, {153, 0, 255}, {51, 102, 153}};
    for (int i = 0; i < 4; ++i) {
        float* p = im.pixel(i % 2, i / 2);
        for (int c = 0; c < 3; ++c) p[c] = static_cast<float>(bytes[i][c]) / 255.0f;
        p[3] = 1;
    }
    return im;
}

std::vector<float> at(const Image& im, double u, double v) {
    float rgba[4];
    zinnor::render::sampleRepeat(im, u, v, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

TEST(FileTextureSampling, TexelCentresGiveTheTexelAndEverythingBetweenIsBlended) {
    Image im;
    im.resize(2, 2);
    // Red only: top row 0 and 1, bottom row 2 and 3.
    im.pixel(0, 0)[0] = 0, im.pixel(1, 0)[0] = 1, im.pixel(0, 1)[0] = 2, im.pixel(1, 1)[0] = 3;
    const struct {
        const char* why;
        double u, v;
        float red;
    } rows[] = {
        {"top left texel centre (v = 0 is the bottom)", 0.25, 0.75, 0},
        {"bottom right texel centre", 0.75, 0.25, 3},
        {"halfway along the top row", 0.5, 0.75, 0.5},
        {"the middle of the four", 0.5, 0.5, 1.5},
        {"across the left edge, half the right column", 0.0, 0.75, 0.5},
        {"across the bottom edge, half the top row", 0.25, 0.0, 1},
        {"u repeats: 1.25 is 0.25", 1.25, 0.75, 0},
        {"negative coordinates repeat too", -0.75, -0.25, 0},
        {"a huge coordinate is still a place on the image", 1e12 + 0.25, 0.75, 0},
        {"not a number counts as 0", NAN, 0.75, 0.5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_FLOAT_EQ(at(im, r.u, r.v)[0], r.red);
    }
    EXPECT_EQ(at(Image(), 0.5, 0.5), (std::vector<float>{0, 0, 0, 0}));
}

class FileTextures : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        eval("file -new;");
    }
    /// A unit card facing an orthographic camera that sees exactly the card,
    /// shaded by the file texture "tex" straight (no lighting).
    void card(const std::string& image) {
        eval(
            "polyPlane -n card -w 1 -h 1 -sx 1 -sy 1; camera -n cam -o -ow 1;"
            "viewPlace cam -eye 0 5 0 -lookAt 0 0 0 -up 0 0 -1; createNode file -n tex;"
            "setAttr tex.fileTextureName -type string \"" +
            image +
            "\";"
            "sets -renderable true -empty -name sg; connectAttr tex.outColor sg.surfaceShader;"
            "sets -e -forceElement sg card;");
    }
    Image render(int size, int workers) {
        const std::string out = dir / ("out" + std::to_string(m_renders++) + ".png");
        eval("render -camera cam -w " + std::to_string(size) + " -h " + std::to_string(size) +
             " -aa 1 -n " + std::to_string(workers) + " -quiet -o \"" + out + "\";");
        Image im;
        EXPECT_TRUE(zinnor::render::readImage(out, im));
        return im;
    }
    /// The warnings about file textures (the scene has no lights, which is
    /// said too).
    std::vector<std::string> textureWarnings() {
        std::vector<std::string> out;
        for (const std::string& w : diag().warnings())
            if (w.find("file texture") != std::string::npos) out.push_back(w);
        return out;
    }
    ztest::TempDir dir;
    int m_renders = 0;
};

TEST_F(FileTextures, ARenderShowsTheImageAtItsTexelsAndBlendsAcrossItsEdges) {
    const Image texture = quad();
    ASSERT_TRUE(zinnor::render::writeImage(texture, dir / "quad.png"));
    card(dir / "quad.png");
    // 2 x 2 pixels: each pixel's centre is a texel's centre.
    const Image two = render(2, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_FLOAT_EQ(two.pixel(x, y)[c], texture.pixel(x, y)[c]) << x << y << c;
    // 4 x 4 pixels in three workers: the top left pixel (u, v) = (1/8, 7/8) is
    // 3/4 of the way into texel A from the texels across the left and top
    // edges: (9 A + 3 B + 3 C + D) / 16.
    const Image four = render(4, 3);
    for (int c = 0; c < 3; ++c) {
        const float expected = (9 * texture.pixel(0, 0)[c] + 3 * texture.pixel(1, 0)[c] +
                                3 * texture.pixel(0, 1)[c] + texture.pixel(1, 1)[c]) /
                               16;
        EXPECT_NEAR(four.pixel(0, 0)[c], expected, 0.5 / 255 + 1e-6) << c;
    }
}

TEST_F(FileTextures, AnOpenExrImageKeepsItsValuesBeyondOne) {
    Image hdr = quad();
    hdr.pixel(1, 1)[0] = 7.5f;  // bottom right: far brighter than white
    ASSERT_TRUE(zinnor::render::writeImage(hdr, dir / "bright.exr"));
    eval("createNode file -n tex; setAttr tex.fileTextureName -type string \"" +
         (dir / "bright.exr") + "\"; setAttr tex.uvCoord 0.75 0.25;");
    EXPECT_EQ(get("tex.outColorR"), (std::vector<double>{7.5}));
    eval("setAttr tex.uvCoord 0.5 0.25;");  // halfway to the bottom left texel
    EXPECT_FLOAT_EQ(static_cast<float>(get("tex.outColorR")[0]), (7.5f + hdr.pixel(0, 1)[0]) / 2);
}

TEST_F(FileTextures, AnImageThatCannotBeReadWarnsOncePerRenderAndShowsTheDefaultColour) {
    card(dir / "missing.png");
    const Image im = render(4, 3);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(im.pixel(1, 2)[c], 128.0 / 255, 1e-6);
    const std::vector<std::string> said = textureWarnings();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("file texture 'tex'"), std::string::npos);
    EXPECT_NE(said[0].find("missing.png"), std::string::npos);
    // Outside a render the node warns once too, not at every evaluation.
    diag().clear();
    eval("setAttr tex.fileTextureName -type string \"" + (dir / "other.png") + "\";");
    for (int i = 0; i < 3; ++i) {
        eval("setAttr tex.uvCoord 0.1 0.2;");
        EXPECT_EQ(get("tex.outColor"), (std::vector<double>{0.5, 0.5, 0.5}));
        EXPECT_EQ(get("tex.outAlpha"), (std::vector<double>{1}));
    }
    EXPECT_EQ(textureWarnings().size(), 1u);
    // A file that is not an image is as good as none; once the file is there,
    // the next render reads it.
    ztest::writeBytes(dir / "other.png", "not an image");
    render(2, 1);
    diag().clear();
    ASSERT_TRUE(zinnor::render::writeImage(quad(), dir / "other.png"));
    const Image two = render(2, 1);
    EXPECT_TRUE(textureWarnings().empty());
    EXPECT_FLOAT_EQ(two.pixel(0, 0)[0], quad().pixel(0, 0)[0]);
}

}  // namespace
