/*
 * Puts the host's active view into a known drawing state, camera, size and selection mode, and
 * gives tests short ways to play events and read the outcome as pixels or selection names. The
 * same reset runs in SetUp, after the new scene, and again in TearDown. A position from pixelOf
 * can be passed to lit or rgbAt together with an image from pixels.
 */
#include "support/ViewFixture.h"

#include "view/GlContext.h"

#include <cmath>

namespace ztest {

namespace {

void resetView(zinnor::HostState& h) {
    zinnor::view::View& v = *h.activeView;
    v.resetDrawingState();
    v.drawOverride = nullptr;
    v.setReportedSize(0, 0);
    v.setFloatColor(false);
    v.forgetSnapshot();
    v.setCamera("persp");
    v.setSize(zinnor::view::View::kDefaultWidth, zinnor::view::View::kDefaultHeight);
    h.selectMode.setObjectMode();
}

}  // namespace

void ViewTest::SetUp() {
    HostTest::SetUp();
    zinnor::view::GlContext& gl = zinnor::view::GlContext::instance();
    // GTEST_SKIP returns from SetUp, so no new scene is made and the test body does not run;
    // GoogleTest still calls TearDown.
    if (!gl.available()) GTEST_SKIP() << "no OpenGL context can be made here: " << gl.failure();
    host().newScene();
    resetView(host());
}

void ViewTest::TearDown() {
    resetView(host());
    HostTest::TearDown();
}

zinnor::view::Pixels ViewTest::pixels(bool overlay) {
    zinnor::view::Pixels p;
    EXPECT_TRUE(view().read(p, overlay));
    return p;
}

std::pair<int, int> ViewTest::pixelOf(const ZPoint& world) {
    short x = -1, y = -1;
    EXPECT_TRUE(view().projection().toPixel(world, x, y));
    return {x, y};
}

std::vector<std::string> ViewTest::selection() {
    return host().selection.current().texts();
}

void ViewTest::play(const std::string& events) {
    zinnor::lang::ExecResult r = run(events);
    // A failed ASSERT returns from play alone; the calling test goes on unless it checks
    // HasFatalFailure.
    ASSERT_TRUE(r.ok) << events << ": " << r.error;
}

int ViewTest::litCount(const zinnor::view::Pixels& p) {
    int n = 0;
    for (size_t i = 0; i + 3 < p.rgba.size(); i += 4)
        if (p.rgba[i] || p.rgba[i + 1] || p.rgba[i + 2]) ++n;
    return n;
}

bool ViewTest::lit(const zinnor::view::Pixels& p, int x, int y) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return false;
    const uint8_t* q = p.at(x, y);
    return q[0] || q[1] || q[2];
}

std::vector<int> ViewTest::rgbAt(const zinnor::view::Pixels& p, int x, int y) {
    const uint8_t* q = p.at(x, y);
    return {q[0], q[1], q[2]};
}

std::vector<int> ViewTest::rgbOf(const float color[3]) {
    // lround takes halves away from zero, so 0.5 gives 127.5 and then 128.
    return {static_cast<int>(std::lround(color[0] * 255.0f)),
            static_cast<int>(std::lround(color[1] * 255.0f)),
            static_cast<int>(std::lround(color[2] * 255.0f))};
}

}  // namespace ztest
