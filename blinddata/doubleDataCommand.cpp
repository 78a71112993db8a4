// doubleDataCommand: the blind-data type "blindDoubleData" (one double) and the command of the
// same name that attaches a value of it to every selected node.
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZDGContext.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZFnPluginData.h>
#include <OpenZinnor/ZFnTypedAttribute.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZPxData.h>
#include <OpenZinnor/ZSelectionList.h>

#include "frame/frame.h"

#include "blinddata/exactDouble.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>

namespace {

const char* const kTypeName = "blindDoubleData";
const unsigned kTypeId = 0x80003;
const char* const kCommandName = "blindDoubleData";

class BlindDoubleData : public ZPxData {
  public:
    ~BlindDoubleData() override = default;
    ZStatus readText(const ZArgList& args, unsigned& nextIndex) override;
    ZStatus readBytes(std::istream& in, unsigned length) override;
    ZStatus writeText(std::ostream& out) override;
    ZStatus writeBytes(std::ostream& out) override;
    void copyFrom(const ZPxData& source) override;
    ZTypeId dataTypeId() const override { return ZTypeId(kTypeId); }
    ZString dataTypeName() const override { return kTypeName; }

    double getStoredValue() const { return value; }
    void setStoredValue(double v) { value = v; }

    static void* creator() { return new BlindDoubleData; }

  private:
    double value = 0.0;
};

ZStatus BlindDoubleData::readText(const ZArgList& args, unsigned& nextIndex) {
    if (args.length() == 0) return ZS::kFailure;
    ZStatus status;
    const double read = args.asDouble(nextIndex++, &status);
    // The value changes only when the conversion succeeded.
    if (status) value = read;
    return status;
}

ZStatus BlindDoubleData::readBytes(std::istream& in, unsigned) {
    // The host bounds the stream to this value's bytes; a short read fails it.
    unsigned char bytes[8];
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    if (in.fail() || in.bad()) return ZS::kFailure;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    double read;
    std::memcpy(&read, &bits, sizeof read);
    // No text form holds a NaN, so a value saved as text would not read back.
    if (std::isnan(read)) return ZS::kFailure;
    value = read;
    return ZS::kSuccess;
}

ZStatus BlindDoubleData::writeText(std::ostream& out) {
    // Written to read back exactly, not with the stream's six digits.
    blind::writeExact(out, value);
    out << " ";
    return (out.fail() || out.bad()) ? ZS::kFailure : ZS::kSuccess;
}

ZStatus BlindDoubleData::writeBytes(std::ostream& out) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return (out.fail() || out.bad()) ? ZS::kFailure : ZS::kSuccess;
}

void BlindDoubleData::copyFrom(const ZPxData& source) {
    if (source.dataTypeId() == ZTypeId(kTypeId)) {
        value = static_cast<const BlindDoubleData&>(source).value;
    } else {
        std::cerr << "wrong data format: cannot perform assignment" << std::endl;
    }
}

class BlindDoubleDataCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;
    ZStatus redoIt() override;
    ZStatus undoIt() override { return ZS::kSuccess; }
    bool isUndoable() const override { return true; }

    static void* creator() { return new BlindDoubleDataCommand; }

  private:
    std::unique_ptr<ZItSelectionList> m_iterator;
};

ZStatus BlindDoubleDataCommand::doIt(const ZArgList&) {
    ZSelectionList list;
    ZGlobal::getActiveSelectionList(list);
    ZStatus status;
    m_iterator = std::make_unique<ZItSelectionList>(list, ZFn::kInvalid, &status);
    if (!status) return status;
    return redoIt();
}

ZStatus BlindDoubleDataCommand::redoIt() {
    // The iterator goes on from where it stands: a redo after doIt finds it done.
    for (; m_iterator && !m_iterator->isDone(); m_iterator->next()) {
        ZObject node;
        if (!m_iterator->getDependNode(node)) {
            std::cerr << "Error getting the dependency node" << std::endl;
            continue;
        }
        ZStatus status;
        ZFnDependencyNode fn(node, &status);
        if (!status) {
            std::cerr << "Error creating ZFnDependencyNode" << std::endl;
            continue;
        }
        std::cerr << "Creating attr..." << std::endl;
        ZFnTypedAttribute typed;
        ZObject attr = typed.create("blindDoubleData", "BDD", ZTypeId(kTypeId), ZObject::kNullObj);
        std::cerr << "Adding attr..." << std::endl;
        fn.addAttribute(attr, ZFnDependencyNode::kDynamicAttr);

        // Hand a new value to the plug; the host takes it over.
        ZPlug plug(node, attr);
        auto* data = new BlindDoubleData;
        std::cerr << "Setting value of attribute to 3.2" << std::endl;
        data->setStoredValue(3.2);
        plug.setValue(data);

        ZObject stored;
        if (!plug.getValue(stored, ZDGContext::fsNormal)) {
            std::cerr << "error getting value off plug" << std::endl;
            continue;
        }
        ZFnPluginData fnData(stored, &status);
        const auto* value = static_cast<const BlindDoubleData*>(fnData.constData(&status));
        if (value)
            std::cerr << "The retrieved value is: " << value->getStoredValue() << std::endl;
        else
            std::cerr << "error: failed to retrieve data." << std::endl;
    }
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::data(kTypeName, kTypeId, BlindDoubleData::creator),
    .second = frame::command(kCommandName, BlindDoubleDataCommand::creator),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {  // NOLINT: the API fixes the form
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {  // NOLINT: the API fixes the form
    return frame::uninitialize(plugin, kRegistration);
}
