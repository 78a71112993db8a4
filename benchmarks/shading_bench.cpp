// Per-sample cost of every shading deliverable through the host (sample inputs
// set, the network dirtied, the output pulled: the renderer's path) against the
// same arithmetic inlined, and the heap allocations per sample; then each
// host / inline ratio. The tables are in shaders_bench.cpp, textures_bench.cpp
// and utilities_bench.cpp, one per folder of deliverables.
#include "support/RatioReporter.h"
#include "support/Twins.h"

#include "Host.h"

int main(int argc, char** argv) {
    zinnor::Host::instance().runStartupScripts();
    zbench::registerPairs(zbench::shaderPairs());
    zbench::registerPairs(zbench::texturePairs());
    zbench::registerPairs(zbench::utilityPairs());
    return zbench::runWithRatios(argc, argv);
}
