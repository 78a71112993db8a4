// Shading networks as the renderer drives them per sample: inputs written
// through storage resolved once, found again when a node's layout changes.
#include "render/Network.h"
#include "render/Renderer.h"
#include "support/HostFixture.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using zinnor::render::LightValue;
using zinnor::render::Network;
using zinnor::render::RenderStats;
using zinnor::render::Sample;
using Color = std::array<float, 3>;

// Builds a one-node network whose result can be worked out by hand. Incandescence is set to zero
// so that nothing is added to the diffuse term.
class NetworkTest : public ztest::HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        load("matteSurface");
        // Lambert: colour x (n . l) x Kd, with n = l = +z.
        eval(
            "createNode matteSurface -n m;"
            "setAttr m.color 0.5 0.25 1; setAttr m.diffuseReflectivity 0.5;"
            "setAttr m.incandescence 0 0 0;"
            "sets -renderable true -empty -name sg;"
            "connectAttr m.outColor sg.surfaceShader;");
        net = zinnor::render::networkFor(host().graph, node("sg"), "surfaceShader");
        ASSERT_TRUE(net);
        zinnor::render::planLightIndices(*net, 1);
        sample.normalCamera = ZFloatVector(0, 0, 1);
    }

    // Shades the current sample with one light and returns the first of the two outputs; t is
    // filled but ignored. White light gives 0.5 x 1 x 0.5 = 0.25 for red. The inputs are powers of
    // two, so exact float comparison works.
    Color shade(const LightValue& light) {
        Color c{}, t{};
        zinnor::render::shadeNetwork(*net, sample, {light}, false, c.data(), t.data(), stats);
        return c;
    }

    std::unique_ptr<Network> net;
    Sample sample;
    RenderStats stats;
    const LightValue white{{0, 0, 1}, {1, 1, 1}, 0, 1, 0, 0};
};

TEST_F(NetworkTest, EverySampleSeesItsOwnInputsAndLights) {
    EXPECT_EQ(shade(white), (Color{0.25f, 0.125f, 0.5f}));
    // Half the light, then the normal turned away: each sample computes anew.
    EXPECT_EQ(shade(LightValue{{0, 0, 1}, {0.5f, 0.5f, 0.5f}, 0, 1, 0, 0}),
              (Color{0.125f, 0.0625f, 0.25f}));
    // Now n . l is -1, and the result must be clamped to black, not turn negative.
    sample.normalCamera = ZFloatVector(0, 0, -1);
    EXPECT_EQ(shade(white), (Color{0, 0, 0}));
    EXPECT_EQ(stats.shadingSamples, 3u);
}

TEST_F(NetworkTest, StorageRemovedUnderTheNetworkIsFoundAgain) {
    // Shading once first makes the network resolve its storage, which the rows then invalidate.
    ASSERT_EQ(shade(white), (Color{0.25f, 0.125f, 0.5f}));
    zinnor::NodeImpl* m = node("m");
    struct Row {
        const char* why;
        std::function<void()> change;
    };
    const Row rows[] = {
        {"the light element the renderer writes removed (a compute truncating its input)",
         [m] { m->removeElement(m->findAttribute("lightDataArray"), 0); }},
        {"elements made below and above it",
         [m] {
             // Index 0 exists again at the end, so a check for its mere presence would not show
             // that it was remade. Element 7 stays and must not alter the colour.
             zinnor::Attribute* l = m->findAttribute("lightDataArray");
             m->valuePtr(l, 7, true);
             m->removeElement(l, 0);
             m->valuePtr(l, 0, true);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        row.change();
        EXPECT_EQ(shade(white), (Color{0.25f, 0.125f, 0.5f}));
    }
}

}  // namespace
