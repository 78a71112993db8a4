// Test plug-in: one node type through the reporting frame.
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"

namespace {

class ReportNode : public ZPxNode {
  public:
    static void* creator() { return new ReportNode; }
    static ZStatus initialize() { return ZS::kSuccess; }
};

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::node("testReportNode", 0x7F000, ReportNode::creator, ReportNode::initialize),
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
