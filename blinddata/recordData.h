// The record-list blind-data type "blindComplexData" of recordDataCommand: a
// variable-length list of records of one double and one int, with its text and
// binary forms. Compiled into the deliverable (and into its behaviour table).
#pragma once

#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZPxData.h>
#include <OpenZinnor/ZTypeId.h>

#include <istream>
#include <ostream>
#include <vector>

namespace blind {

inline constexpr const char* kComplexTypeName = "blindComplexData";
inline constexpr unsigned kComplexTypeId = 0x80002;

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
    ZTypeId dataTypeId() const override { return ZTypeId(kComplexTypeId); }
    ZString dataTypeName() const override { return kComplexTypeName; }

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

}  // namespace blind
