// Fuzz target: the binary scene-file reader, with the host's checks of what the
// file says (see SceneRead.h for the properties).
#include "SceneRead.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zfuzz::setUpSceneReading();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zfuzz::readScene(data, size, true);
    return 0;
}
