// Renders compared with images kept in tests/golden/.
#pragma once

#include <string>

namespace ztest {

/// Renders the host's scene through `camera` at width × height with 2 × 2
/// samples a pixel and compares it with tests/golden/NAME.png: every channel
/// within 3/255 of the stored value (anti-aliasing at silhouettes and 8-bit
/// rounding move single pixels a little when arithmetic order changes) and
/// the mean difference under 0.5/255; failures are added to the running
/// test. With ZINNOR_UPDATE_GOLDEN=1 in the environment the image is written
/// anew instead (look at it before committing).
void compareWithGolden(const std::string& name, const std::string& camera, int width = 96,
                       int height = 72);

}  // namespace ztest
