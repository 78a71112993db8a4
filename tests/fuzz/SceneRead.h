// The scene-file targets' shared run: read the bytes into a graph of their own
// (as opening a file does), and when that succeeds, write the scene in both
// forms and read each back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zfuzz {

void setUpSceneReading();
/// Properties: no crash; a scene that was read writes in both forms, each of
/// which reads back and writes again to the same bytes. An input of the other
/// form (told by its first byte, as the reader tells them) is passed over.
void readScene(const uint8_t* data, size_t size, bool binary);

}  // namespace zfuzz
