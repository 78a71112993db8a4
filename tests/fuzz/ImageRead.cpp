/*
 * Puts the fuzzer's bytes in a scratch file, reads that as an image, writes the image out and
 * reads it back. A file the reader refuses ends the run quietly; once an image has been accepted,
 * a later step that fails or disagrees is reported through broken().
 */
#include "ImageRead.h"

#include "FuzzHost.h"

#include "render/Image.h"

#include <cstring>
#include <new>
#include <string>

namespace zfuzz {

void readImage(const uint8_t* data, size_t size, const char* extension) {
    emptyScratch();
    const std::string path = writeScratch(std::string("input") + extension, data, size);
    zinnor::render::Image image;
    try {
        if (!zinnor::render::readImage(path, image)) return;
    } catch (const std::bad_alloc&) {
        return;  // a file that claims more pixels than there is memory for (the host says so)
    }
    // Four values a pixel: a 2 x 3 image must hold 24. The sides are widened to size_t before they
    // are multiplied.
    if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        broken("an image read has no pixels or the wrong number of values");
    const std::string again = scratch() + "/again" + extension;
    ZStatus s = zinnor::render::writeImage(image, again);
    if (!s) broken("an image read cannot be written again: " + s.errorString().str());
    zinnor::render::Image back;
    s = zinnor::render::readImage(again, back);
    if (!s) broken("an image written does not read back: " + s.errorString().str());
    if (back.width != image.width || back.height != image.height)
        broken("an image written reads back with another size");
    // Comparing the bytes lets a NaN match itself, which == on floats would not.
    if (std::string(extension) == ".exr" &&
        std::memcmp(back.rgba.data(), image.rgba.data(), image.rgba.size() * sizeof(float)) != 0)
        broken("float pixels written to OpenEXR read back differently");
}

}  // namespace zfuzz
