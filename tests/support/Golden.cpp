/*
 * Renders the live scene and either stores the result as the reference image or measures its
 * distance from the stored one. Both ways share the render and the path, so a reference is made
 * with the same options it is later compared under.
 */
#include "support/Golden.h"
#include "support/HostFixture.h"

#include "render/Image.h"
#include "render/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ztest {

void compareWithGolden(const std::string& name, const std::string& camera, int width, int height) {
    zinnor::render::RenderOptions o;
    o.camera = camera;
    o.width = width;
    o.height = height;
    o.samplesPerAxis = 2;
    o.progress = false;
    zinnor::render::Image image;
    zinnor::render::RenderStats stats;
    zinnor::HostState& h = zinnor::hostState();
    ZStatus s = zinnor::render::renderScene(h.graph, h.shading, o, image, stats);
    ASSERT_TRUE(s) << s.errorString();
    const std::string path = sourcePath("tests/golden/" + name + ".png");
    // Only the presence of the variable counts, so even a value of 0 rewrites the file and skips
    // the comparison.
    if (std::getenv("ZINNOR_UPDATE_GOLDEN")) {
        ASSERT_TRUE(zinnor::render::writeImage(image, path));
        return;
    }
    zinnor::render::Image golden;
    s = zinnor::render::readImage(path, golden);
    ASSERT_TRUE(s) << s.errorString() << " (set ZINNOR_UPDATE_GOLDEN=1 to make it)";
    // The sizes must agree before the loop, which uses one index for both images.
    ASSERT_EQ(golden.width, image.width);
    ASSERT_EQ(golden.height, image.height);
    double sum = 0, worst = 0;
    for (size_t i = 0; i < image.rgba.size(); ++i) {
        // Compared as the file stores it: clamped and rounded to 8 bits.
        const double v = std::floor(std::clamp(image.rgba[i], 0.0f, 1.0f) * 255.0 + 0.5) / 255.0;
        // A rendered 0.5 has become floor(127.5 + 0.5) / 255 = 128/255 by now.
        const double d = std::fabs(v - golden.rgba[i]);
        sum += d;
        worst = std::max(worst, d);
    }
    // The 1e-9 lets a difference of exactly three steps pass despite floating-point error.
    EXPECT_LE(worst, 3.0 / 255 + 1e-9) << name;
    EXPECT_LE(sum / static_cast<double>(image.rgba.size()), 0.5 / 255) << name;
}

}  // namespace ztest
