// The image targets' shared run: the bytes as a file in the scratch folder,
// read by the host's reader; what it reads is written in the same format and
// read back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zfuzz {

/// Properties: no crash or sanitizer finding (a leak included); an image read
/// is written again as `extension` (".png" or ".exr") and reads back with the
/// same size, and for OpenEXR with the same bits in every channel.
void readImage(const uint8_t* data, size_t size, const char* extension);

}  // namespace zfuzz
