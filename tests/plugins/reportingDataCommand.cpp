// Test plug-in: a data type and a command through the reporting frame; the
// command is removed first, then the data type.
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZPxData.h>

#include "frame/frame.h"

namespace {

class TestData : public ZPxData {
  public:
    static void* creator() { return new TestData; }
    void copyFrom(const ZPxData&) override {}
    ZTypeId dataTypeId() const override { return ZTypeId(0x7F002); }
    ZString dataTypeName() const override { return "testData"; }
};

class TestDataCommand : public ZPxCommand {
  public:
    static void* creator() { return new TestDataCommand; }
    ZStatus doIt(const ZArgList&) override { return ZS::kSuccess; }
};

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::data("testData", 0x7F002, TestData::creator),
    .second = frame::command("testData", TestDataCommand::creator),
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
