// Test plug-in: an IK solver through the reporting frame.
#include <OpenZinnor/ZPxIkSolver.h>

#include "frame/frame.h"

namespace {

class TestSolver : public ZPxIkSolver {
  public:
    static void* creator() { return new TestSolver; }
};

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::ikSolver("testSolver", TestSolver::creator),
};

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
