// recordDataCommand: the blind-data type "blindComplexData" (a list of int and double records)
// and the command of the same name that attaches five records to every selected node.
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

#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

const char* const kTypeName = "blindComplexData";
const unsigned kTypeId = 0x80002;
const char* const kCommandName = "blindComplexData";

struct BlindComplexDataRecord {
    double doubleValue = 0.0;
    int intValue = 0;
};

class BlindComplexData : public ZPxData {
  public:
    BlindComplexData() = default;
    explicit BlindComplexData(unsigned count) { setLength(count, false); }
    ~BlindComplexData() override;
    ZStatus readText(const ZArgList& args, unsigned& nextIndex) override;
    ZStatus readBytes(std::istream& in, unsigned length) override;
    ZStatus writeText(std::ostream& out) override;
    ZStatus writeBytes(std::ostream& out) override;
    void copyFrom(const ZPxData& source) override;
    ZTypeId dataTypeId() const override { return ZTypeId(kTypeId); }
    ZString dataTypeName() const override { return kTypeName; }

    bool setLength(unsigned count, bool keepData);
    unsigned length() const { return recordCount; }
    BlindComplexDataRecord& operator[](unsigned index);
    const BlindComplexDataRecord& operator[](unsigned index) const;

    static void* creator() { return new BlindComplexData; }

  private:
    /// Replaces the records with `read` (already checked), through setLength.
    void install(const std::vector<BlindComplexDataRecord>& read);

    BlindComplexDataRecord* records = nullptr;
    unsigned recordCount = 0;
    /// What an index out of range gets.
    static inline BlindComplexDataRecord s_invalid;
};

BlindComplexData::~BlindComplexData() {
    delete[] records;
    records = nullptr;
    recordCount = 0;
}

bool BlindComplexData::setLength(unsigned count, bool keepData) {
    if (count == recordCount && records) {
        std::cerr << "warning: setLength() o.k., same length, no change." << std::endl;
        return true;
    }
    if (recordCount != 0 && !keepData)
        std::cerr << "warning: might be erasing previous data." << std::endl;
    BlindComplexDataRecord* fresh = nullptr;
    if (count <= std::numeric_limits<size_t>::max() / sizeof(BlindComplexDataRecord))
        fresh = new (std::nothrow) BlindComplexDataRecord[count]();
    if (!fresh) {
        std::cerr << "out of memory, setLength() failed" << std::endl;
        return false;
    }
    if (keepData) {
        if (count < recordCount)
            std::cerr << "warning: new size not big enough for old data." << std::endl;
        const unsigned kept = count < recordCount ? count : recordCount;
        for (unsigned i = 0; i < kept; ++i) fresh[i] = records[i];
    }
    delete[] records;
    records = fresh;
    recordCount = count;
    return true;
}

BlindComplexDataRecord& BlindComplexData::operator[](unsigned index) {
    if (index < recordCount) return records[index];
    std::cerr << "indexing error.  operator [] failed, returning invalid object" << std::endl;
    // Handed out zeroed each time, so that a write through one bad index never
    // shows in a later one.
    s_invalid = BlindComplexDataRecord();
    return s_invalid;
}

const BlindComplexDataRecord& BlindComplexData::operator[](unsigned index) const {
    return const_cast<BlindComplexData&>(*this)[index];
}

void BlindComplexData::install(const std::vector<BlindComplexDataRecord>& read) {
    if (!setLength(static_cast<unsigned>(read.size()), false)) return;
    for (unsigned i = 0; i < recordCount; ++i) records[i] = read[i];
}

ZStatus BlindComplexData::readText(const ZArgList& args, unsigned& nextIndex) {
    const unsigned n = args.length();
    // Nothing left past the end; an empty list is what an empty value writes.
    if (nextIndex > n) return ZS::kFailure;
    const unsigned k = n - nextIndex;
    if (k % 2 != 0) std::cerr << "warning: corrupted data for blindComplexData" << std::endl;
    // The records are read aside and kept only when every value converted.
    std::vector<BlindComplexDataRecord> read(k / 2);
    for (BlindComplexDataRecord& r : read) {
        ZStatus status;
        r.intValue = args.asInt(nextIndex++, &status);
        if (status) r.doubleValue = args.asDouble(nextIndex++, &status);
        if (!status) return status;
    }
    install(read);
    return ZS::kSuccess;
}

