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

/// A line of text kept in an image file's header beside the pixels: a PNG
/// text chunk, an OpenEXR string attribute. A name is 1 to 79 printable ASCII
/// characters other than space; a value is up to 4096 printable ASCII
/// characters (spaces allowed). Renders record where they came from this way.
struct ImageTag {
    std::string name, value;
    bool operator==(const ImageTag&) const = default;
};
using ImageTags = std::vector<ImageTag>;

/// Why `tags` cannot be written, or "" when they can: a name or value outside
/// the forms above, a name given twice, or (for OpenEXR) a name the format's
/// own header uses.
std::string tagProblem(const ImageTags& tags, bool exr);

/// Writes by file name: ".png" → 8-bit RGBA, each channel clamped to [0,1] and
/// rounded (floor(v*255 + 0.5); NaN counts as 0); ".exr" → 32-bit float R, G, B,
/// A, unclamped. The extension is matched without regard to case; anything else
/// fails naming the extension. The data goes to a temporary file in the same
/// folder that is renamed into place, so a failed write leaves an existing file
/// as it was. Errors (unknown extension, empty image, unwritable folder, disk
/// full) are kFailure with a message naming the path and the reason.
ZStatus writeImage(const Image& image, const std::string& path);
/// The same with `tags` in the file's header, in their order; tags that cannot
/// be written (see tagProblem) fail the write before anything is created.
ZStatus writeImage(const Image& image, const std::string& path, const ImageTags& tags);

/// Reads a PNG (8 or 16 bits; gray, gray+alpha, RGB, RGBA or palette, with or
/// without transparency) into linear [0,1] floats, alpha 1 where the file has
/// none; or an OpenEXR file's R, G, B and A channels (a file with only Y gives
/// gray; missing A reads as 1). The kind is told from the file's first bytes,
/// not its name. Errors (missing file, not an image, truncated or damaged
/// data, too large) are kFailure with a message naming the path; `image` is
/// changed only on success.
ZStatus readImage(const std::string& path, Image& image);
/// The same, and the file's tags: a PNG's text chunks before its image data, an
/// OpenEXR file's string attributes, in the file's order. The whole image is
/// read, so a file cut short or damaged anywhere fails; `tags` too is changed
/// only on success.
ZStatus readImage(const std::string& path, Image& image, ImageTags& tags);

}  // namespace zinnor::render
