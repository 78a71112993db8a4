// Test plug-in: "testAdd PLUG AMOUNT" adds to a number through nested
// commands and can be undone and redone; "testAdd -fail" fails.
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZPxCommand.h>

#include "frame/frame.h"

namespace {

class AddCommand : public ZPxCommand {
  public:
    static void* creator() { return new AddCommand; }

    ZStatus doIt(const ZArgList& args) override {
        if (args.flagIndex("fail") != ZArgList::kInvalidArgIndex) {
            displayError("testAdd: asked to fail");
            return ZS::kFailure;
        }
        ZStatus status;
        m_plug = args.asString(0, &status);
        if (!status) return status;
        m_amount = args.asDouble(1, &status);
        if (!status) return status;
        status = ZGlobal::executeCommand("getAttr " + m_plug, m_before);
        if (!status) return status;
        return redoIt();
    }
    ZStatus redoIt() override { return set(m_before + m_amount); }
    ZStatus undoIt() override { return set(m_before); }
    bool isUndoable() const override { return true; }

  private:
    ZStatus set(double value) {
        ZString text("setAttr ");
        text += m_plug;
        text += ' ';
        text += value;
        ZStatus s = ZGlobal::executeCommand(text);
        if (s) setResult(value);
        return s;
    }
    ZString m_plug;
    double m_amount = 0.0;
    double m_before = 0.0;
};

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::command("testAdd", AddCommand::creator),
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
