// Fuzz target: the PNG reader (see ImageRead.h for the properties).
#include "FuzzHost.h"
#include "ImageRead.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zfuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zfuzz::readImage(data, size, ".png");
    return 0;
}
