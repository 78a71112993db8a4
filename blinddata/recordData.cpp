/*
 * Keeps a list of int and double records in one heap array and converts it to and from text and
 * bytes. Both readers parse into a temporary vector and pass it to install only once every value
 * has been accepted, so rejected input leaves the old records in place. Outside the destructor,
 * the array pointer and the count change only in setLength, which keeps the two in step. The text
 * form is int and double pairs with no count, while the byte form starts with a 4-byte count and
 * stores 12 bytes per record, low byte first.
 */
#include "blinddata/recordData.h"

#include "blinddata/exactDouble.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <new>

namespace blind {

BlindComplexData::~BlindComplexData() {
    delete[] records;
    records = nullptr;
    recordCount = 0;
}

// Makes the list `count` records long; with keepData the old records that fit are carried over and
// added ones are zero. Equal lengths return early with the contents untouched even when keepData
// is false, so install and copyFrom overwrite every record themselves. A reallocation invalidates
// references obtained from operator[].
bool BlindComplexData::setLength(unsigned count, bool keepData) {
    if (count == recordCount && records) {
        std::cerr << "warning: setLength() o.k., same length, no change." << std::endl;
        return true;
    }
    if (recordCount != 0 && !keepData)
        std::cerr << "warning: might be erasing previous data." << std::endl;
    // The bound keeps the array's byte size within size_t, and nothrow turns a failed allocation
    // into a null pointer. The trailing () zeroes the records.
    BlindComplexDataRecord* fresh = nullptr;
    if (count <= std::numeric_limits<size_t>::max() / sizeof(BlindComplexDataRecord))
        fresh = new (std::nothrow) BlindComplexDataRecord[count]();
    // The old array has not been touched yet, so a failure leaves the list as it was.
    if (!fresh) {
        std::cerr << "out of memory, setLength() failed" << std::endl;
        return false;
    }
    if (keepData) {
        if (count < recordCount)
            std::cerr << "warning: new size not big enough for old data." << std::endl;
        // Growing from 5 to 8 copies 5 records and leaves 3 zeroed; shrinking from 5 to 3 copies
        // the first 3.
        const unsigned kept = count < recordCount ? count : recordCount;
        for (unsigned i = 0; i < kept; ++i) fresh[i] = records[i];
    }
    // Freed only after the copy above, which still reads from it.
    delete[] records;
    records = fresh;
    recordCount = count;
    return true;
}

// Gives a reference into the array, or to the one s_invalid record that all instances share when
// the index is out of range; callers get a message, not an exception.
BlindComplexDataRecord& BlindComplexData::operator[](unsigned index) {
    if (index < recordCount) return records[index];
    std::cerr << "indexing error.  operator [] failed, returning invalid object" << std::endl;
    // Handed out zeroed each time, so that a write through one bad index never
    // shows in a later one.
    s_invalid = BlindComplexDataRecord();
    return s_invalid;
}

// Shares the bounds check of the other overload. Casting const away is harmless to the list, since
// that overload writes only to the static s_invalid.
const BlindComplexDataRecord& BlindComplexData::operator[](unsigned index) const {
    return const_cast<BlindComplexData&>(*this)[index];
}

void BlindComplexData::install(const std::vector<BlindComplexDataRecord>& read) {
    if (!setLength(static_cast<unsigned>(read.size()), false)) return;
    for (unsigned i = 0; i < recordCount; ++i) records[i] = read[i];
}

// Takes every argument from nextIndex to the end as int and double pairs and advances nextIndex
// past those it reads.
ZStatus BlindComplexData::readText(const ZArgList& args, unsigned& nextIndex) {
    const unsigned n = args.length();
    // Nothing left past the end; an empty list is what an empty value writes.
    if (nextIndex > n) return ZS::kFailure;
    // The check above keeps this unsigned subtraction from wrapping. With 5 values left, k / 2
    // gives 2 records and nextIndex stops at the fifth.
    const unsigned k = n - nextIndex;
    if (k % 2 != 0) std::cerr << "warning: corrupted data for blindComplexData" << std::endl;
    // The records are read aside and kept only when every value converted.
    std::vector<BlindComplexDataRecord> read(k / 2);
    for (BlindComplexDataRecord& r : read) {
        ZStatus status;
        r.intValue = args.asInt(nextIndex++, &status);
        // The double is tried only if the int converted, so on failure nextIndex stands just past
        // the value that was refused.
        if (status) r.doubleValue = args.asDouble(nextIndex++, &status);
        if (!status) return status;
    }
    install(read);
    return ZS::kSuccess;
}

// Reverses writeBytes. Five records need 4 + 12 * 5 = 64 bytes, and the size check computes this
// in 64 bits so that a huge count cannot wrap round to a small number.
ZStatus BlindComplexData::readBytes(std::istream& in, unsigned length) {
    if (length == 0) return ZS::kFailure;
    unsigned char word[4];
    in.read(reinterpret_cast<char*>(word), sizeof word);
    if (in.fail() || in.bad()) return ZS::kFailure;
    // Built byte by byte so that the result does not depend on the machine's byte order: 05 00 00
    // 00 gives 5.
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
        // No text form holds a NaN, so a value saved as text would not read back.
        if (std::isnan(r.doubleValue)) return ZS::kFailure;
    }
    install(read);
    return ZS::kSuccess;
}

// A record of 10 and 3.2 comes out as "10 3.2 ". An empty list writes nothing, which readText
// accepts as an empty list.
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
    // Writes the low `bytes` bytes of v, lowest first, and tells whether the stream is still good;
    // `bytes` must not exceed the 8 of the buffer.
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
        // Going through uint32_t keeps the int's 32-bit pattern, so -1 is written as four FF
        // bytes. The || stops at the first failed write.
        if (!put(static_cast<uint32_t>(records[i].intValue), 4) || !put(d, 8)) return ZS::kFailure;
    }
    return ZS::kSuccess;
}

// The type id is compared before the cast because the static_cast itself checks nothing; a source
// of another type leaves this list unchanged.
void BlindComplexData::copyFrom(const ZPxData& source) {
    if (source.dataTypeId() != ZTypeId(kComplexTypeId)) {
        std::cerr << "wrong data format!" << std::endl;
        return;
    }
    const auto& other = static_cast<const BlindComplexData&>(source);
    // Equal lengths skip setLength and its "same length" warning, and the existing array is
    // reused. This also covers copying a list onto itself.
    if (other.recordCount != recordCount && !setLength(other.recordCount, false)) return;
    for (unsigned i = 0; i < recordCount; ++i) records[i] = other.records[i];
}

}  // namespace blind