ZStatus BlindComplexData::readBytes(std::istream& in, unsigned length) {
    if (length == 0) return ZS::kFailure;
    unsigned char word[4];
    in.read(reinterpret_cast<char*>(word), sizeof word);
    if (in.fail() || in.bad()) return ZS::kFailure;
    const uint32_t count = static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                           static_cast<uint32_t>(word[2]) << 16 |
                           static_cast<uint32_t>(word[3]) << 24;
    if (count == 0) return ZS::kSuccess;
    // The count must fit the bytes there are, before anything is allocated for it.
    if (4 + 12 * static_cast<uint64_t>(count) > length) return ZS::kFailure;
    std::vector<BlindComplexDataRecord> read(count);
    for (BlindComplexDataRecord& r : read) {
        unsigned char bytes[12];
        in.read(reinterpret_cast<char*>(bytes), 4);
        if (in.fail() || in.bad()) return ZS::kFailure;
        in.read(reinterpret_cast<char*>(bytes + 4), 8);
        if (in.fail() || in.bad()) return ZS::kFailure;
        uint32_t i = 0;
        uint64_t d = 0;
        for (int b = 0; b < 4; ++b) i |= static_cast<uint32_t>(bytes[b]) << (8 * b);
        for (int b = 0; b < 8; ++b) d |= static_cast<uint64_t>(bytes[4 + b]) << (8 * b);
        r.intValue = static_cast<int32_t>(i);
        std::memcpy(&r.doubleValue, &d, sizeof d);
    }
    install(read);
    return ZS::kSuccess;
}

ZStatus BlindComplexData::writeText(std::ostream& out) {
    for (unsigned i = 0; i < recordCount; ++i) {
        out << records[i].intValue << " ";
        // Written to read back exactly, not with the stream's six digits.
        blind::writeExact(out, records[i].doubleValue);
        out << " ";
        if (out.fail() || out.bad()) return ZS::kFailure;
    }
    return ZS::kSuccess;
}

ZStatus BlindComplexData::writeBytes(std::ostream& out) {
    auto put = [&out](uint64_t v, int bytes) {
        unsigned char b[8];
        for (int i = 0; i < bytes; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
        out.write(reinterpret_cast<const char*>(b), bytes);
        return !(out.fail() || out.bad());
    };
    if (!put(recordCount, 4)) return ZS::kFailure;
    for (unsigned i = 0; i < recordCount; ++i) {
        uint64_t d;
        std::memcpy(&d, &records[i].doubleValue, sizeof d);
        if (!put(static_cast<uint32_t>(records[i].intValue), 4) || !put(d, 8)) return ZS::kFailure;
    }
    return ZS::kSuccess;
}

void BlindComplexData::copyFrom(const ZPxData& source) {
    if (source.dataTypeId() != ZTypeId(kTypeId)) {
        std::cerr << "wrong data format!" << std::endl;
        return;
    }
    const auto& other = static_cast<const BlindComplexData&>(source);
    if (other.recordCount != recordCount && !setLength(other.recordCount, false)) return;
    for (unsigned i = 0; i < recordCount; ++i) records[i] = other.records[i];
}

class BlindComplexDataCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;
    ZStatus redoIt() override;
    ZStatus undoIt() override { return ZS::kSuccess; }
    bool isUndoable() const override { return true; }

    static void* creator() { return new BlindComplexDataCommand; }

  private:
    std::unique_ptr<ZItSelectionList> m_iterator;
};

ZStatus BlindComplexDataCommand::doIt(const ZArgList&) {
    ZSelectionList list;
    ZGlobal::getActiveSelectionList(list);
    ZStatus status;
    m_iterator = std::make_unique<ZItSelectionList>(list, ZFn::kInvalid, &status);
    if (!status) return status;
    return redoIt();
}

ZStatus BlindComplexDataCommand::redoIt() {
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
        ZObject attr = typed.create("blindComplexData", "BCD", ZTypeId(kTypeId), ZObject::kNullObj);
        std::cerr << "Adding attr..." << std::endl;
        fn.addAttribute(attr, ZFnDependencyNode::kDynamicAttr);

        // Five records, handed to the plug; the host takes the value over.
        ZPlug plug(node, attr);
        auto* data = new BlindComplexData(5);
        std::cout << "setting data values..." << std::endl;
        for (unsigned i = 0; i < 5; ++i) {
            BlindComplexDataRecord& r = (*data)[i];
            r.intValue = static_cast<int>(i) + 10;
            r.doubleValue = static_cast<double>(i) - (-20.02);
        }
        plug.setValue(data);

        ZObject stored;
        if (!plug.getValue(stored, ZDGContext::fsNormal)) {
            std::cerr << "error getting value off plug" << std::endl;
            continue;
        }
        ZFnPluginData fnData(stored, &status);
        const auto* value = static_cast<const BlindComplexData*>(fnData.constData(&status));
        if (!value) {
            std::cout << "Null data" << std::endl;
            continue;
        }
        std::cout << "retrieving data values..." << std::endl;
        for (unsigned i = 0; i < value->length(); ++i) {
            const BlindComplexDataRecord& r = (*value)[i];
            std::cout << "rec #" << i << ": " << r.intValue << ", " << r.doubleValue << std::endl;
        }
    }
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::data(kTypeName, kTypeId, BlindComplexData::creator),
    .second = frame::command(kCommandName, BlindComplexDataCommand::creator),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {  // NOLINT: the API fixes the form
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {  // NOLINT: the API fixes the form
    return frame::uninitialize(plugin, kRegistration);
}
