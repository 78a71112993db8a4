// Fuzz target: the OpenEXR reader (see ImageRead.h for the properties).
//
// Inputs whose header claims more than 65536 pixels (or tiles as large) are
// passed over: the library sizes its buffers from the header before it reads a
// pixel, so a few bytes claiming the most pixels the host reads (2^27, 2 GB of
// floats) cost a second each and would keep the fuzzer from getting anywhere.
// The claims are found by their attribute names wherever they are, which is
// enough to recognise them.
#include "FuzzHost.h"
#include "ImageRead.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr int64_t kMaxFuzzPixels = int64_t(1) << 16;

int32_t int32At(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

/// Whether an attribute called `name` of `type` whose first two int32 pairs
/// (a box: min x, min y, max x, max y; or a tile: x size, y size) claim more
/// than kMaxFuzzPixels appears anywhere in the bytes.
bool claimsLarge(std::string_view bytes, std::string_view nameAndType, bool box) {
    const auto* base = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t at = bytes.find(nameAndType); at != std::string_view::npos;
         at = bytes.find(nameAndType, at + 1)) {
        const size_t values = at + nameAndType.size() + 4;  // past the size
        if (values + 16 > bytes.size()) continue;
        const uint8_t* v = base + values;
        const int64_t w = box ? int64_t(int32At(v + 8)) - int32At(v) + 1 : int32At(v);
        const int64_t h = box ? int64_t(int32At(v + 12)) - int32At(v + 4) + 1 : int32At(v + 4);
        if (w > kMaxFuzzPixels || h > kMaxFuzzPixels || (w > 0 && h > 0 && w * h > kMaxFuzzPixels))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zfuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    using namespace std::string_view_literals;
    if (claimsLarge(bytes, "dataWindow\0box2i\0"sv, true) ||
        claimsLarge(bytes, "tiles\0tiledesc\0"sv, false))
        return 0;
    zfuzz::readImage(data, size, ".exr");
    return 0;
}
