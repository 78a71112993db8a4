// Images of the renderer: linear floating-point RGBA in memory; PNG and OpenEXR
// files on disk.
#pragma once

#include <Foundation/ZStatus.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zinnor::render {

/// Linear floating-point RGBA pixels, row 0 at the TOP, never clamped in memory.
struct Image {
    int width = 0, height = 0;
    std::vector<float> rgba;  ///< width*height*4, row after row

    /// Sets the size and fills every pixel with (0,0,0,0); negative sizes count as 0.
    void resize(int w, int h);
    /// The four floats of pixel (x, y); x and y must be inside the image.
    float* pixel(int x, int y) { return rgba.data() + offset(x, y); }
    const float* pixel(int x, int y) const { return rgba.data() + offset(x, y); }

    bool empty() const { return width <= 0 || height <= 0; }

  private:
    size_t offset(int x, int y) const {
        return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    }
};

/// The most pixels an image read from a file may have (2 GiB of floats); larger
/// files are refused rather than exhausting memory.
constexpr int64_t kMaxImagePixels = int64_t(1) << 27;

/// Writes by file name: ".png" → 8-bit RGBA, each channel clamped to [0,1] and
/// rounded (floor(v*255 + 0.5); NaN counts as 0); ".exr" → 32-bit float R, G, B,
/// A, unclamped. The extension is matched without regard to case; anything else
/// fails naming the extension. The data goes to a temporary file in the same
/// folder that is renamed into place, so a failed write leaves an existing file
/// as it was. Errors (unknown extension, empty image, unwritable folder, disk
/// full) are kFailure with a message naming the path and the reason.
ZStatus writeImage(const Image& image, const std::string& path);

/// Reads a PNG (8 or 16 bits; gray, gray+alpha, RGB, RGBA or palette, with or
/// without transparency) into linear [0,1] floats, alpha 1 where the file has
/// none; or an OpenEXR file's R, G, B and A channels (a file with only Y gives
/// gray; missing A reads as 1). The kind is told from the file's first bytes,
/// not its name. Errors (missing file, not an image, truncated or damaged
/// data, too large) are kFailure with a message naming the path; `image` is
/// changed only on success.
ZStatus readImage(const std::string& path, Image& image);

}  // namespace zinnor::render
