// A test fixture for the 3D views and the tools: the host's fixture with the
// default scene (its cameras), the active view reset to persp at 640 x 480 in
// object mode, and helpers to read pixels back and to play gestures. Tests
// using it are skipped, saying why, where no OpenGL context can be made.
#pragma once

#include "support/HostFixture.h"
#include "view/View.h"

#include <Foundation/ZPoint.h>

#include <string>
#include <utility>
#include <vector>

namespace ztest {

class ViewTest : public HostTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    zinnor::view::View& view() { return *host().activeView; }
    /// The colour buffer (or the overlay plane) as it is now.
    zinnor::view::Pixels pixels(bool overlay = false);
    /// The pixel a world point lands on in the active view.
    std::pair<int, int> pixelOf(const ZPoint& world);
    /// The active selection's name forms (`ls -sl`).
    std::vector<std::string> selection();
    /// Runs a text of viewEvent statements, each of which must succeed.
    void play(const std::string& events);

    /// Pixels with any colour (the overlay's background is 0).
    static int litCount(const zinnor::view::Pixels& p);
    /// Whether a pixel is lit in an overlay image.
    static bool lit(const zinnor::view::Pixels& p, int x, int y);
    /// The colour of a pixel, 0-255 each.
    static std::vector<int> rgbAt(const zinnor::view::Pixels& p, int x, int y);
    /// A colour of the scene's palette as bytes.
    static std::vector<int> rgbOf(const float color[3]);
};

}  // namespace ztest
