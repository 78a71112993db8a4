// The renderer's image module: PNG and OpenEXR files, the label font, contact
// sheets, and the image commands.
#include "render/ContactSheet.h"
#include "render/Font.h"
#include "render/Image.h"
#include "support/Files.h"
#include "support/HostFixture.h"

#include <gtest/gtest.h>

#include <ImathBox.h>
#include <ImfChannelList.h>
#include <ImfDeepFrameBuffer.h>
#include <ImfDeepScanLineOutputFile.h>
#include <ImfPartType.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>
#include <half.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using zinnor::render::Image;
using Pixel = std::array<float, 4>;

// --- helpers -------------------------------------------------------------------

using ztest::isRoot;
using ztest::readBytes;
using ztest::TempDir;
using ztest::withFileSizeLimit;
using ztest::writeBytes;

// A height of 0 is allowed: the loops then do nothing, and the image has a width but no pixels,
// which the test of refused writes uses.
Image solid(int w, int h, Pixel color) {
    Image image;
    image.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::copy(color.begin(), color.end(), image.pixel(x, y));
    return image;
}

/// An image whose every channel differs from pixel to pixel, so that flips,
/// transpositions and channel swaps all show.
Image gradient(int w, int h) {
    Image image;
    image.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = image.pixel(x, y);
            p[0] = float(x) / float(w);
            p[1] = float(y) / float(h);
            // The pixel's running number, so no two pixels share a blue value: a 7x3 image goes
            // from 0 to 20/21.
            p[2] = float(x + y * w) / float(w * h);
            // Alpha falls with x but stays above one half, e.g. 1 - 6/14 = 0.57 in the last column
            // of seven. The channels all lie within 0 to 1, so a PNG does not clamp them.
            p[3] = 1.0f - float(x) / float(2 * w);
        }
    return image;
}

// The same seed gives the same image on each run. The values are in 0 to 1 and hardly compress, so
// the size of a written file stays close to that of its data.
Image noise(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    Image image;
    image.resize(w, h);
    for (float& v : image.rgba) v = value(random);
    return image;
}

// A copy of the four channels as an array, so that whole pixels compare with ==. The coordinates
// are not checked here; expectPixel checks them before it calls.
Pixel at(const Image& image, int x, int y) {
    const float* p = image.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

std::string text(const ZStatus& s) {
    return s.errorString().str();
}

// PNG fixtures written with libpng: any colour type, bit depth, palette,
// transparency and interlacing the reader must expand.

/// What a PNG fixture holds. `rows` are each image row's bytes as the file stores
/// them: samples of under 8 bits packed, 16-bit samples most significant byte first.
/// `transparency` is the tRNS chunk's content: one alpha per palette entry, the
/// transparent gray value, or the transparent red, green and blue.
struct PngContent {
    uint32_t width = 1, height = 1;
    int depth = 8;
    int colorType = PNG_COLOR_TYPE_GRAY;
    bool interlaced = false;
    // Held as int so that tables can be written as plain brace lists; encodePng narrows each value
    // to a byte.
    std::vector<std::vector<int>> rows;
    std::vector<int> palette;  // r g b r g b ...
    std::vector<int> transparency;
    // The test of bad files sets this so that a 4x4 image still has a sizeable data chunk for its
    // cuts to fall in.
    bool stored = false;  // deflate without compression, so that the image data is large
};

// libpng calls this for each piece of output. The I/O pointer is the string that pngBytes
// registered, so the file builds up in memory in writing order.
void appendToString(png_structp png, png_bytep data, size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

/// Runs `body(png, info)` on a libpng writer whose bytes go to the returned string; libpng's
/// own error handler reports a refusal, and the test fails.
template <typename Body>
std::string pngBytes(Body body) {
    // Declared before the setjmp below, so a jump out of libpng does not skip its destructor.
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // A writer that could not be made leaves info null as well, so the one test below covers both
    // failures.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        ADD_FAILURE() << "libpng could not make a writer";
        png_destroy_write_struct(&png, nullptr);
        return bytes;
    }
    // `body` must not make objects with destructors: an error jumps back here past them.
    if (setjmp(png_jmpbuf(png))) {
        // Reached when libpng jumps back from an error inside the body. What was written so far is
        // dropped and an empty string is returned, so callers never get half a file.
        ADD_FAILURE() << "libpng refused to write the fixture";
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    // Must come before the body runs, because libpng's default writer would take the I/O pointer
    // for a stdio file.
    png_set_write_fn(png, &bytes, appendToString, nullptr);
    body(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Turns the int lists into the types libpng takes, then writes the file. The vectors are built out
// here and not in the lambda, because an error inside libpng jumps over destructors.
std::string encodePng(const PngContent& content) {
    std::vector<std::vector<png_byte>> bytes;
    for (const auto& row : content.rows) bytes.emplace_back(row.begin(), row.end());
    std::vector<png_bytep> rows;
    rows.reserve(bytes.size());
    // These pointers lead into the vectors in bytes, which must stay unchanged until the image is
    // written.
    for (auto& row : bytes) rows.push_back(row.data());
    std::vector<png_color> palette;
    // Takes whole triples only: an empty palette gives no entries, and one or two leftover numbers
    // are ignored.
    for (size_t i = 0; i + 2 < content.palette.size(); i += 3)
        palette.push_back({png_byte(content.palette[i]), png_byte(content.palette[i + 1]),
                           png_byte(content.palette[i + 2])});
    std::vector<png_byte> alphas;
    png_color_16 transparent{};
    // What the transparency list means depends on the colour type. For a palette it holds alphas
    // and may be shorter than the palette: two alphas for three colours leave the third opaque.
    // Otherwise one number is a gray value and three are a colour.
    if (content.colorType == PNG_COLOR_TYPE_PALETTE) {
        alphas.assign(content.transparency.begin(), content.transparency.end());
    } else if (content.transparency.size() == 1) {
        transparent.gray = png_uint_16(content.transparency[0]);
    } else if (content.transparency.size() == 3) {
        transparent.red = png_uint_16(content.transparency[0]);
        transparent.green = png_uint_16(content.transparency[1]);
        transparent.blue = png_uint_16(content.transparency[2]);
    }
    return pngBytes([&](png_structp png, png_infop info) {
        if (content.stored) png_set_compression_level(png, 0);
        // The header comes first, since libpng checks the palette and transparency that follow
        // against its colour type and depth.
        png_set_IHDR(png, info, content.width, content.height, content.depth, content.colorType,
                     content.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
        // An empty alpha list together with a given transparency means a gray or RGB image, where
        // a single transparent colour is stored and not a list.
        if (!content.transparency.empty() && alphas.empty())
            png_set_tRNS(png, info, nullptr, 1, &transparent);
        png_write_info(png, info);
        png_write_image(png, rows.data());  // all seven passes when interlaced
        png_write_end(png, nullptr);
    });
}

// Eight bytes, none of them zero, so building the string from a literal keeps the whole signature.
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

/// The chunks of a PNG file in order, each its type and content.
using PngChunks = std::vector<std::pair<std::string, std::string>>;

// Splits a PNG into its chunks so that a test can alter one and have pngOf write the file again
// with matching CRCs.
PngChunks chunksOf(const std::string& png) {
    PngChunks chunks;
    size_t at = kPngSignature.size();
    // A chunk has 12 bytes besides its content: length, type and CRC, 4 each. Fewer than 12 bytes
    // left means there is no further chunk.
    while (at + 12 <= png.size()) {
        const uint32_t length = png_get_uint_32(reinterpret_cast<png_const_bytep>(&png[at]));
        chunks.emplace_back(png.substr(at + 4, 4), png.substr(at + 8, length));
        // The header chunk has 13 bytes of content, so the step from offset 8 is 25 and the next
        // chunk begins at 33. The length is widened first so that the sum cannot wrap at 32 bits.
        at += 12 + size_t(length);
    }
    return chunks;
}

/// A PNG made of exactly these chunks by libpng's raw chunk writer, which adds the
/// lengths and CRCs: for headers and data that its image writer refuses to make.
std::string pngOf(const PngChunks& chunks) {
    return pngBytes([&](png_structp png, png_infop) {
        // The raw chunk writer adds no signature of its own, so it is written here before the
        // first chunk.
        png_write_sig(png);
        for (const auto& [type, data] : chunks)
            png_write_chunk(png, reinterpret_cast<png_const_bytep>(type.c_str()),
                            reinterpret_cast<png_const_bytep>(data.data()), data.size());
    });
}

/// The header chunk's content with another width and height.
std::string resizedHeader(std::string header, uint32_t width, uint32_t height) {
    // The header's content begins with width and height, 4 bytes each with the most significant
    // first. The header is taken by value, so the caller's chunk stays as it was; depth and colour
    // type are kept.
    png_save_uint_32(reinterpret_cast<png_bytep>(&header[0]), width);
    png_save_uint_32(reinterpret_cast<png_bytep>(&header[4]), height);
    return header;
}

// OpenEXR fixtures written with OpenEXR: channel sets, pixel types and data windows
// the module itself never writes.

struct ExrChannel {
    std::string name;
    Imf::PixelType type;        // HALF or FLOAT
    std::vector<float> values;  // row after row; a HALF channel stores each rounded to a half
};

void writeExr(const std::string& path, int xMin, int yMin, int width, int height,
              const std::vector<ExrChannel>& channels) {
    // OpenEXR windows include their last pixel, hence the - 1: a width of 1 at x = -5 runs from -5
    // to -5, and a height of 3 at y = 20 runs from 20 to 22.
    const Imath::Box2i window({xMin, yMin}, {xMin + width - 1, yMin + height - 1});
    Imf::Header header(window, window);
    header.compression() = Imf::NO_COMPRESSION;
    Imf::FrameBuffer frame;
    // Half channels are written from halves converted by the library, since the
    // writer takes each channel in its own type.
    std::vector<std::vector<Imath::half>> halves;
    halves.reserve(channels.size());
    for (const ExrChannel& c : channels) {
        // Too few values would make the writer read past the vector. The assertion leaves only
        // this helper, so no file is written and the caller fails at its read.
        ASSERT_EQ(c.values.size(), size_t(width) * size_t(height)) << c.name;
        header.channels().insert(c.name, Imf::Channel(c.type));
        if (c.type == Imf::HALF) {
            // The frame buffer stores pointers only, so the converted halves live in a vector
            // outside the loop until writePixels has run.
            halves.emplace_back(c.values.begin(), c.values.end());
            // Slice::Make takes the pointer to the window's first pixel and works out the base
            // address OpenEXR wants, so windows that do not start at (0, 0) need no arithmetic
            // here.
            frame.insert(
                c.name, Imf::Slice::Make(Imf::HALF, halves.back().data(), window,
                                         sizeof(Imath::half), sizeof(Imath::half) * size_t(width)));
        } else {
            frame.insert(c.name, Imf::Slice::Make(Imf::FLOAT, c.values.data(), window,
                                                  sizeof(float), sizeof(float) * size_t(width)));
        }
    }
    Imf::OutputFile file(path.c_str(), header);
    // The frame buffer must be set before pixels are written, and its channel names and types must
    // agree with the header's.
    file.setFrameBuffer(frame);
    file.writePixels(height);
}

void expectPixel(const Image& image, int x, int y, Pixel want, float tolerance,
                 const std::string& why) {
    // The assertions stop this helper before it reads outside the image, but they return only from
    // here; the calling test goes on.
    ASSERT_LT(x, image.width) << why;
    ASSERT_LT(y, image.height) << why;
    const Pixel got = at(image, x, y);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(got[c], want[c], tolerance)
            << why << ": pixel (" << x << ", " << y << ") channel " << c;
}

// --- writing and reading PNG and OpenEXR -------------------------------------------

TEST(ImageFiles, PngStoresEachChannelClampedAndRoundedToEightBits) {
    struct Row {
        float value;
        int stored;
    };
    // A level is the clamped value times 255, rounded to the nearest: 0.5 gives 127.5 and so 128,
    // 0.999 gives 254.7 and so 255, 0.003 gives 0.77 and so 1, 0.001 gives 0.26 and so 0. NaN is
    // stored as 0, and the infinities go to the ends of the range.
    const Row rows[] = {
        {-1.0f, 0},
        {0.0f, 0},
        {0.5f, 128},
        {1.0f, 255},
        {2.0f, 255},
        {0.2f, 51},
        {0.999f, 255},
        {0.003f, 1},
        {0.001f, 0},
        {-0.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 255},
        {-std::numeric_limits<float>::infinity(), 0},
    };
    TempDir dir;
    // Each value in each channel in turn, so that no channel is treated differently.
    for (int channel = 0; channel < 4; ++channel) {
        // One pixel per table row. The channels not under test hold 0.25 throughout, so a value
        // that spills into a neighbour shows.
        Image image = solid(int(std::size(rows)), 1, {0.25f, 0.25f, 0.25f, 0.25f});
        for (size_t i = 0; i < std::size(rows); ++i)
            image.pixel(int(i), 0)[channel] = rows[i].value;
        const std::string path = dir / "levels.png";
        ASSERT_TRUE(zinnor::render::writeImage(image, path));
        Image back;
        ASSERT_TRUE(zinnor::render::readImage(path, back));
        ASSERT_EQ(back.width, image.width);
        ASSERT_EQ(back.height, 1);
        for (size_t i = 0; i < std::size(rows); ++i) {
            const float* p = back.pixel(int(i), 0);
            EXPECT_EQ(std::lround(p[channel] * 255.0f), rows[i].stored)
                << "value " << rows[i].value << " in channel " << channel;
            // Reading divides the stored level by 255, so the float must be that quotient and not
            // merely round to the right level.
            EXPECT_FLOAT_EQ(p[channel], rows[i].stored / 255.0f);
            for (int other = 0; other < 4; ++other)
                if (other != channel) {
                    // 0.25 times 255 is 63.75, stored as 64. This also holds where alpha is the
                    // channel under test and is 0, so colours must not be multiplied by alpha on
                    // the way to the file.
                    EXPECT_EQ(std::lround(p[other] * 255.0f), 64) << "channel " << other;
                }
        }
    }
}

TEST(ImageFiles, PngRoundTripKeepsPixelPlaces) {
    TempDir dir;
    // The sides differ, so a swap of rows and columns would change the size as well as the pixels.
    const Image image = gradient(7, 3);
    ASSERT_TRUE(zinnor::render::writeImage(image, dir / "g.png"));
    Image back;
    ASSERT_TRUE(zinnor::render::readImage(dir / "g.png", back));
    ASSERT_EQ(back.width, 7);
    ASSERT_EQ(back.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            Pixel want = at(image, x, y);
            // Rounding to eight bits moves a value by at most half a level; the small extra allows
            // for float arithmetic.
            expectPixel(back, x, y, want, 0.5f / 255.0f + 1e-6f, "gradient");
        }
}

TEST(ImageFiles, ExrKeepsFloatValuesExactly) {
    // Several of these would change in half precision: 65504.5 lies between halves, 1e-8 is below
    // the smallest one, and -1e30 is far out of range. A writer that stored halves would therefore
    // be caught.
    const float values[] = {1.5f,  -0.25f,      0.0f,   -0.0f, 1.0f,        65504.5f,
                            1e-8f, 3.14159274f, -1e30f, 0.1f,  1.0f / 3.0f, 7.0f};
    TempDir dir;
    Image image = gradient(5, 4);
    // The table runs through every channel of the first pixels; the rest stay a gradient.
    for (size_t i = 0; i < std::size(values) * 4; ++i)
        image.rgba[i] = values[(i / 4 + i) % std::size(values)];
    // The upper-case name shows that the extension is recognised whatever its case.
    for (const char* name : {"values.exr", "VALUES.EXR"}) {
        const std::string path = dir / name;
        ASSERT_TRUE(zinnor::render::writeImage(image, path)) << name;
        Image back;
        ZStatus s = zinnor::render::readImage(path, back);
        ASSERT_TRUE(s) << text(s);
        ASSERT_EQ(back.width, 5);
        ASSERT_EQ(back.height, 4);
        ASSERT_EQ(back.rgba.size(), image.rgba.size());
        // The comparison is on bit patterns because == would take -0.0 for 0.0 and let a lost sign
        // pass.
        for (size_t i = 0; i < image.rgba.size(); ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(back.rgba[i]), std::bit_cast<uint32_t>(image.rgba[i]))
                << name << ": float " << i << " was " << image.rgba[i] << ", read " << back.rgba[i];
    }
}

TEST(ImageFiles, PngReaderExpandsEveryLayoutToRgba) {
    // The size of one step in 8-bit and in 16-bit samples, so expected values can be written as
    // the stored integer times a step.
    const float g = 1.0f / 255.0f, w = 1.0f / 65535.0f;
    const int kGray = PNG_COLOR_TYPE_GRAY, kGrayAlpha = PNG_COLOR_TYPE_GRAY_ALPHA,
              kRgb = PNG_COLOR_TYPE_RGB, kRgba = PNG_COLOR_TYPE_RGBA,
              kPalette = PNG_COLOR_TYPE_PALETTE;
    struct Row {
        const char* what;
        PngContent content;
        std::vector<Pixel> pixels;  // row after row
    };
    // Packed samples are read from the high bits down. 0xB0 is 10110000, so the 1-bit row is
    // white, black, white, white, then black. 0x3F holds the 4-bit samples 3 and 15, that is 3/15
    // = 0.2 and 1. 0x1B is 00 01 10 11, palette entries 0 to 3 in turn. In 16-bit rows two list
    // entries make one sample, so 0x12, 0x34 is 0x1234.
    std::vector<Row> rows = {
        {"gray 8",
         {3, 1, 8, kGray, false, {{0, 128, 255}}, {}, {}},
         {{0, 0, 0, 1}, {128 * g, 128 * g, 128 * g, 1}, {1, 1, 1, 1}}},
        {"gray 16, bytes most significant first",
         {2, 1, 16, kGray, false, {{0x12, 0x34, 0xFF, 0xFF}}, {}, {}},
         {{0x1234 * w, 0x1234 * w, 0x1234 * w, 1}, {1, 1, 1, 1}}},
        {"gray 1 bit",
         {8, 1, 1, kGray, false, {{0xB0}}, {}, {}},
         {{1, 1, 1, 1},
          {0, 0, 0, 1},
          {1, 1, 1, 1},
          {1, 1, 1, 1},
          {0, 0, 0, 1},
          {0, 0, 0, 1},
          {0, 0, 0, 1},
          {0, 0, 0, 1}}},
        {"gray 4 bits",
         {2, 1, 4, kGray, false, {{0x3F}}, {}, {}},
         {{0.2f, 0.2f, 0.2f, 1}, {1, 1, 1, 1}}},
        {"gray with a transparent value",
         {2, 1, 8, kGray, false, {{128, 64}}, {}, {128}},
         {{128 * g, 128 * g, 128 * g, 0}, {64 * g, 64 * g, 64 * g, 1}}},
        {"gray and alpha 8",
         {2, 1, 8, kGrayAlpha, false, {{10, 20, 200, 255}}, {}, {}},
         {{10 * g, 10 * g, 10 * g, 20 * g}, {200 * g, 200 * g, 200 * g, 1}}},
        {"gray and alpha 16",
         {1, 1, 16, kGrayAlpha, false, {{0x00, 0x10, 0x80, 0x00}}, {}, {}},
         {{16 * w, 16 * w, 16 * w, 0x8000 * w}}},
        {"rgb 8, two rows",
         {2, 2, 8, kRgb, false, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, {}, {}},
         {{1 * g, 2 * g, 3 * g, 1},
          {4 * g, 5 * g, 6 * g, 1},
          {7 * g, 8 * g, 9 * g, 1},
          {10 * g, 11 * g, 12 * g, 1}}},
        {"rgb 16",
         {1, 1, 16, kRgb, false, {{0x01, 0x02, 0x80, 0x00, 0xFF, 0xFE}}, {}, {}},
         {{0x0102 * w, 0x8000 * w, 0xFFFE * w, 1}}},
        {"rgba 8",
         {1, 2, 8, kRgba, false, {{9, 8, 7, 6}, {255, 0, 0, 0}}, {}, {}},
         {{9 * g, 8 * g, 7 * g, 6 * g}, {1, 0, 0, 0}}},
        {"rgba 16",
         {1, 1, 16, kRgba, false, {{0, 1, 0, 2, 0, 3, 0x7F, 0xFF}}, {}, {}},
         {{1 * w, 2 * w, 3 * w, 0x7FFF * w}}},
        {"palette",
         {3, 1, 8, kPalette, false, {{2, 0, 1}}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {}},
         {{0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}},
        {"palette with transparency",
         {3, 1, 8, kPalette, false, {{0, 1, 2}}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {0x80, 0x00}},
         {{1, 0, 0, 128 * g}, {0, 1, 0, 0}, {0, 0, 1, 1}}},
        {"palette 2 bits",
         {4,
          1,
          2,
          kPalette,
          false,
          {{0x1B}},
          {0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255},
          {}},
         {{0, 0, 0, 1}, {85 * g, 85 * g, 85 * g, 1}, {170 * g, 170 * g, 170 * g, 1}, {1, 1, 1, 1}}},
        {"rgb with a transparent colour",
         {2, 1, 8, kRgb, false, {{1, 2, 3, 4, 5, 6}}, {}, {4, 5, 6}},
         {{1 * g, 2 * g, 3 * g, 1}, {4 * g, 5 * g, 6 * g, 0}}},
        // Adam7 passes of a 2x2 image: (0,0) in pass 1, (1,0) in pass 6, row 1 in pass 7.
        {"interlaced rgb",
         {2, 2, 8, kRgb, true, {{10, 10, 10, 20, 20, 20}, {30, 30, 30, 40, 40, 40}}, {}, {}},
         {{10 * g, 10 * g, 10 * g, 1},
          {20 * g, 20 * g, 20 * g, 1},
          {30 * g, 30 * g, 30 * g, 1},
          {40 * g, 40 * g, 40 * g, 1}}},
    };
    // Every one of the seven passes holds pixels of an 8x8 image.
    Row everyPass{"interlaced gray and alpha 16, 8x8", {8, 8, 16, kGrayAlpha, true}, {}};
    for (int y = 0; y < 8; ++y) {
        std::vector<int> bytes;
        for (int x = 0; x < 8; ++x) {
            // The largest gray is 1000 * 63 + 7 = 63007, which still fits 16 bits. Alpha is its
            // complement, so no two pixels agree and swapped gray and alpha would show.
            const int v = 1000 * (8 * y + x) + 7, a = 0xFFFF - v;
            // The high byte goes first, the order in which a PNG stores 16-bit samples.
            bytes.insert(bytes.end(), {v >> 8, v & 0xFF, a >> 8, a & 0xFF});
            const float gray = float(v) * w, alpha = float(a) * w;
            everyPass.pixels.push_back({gray, gray, gray, alpha});
        }
        // The size and colour type were set when the row was made; its byte rows are added here,
        // one per image row.
        everyPass.content.rows.push_back(bytes);
    }
    rows.push_back(everyPass);
    TempDir dir;
    for (const Row& row : rows) {
        const std::string path = dir / "layout.png";
        writeBytes(path, encodePng(row.content));
        Image image;
        ZStatus s = zinnor::render::readImage(path, image);
        ASSERT_TRUE(s) << row.what << ": " << text(s);
        ASSERT_EQ(image.width, int(row.content.width)) << row.what;
        ASSERT_EQ(image.height, int(row.content.height)) << row.what;
        // The expected pixels are listed row after row, so the remainder gives x and the quotient
        // y: entry 3 of a 2x2 image is pixel (1, 1).
        for (size_t i = 0; i < row.pixels.size(); ++i)
            expectPixel(image, int(i % row.content.width), int(i / row.content.width),
                        row.pixels[i], 1e-6f, row.what);
    }
}

TEST(ImageFiles, ExrReaderTakesWhatChannelsThereAre) {
    struct Row {
        const char* what;
        // The data window's corner and size. The corner may be negative or away from the origin,
        // and the image read must still begin at pixel (0, 0).
        int xMin, yMin, width, height;
        std::vector<ExrChannel> channels;
        std::vector<Pixel> pixels;  // row after row, the top row first
    };
    // Channels are matched by name. A missing colour reads as 0 and a missing alpha as 1, while Y
    // alone fills red, green and blue. Among the half values, 2^-24 is the smallest above zero and
    // 65504 the largest finite one. These values are exact in their stored type, so the comparison
    // below allows no tolerance.
    const Row rows[] = {
        {"float RGB without alpha, two rows",
         0,
         0,
         2,
         2,
         {{"B", Imf::FLOAT, {0.3f, 0.4f, 0.7f, 0.8f}},
          {"G", Imf::FLOAT, {0.2f, 0.25f, 0.6f, 0.65f}},
          {"R", Imf::FLOAT, {1.5f, -0.25f, 3, 4}}},
         {{1.5f, 0.2f, 0.3f, 1},
          {-0.25f, 0.25f, 0.4f, 1},
          {3, 0.6f, 0.7f, 1},
          {4, 0.65f, 0.8f, 1}}},
        {"half RGBA",
         0,
         0,
         2,
         1,
         {{"A", Imf::HALF, {0.5f, 1}},
          {"B", Imf::HALF, {2, -1.5f}},
          {"G", Imf::HALF, {0.25f, 0}},
          {"R", Imf::HALF, {1, 0.125f}}},
         {{1, 0.25f, 2, 0.5f}, {0.125f, 0, -1.5f, 1}}},
        {"luminance only",
         0,
         0,
         3,
         1,
         {{"Y", Imf::HALF, {0, 0.5f, 8}}},
         {{0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {8, 8, 8, 1}}},
        {"red only", 0, 0, 1, 1, {{"R", Imf::FLOAT, {0.75f}}}, {{0.75f, 0, 0, 1}}},
        {"half values below and at the ends of the normal range",
         0,
         0,
         4,
         1,
         {{"R", Imf::HALF, {0x1p-24f, 0x1p-15f, 65504.0f, -0x1p-20f}}},
         {{0x1p-24f, 0, 0, 1}, {0x1p-15f, 0, 0, 1}, {65504.0f, 0, 0, 1}, {-0x1p-20f, 0, 0, 1}}},
        {"a data window away from the origin",
         -5,
         20,
         1,
         3,
         {{"G", Imf::FLOAT, {1, 2, 3}}, {"R", Imf::FLOAT, {4, 5, 6}}},
         {{4, 1, 0, 1}, {5, 2, 0, 1}, {6, 3, 0, 1}}},
    };
    TempDir dir;
    for (const Row& row : rows) {
        const std::string path = dir / "channels.exr";
        writeExr(path, row.xMin, row.yMin, row.width, row.height, row.channels);
        Image image;
        ZStatus s = zinnor::render::readImage(path, image);
        ASSERT_TRUE(s) << row.what << ": " << text(s);
        // The size must come from the data window: the window from (-5, 20) to (-5, 22) is an
        // image 1 wide and 3 high.
        ASSERT_EQ(image.width, row.width) << row.what;
        ASSERT_EQ(image.height, row.height) << row.what;
        for (size_t i = 0; i < row.pixels.size(); ++i)
            expectPixel(image, int(i % size_t(row.width)), int(i / size_t(row.width)),
                        row.pixels[i], 0, row.what);
    }
    // A file with neither colour nor luminance is refused.
    writeExr(dir / "alpha.exr", 0, 0, 1, 1, {{"A", Imf::FLOAT, {1}}});
    Image image;
    ZStatus s = zinnor::render::readImage(dir / "alpha.exr", image);
    ASSERT_FALSE(s);
    EXPECT_NE(text(s).find("no R, G, B or Y channel"), std::string::npos) << text(s);
}

TEST(ImageFiles, BadFilesGiveErrorsAndLeaveTheImageAlone) {
    // Uncompressed, so the file is long enough for the cuts below to end inside the image data.
    PngContent good{4, 4, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, {}, true};
    // Twelve bytes make four RGB pixels; the rows hold 0, 40, 80 and 120.
    for (int y = 0; y < 4; ++y) good.rows.push_back(std::vector<int>(12, 40 * y));
    // The signature and header chunk end at byte 33 and the closing IEND chunk is the last 12
    // bytes. The cuts at 33 and at size() - 12 below therefore fall exactly between chunks, where
    // no single chunk is damaged.
    const std::string png = encodePng(good);
    std::string badCrc = png;
    // Past the 8-byte signature, the chunk's 8 bytes of length and type, and its 13 bytes of
    // content, offset 29 is the first byte of the CRC.
    badCrc[8 + 8 + 13] ^= 0x55;  // the IHDR chunk's CRC
    const PngChunks chunks = chunksOf(png);
    // The three altered copies below replace the first chunk's content, which is only right if
    // that chunk is the header.
    ASSERT_EQ(chunks.front().first, "IHDR");
    PngChunks zeroWidth = chunks, huge = chunks, claims = chunks;
    zeroWidth.front().second = resizedHeader(chunks.front().second, 0, 4);
    huge.front().second = resizedHeader(chunks.front().second, 200000, 200000);
    // 10000 x 10000 pixels of 3 bytes are 300 MB, a size that could be held but that the few bytes
    // of image data cannot fill. The 200000 x 200000 image above is refused for its size alone.
    claims.front().second = resizedHeader(chunks.front().second, 10000, 10000);
    // A correct chunk whose content is not zlib data.
    const std::string notDeflate =
        pngOf({chunks.front(), {"IDAT", "this is not deflate"}, {"IEND", ""}});

    TempDir dir;
    const std::string exrPath = dir / "good.exr";
    ASSERT_TRUE(zinnor::render::writeImage(noise(16, 16, 3), exrPath));
    const std::string exr = readBytes(exrPath);
    // Keeps the fixed cuts of 8 and 60 bytes inside the file.
    ASSERT_GT(exr.size(), 100u);

    struct Row {
        std::string what;
        std::string bytes;
        // Left empty where the wording comes from a library or may vary; the reason is then not
        // checked, only that the read fails and names the path.
        std::string mentions;  // words the reason must contain
    };
    // The attribute row gives its string length, 16, because the literal holds zero bytes: 5 for
    // the name, 7 for the type and 4 for the size. The size bytes read least significant first as
    // 0x7fffffff, just under 2 GB. The eight bytes before it are the magic number and the version.
    std::vector<Row> rows = {
        {"an empty file", "", "empty"},
        {"text", "this is not an image at all", "not a PNG or OpenEXR image"},
        {"a PNG signature alone", kPngSignature, "truncated"},
        {"a PNG signature and garbage", kPngSignature + std::string(40, 'x'), ""},
        {"a damaged header CRC", badCrc, ""},
        {"a zero width", pngOf(zeroWidth), ""},
        {"image data that is not deflate", notDeflate, ""},
        {"a size too large to hold", pngOf(huge), "too large"},
        // Refused before room is made for the 300 MB claimed.
        {"a size its few bytes of data cannot hold", pngOf(claims), "cannot hold 10000 x 10000"},
        {"an OpenEXR magic number and garbage", exr.substr(0, 4) + std::string(100, '\x7f'), ""},
        // Refused before the library makes room for the 2 GB claimed.
        {"an OpenEXR attribute claiming more bytes than the file has",
         exr.substr(0, 8) + std::string("note\0opaque\0\xff\xff\xff\x7f", 16) + "abc", "truncated"},
    };
    // Valid files cut short at many places, down to the last byte.
    for (size_t cut :
         {size_t(12), size_t(33), size_t(45), png.size() / 2, png.size() - 12, png.size() - 1})
        rows.push_back({"a PNG cut to " + std::to_string(cut) + " bytes", png.substr(0, cut), ""});
    // The first cut leaves only the magic number and version, the next ends early in the file, and
    // the last drops a single byte.
    for (size_t cut : {size_t(8), size_t(60), exr.size() / 2, exr.size() - 10, exr.size() - 1})
        rows.push_back(
            {"an OpenEXR file cut to " + std::to_string(cut) + " bytes", exr.substr(0, cut), ""});

    for (const Row& row : rows) {
        // The extension says nothing about the format, so the reader has to go by the content.
        const std::string path = dir / "bad.img";
        writeBytes(path, row.bytes);
        // A known pixel put in before each read: after the failure both size and colour must be
        // unchanged, so the reader may not touch its output until it has succeeded.
        Image image = solid(1, 1, {0.25f, 0.5f, 0.75f, 1.0f});
        ZStatus s = zinnor::render::readImage(path, image);
        ASSERT_FALSE(s) << row.what << " was read";
        EXPECT_NE(text(s).find(path), std::string::npos) << row.what << ": " << text(s);
        if (!row.mentions.empty()) {
            EXPECT_NE(text(s).find(row.mentions), std::string::npos) << row.what << ": " << text(s);
        }
        ASSERT_EQ(image.width, 1) << row.what;
        expectPixel(image, 0, 0, {0.25f, 0.5f, 0.75f, 1.0f}, 0, row.what);
    }
    // The uncut files themselves read.
    Image image;
    // Shows that the failures above come from the damage and not from the files it was done to.
    writeBytes(dir / "whole.png", png);
    EXPECT_TRUE(zinnor::render::readImage(dir / "whole.png", image));
    EXPECT_TRUE(zinnor::render::readImage(exrPath, image));
}

TEST(ImageFiles, PathsThatAreNotFilesGiveErrors) {
    TempDir dir;
    fs::create_directory(dir / "folder.png");
    const struct {
        std::string path;
        std::string mentions;
    } rows[] = {
        {dir / "missing.png", "No such file"},
        {dir / "no/such/folder/x.exr", "No such file"},
        {dir / "folder.png", "is a folder"},
        {"/dev/null", "not a regular file"},
        {"", ""},
    };
    for (const auto& row : rows) {
        Image image;
        ZStatus s = zinnor::render::readImage(row.path, image);
        ASSERT_FALSE(s) << "'" << row.path << "' was read";
        // The path is quoted in the message even when it is empty, where the text must contain ''.
        EXPECT_NE(text(s).find("'" + row.path + "'"), std::string::npos) << text(s);
        // Searching for an empty string always succeeds, so the row for the empty path checks only
        // the quoted path above.
        EXPECT_NE(text(s).find(row.mentions), std::string::npos) << text(s);
        EXPECT_TRUE(image.empty());
    }
}

// An 8 x 8 deep scanline image of two samples a pixel (R and Z), uncompressed.
void writeDeepExr(const std::string& path) {
    const int w = 8, h = 8;
    Imf::Header header(w, h);
    // The deep type must be in the header before the file is opened, since the output class writes
    // only deep scanline parts.
    header.setType(Imf::DEEPSCANLINE);
    header.compression() = Imf::NO_COMPRESSION;
    header.channels().insert("R", Imf::Channel(Imf::FLOAT));
    header.channels().insert("Z", Imf::Channel(Imf::FLOAT));
    const size_t pixels = size_t(w) * h;
    std::vector<unsigned> counts(pixels, 2);
    std::vector<float> values(pixels * 2, 0.5f);
    std::vector<float*> samples(pixels);
    // Each pixel has a pointer to its own run of samples: pixel i owns values 2i and 2i + 1.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = &values[2 * i];
    Imf::DeepFrameBuffer frame;
    // Deep data needs the sample counts as well as the samples, because the library uses them to
    // know how many values each pixel's pointer leads to.
    frame.insertSampleCountSlice(Imf::Slice(Imf::UINT, reinterpret_cast<char*>(counts.data()),
                                            sizeof(unsigned), sizeof(unsigned) * w));
    // Both channels use the same pointers, so R and Z hold the same values. The strides are given
    // for the pointers, from pixel to pixel and row to row, and then for the samples within a
    // pixel.
    for (const char* c : {"R", "Z"})
        frame.insert(c, Imf::DeepSlice(Imf::FLOAT, reinterpret_cast<char*>(samples.data()),
                                       sizeof(float*), sizeof(float*) * w, sizeof(float)));
    Imf::DeepScanLineOutputFile file(path.c_str(), header);
    file.setFrameBuffer(frame);
    // The counts, pointers and values are read only now, so the three vectors have to live until
    // this call.
    file.writePixels(h);
}

// The library leaked about 5 KiB each time a deep file cut short was read (its
// deep reader does not clean up when it fails). Deep files hold no plain image
// and are refused before the library reads them. (The heap is measured in the
// plain build; under AddressSanitizer the leak check at exit finds any leak.)
TEST(ImageFiles, DeepExrFilesAreRefusedWithoutLeakingWhenCutShort) {
    TempDir dir;
    writeDeepExr(dir / "deep.exr");
    const std::string whole = readBytes(dir / "deep.exr");
    // Ensures that the fixed cuts of 8, 100 and 400 bytes really shorten the file.
    ASSERT_GT(whole.size(), 600u);
    // The full length is among them because a whole deep file is refused too. The cut of 8 bytes
    // expects the same message, so the refusal has to rest on the first eight bytes alone.
    const size_t cuts[] = {8, 100, 400, whole.size() / 2, whole.size()};
    auto readAll = [&] {
        for (size_t cut : cuts) {
            writeBytes(dir / "cut.exr", whole.substr(0, cut));
            Image image;
            ZStatus s = zinnor::render::readImage(dir / "cut.exr", image);
            // The assertion leaves the lambda, not the test, so the measuring below still runs
            // after a failure.
            ASSERT_FALSE(s);
            EXPECT_EQ(text(s), "cannot read image '" + (dir / "cut.exr") +
                                   "': deep OpenEXR images are not supported")
                << cut << " bytes";
            EXPECT_TRUE(image.empty());
        }
    };
    readAll();  // the library's one-time set-up
    // The bytes malloc counts as in use. Reading it after the first round keeps set-up memory that
    // the library holds on to out of the comparison.
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 40; ++i) readAll();
    const size_t after = mallinfo2().uordblks;
    // The 16 KiB allow for ordinary movement of the heap. A leak of 5 KiB in each of the 160 reads
    // of shortened files would add about 800 KiB, far above it.
    EXPECT_LT(after, before + size_t(16) * 1024) << "bytes still allocated after 200 refused reads";
}

TEST(ImageFiles, RefusedWritesNameThePathAndCreateNothing) {
    TempDir dir;
    fs::create_directory(dir / "folder.png");
    const Image good = solid(2, 2, {1, 0, 0, 1});
    // A 2x2 image needs 16 floats; this one has 15, so its size and its data disagree.
    Image sizeMismatch = good;
    sizeMismatch.rgba.pop_back();
    struct Row {
        std::string what;
        std::string path;
        Image image;
        std::string mentions;
    };
    // The extension is looked for in the last part of the path only, so the dot in
    // folder.png/picture does not count. The last row is a valid image whose target name is a
    // folder, so it fails where the finished file would take its place.
    const Row rows[] = {
        {"an unknown extension", dir / "picture.jpg", good, "'.jpg'"},
        {"no extension", dir / "picture", good, "extension"},
        {"a dot in the folder name only", dir / "folder.png/picture", good, "extension"},
        {"an empty image", dir / "empty.png", Image{}, "empty"},
        {"a zero-height image", dir / "flat.exr", solid(4, 0, {}), "empty"},
        {"pixels that do not match the size", dir / "short.png", sizeMismatch, "does not match"},
        {"a folder that does not exist", dir / "missing/picture.png", good, "No such file"},
        {"a folder in the way", dir / "folder.png", good, "cannot replace"},
    };
    for (const Row& row : rows) {
        ZStatus s = zinnor::render::writeImage(row.image, row.path);
        ASSERT_FALSE(s) << row.what << " was written";
        EXPECT_NE(text(s).find("'" + row.path + "'"), std::string::npos)
            << row.what << ": " << text(s);
        EXPECT_NE(text(s).find(row.mentions), std::string::npos) << row.what << ": " << text(s);
        // The folder made above is the one entry allowed, so a temporary file left by a refused
        // write would show here.
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"folder.png"})
            << row.what << " left files behind";
        // The row that aims at a file inside this folder must not leave anything there either.
        EXPECT_TRUE(fs::is_empty(dir / "folder.png")) << row.what;
    }
}

TEST(ImageFiles, NewFilesGetTheUsualPermissionsAndReplacedFilesKeepTheirs) {
    TempDir dir;
    // umask can be read only by setting it, so a throwaway value goes in and the returned one is
    // put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    for (const char* name : {"p.png", "e.exr"}) {
        const std::string path = dir / name;
        ASSERT_TRUE(zinnor::render::writeImage(solid(2, 2, {0, 1, 0, 1}), path));
        struct stat info;
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mode a plainly created file gets: with a mask of 022 it is 0644. A temporary file
        // kept at owner-only permissions would fail here.
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << name;
        ::chmod(path.c_str(), 0640);
        // Writing over the file must keep the 0640 set just before, although the content is
        // replaced.
        ASSERT_TRUE(zinnor::render::writeImage(solid(2, 2, {0, 0, 1, 1}), path));
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u) << name;
    }
}

TEST(ImageFiles, AFailedWriteLeavesTheExistingFileUntouched) {
    // Three ways for a write to fail: while bytes go out, while the file is being finished, and
    // because nothing can be created in the folder.
    enum class Failure { DiskFull, Injected, ReadOnlyFolder };
    const struct {
        const char* what;
        Failure failure;
        const char* mentions;
    } failures[] = {
        {"the disk filling up", Failure::DiskFull, "File too large"},
        {"a failure while finishing the file", Failure::Injected, "writeImage"},
        {"a read-only folder", Failure::ReadOnlyFolder, "Permission denied"},
    };
    for (const auto& f : failures) {
        for (const char* name : {"kept.png", "kept.exr"}) {
            const std::string why = std::string(f.what) + ", " + name;
            if (f.failure == Failure::ReadOnlyFolder && isRoot()) {
                // Permissions do not stop root; the other failures cover the same path.
                continue;
            }
            // A new folder for each case, so the check of its entries below can expect exactly one
            // name.
            TempDir dir;
            const std::string path = dir / name;
            ASSERT_TRUE(zinnor::render::writeImage(solid(8, 8, {0.2f, 0.4f, 0.6f, 1}), path))
                << why;
            // The file's exact bytes are compared afterwards, which would show even a rewrite with
            // equal pixels.
            const std::string before = readBytes(path);
            ASSERT_FALSE(before.empty());
            const Image replacement =
                noise(256, 256, 11);  // incompressible, far larger than the limit
            ZStatus s;
            switch (f.failure) {
                case Failure::DiskFull:
                    // A file size limit plays the part of a full disk, which is why the message
                    // expected in the table is "File too large". The original would fit within the
                    // limit; the 256x256 noise does not.
                    withFileSizeLimit(before.size() + 1000,
                                      [&] { s = zinnor::render::writeImage(replacement, path); });
                    break;
                case Failure::Injected:
                    zinnor::faults().arm("writeImage");
                    s = zinnor::render::writeImage(replacement, path);
                    // Cleared straight after the write, so that an armed fault cannot reach the
                    // later reads or another test.
                    zinnor::faults().clear();
                    break;
                case Failure::ReadOnlyFolder:
                    // Reading and entering the folder stay allowed, so the existing file can be
                    // read, but no new file can be made beside it. Write permission comes back
                    // right after the attempt, because the folder has to be removable when the
                    // test ends.
                    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
                    s = zinnor::render::writeImage(replacement, path);
                    fs::permissions(dir.path(), fs::perms::owner_all);
                    break;
            }
            // Checked after the switch, so the limit, the fault and the permissions are already
            // undone if this assertion ends the test.
            ASSERT_FALSE(s) << why << ": the write succeeded";
            EXPECT_NE(text(s).find("'" + path + "'"), std::string::npos) << why << ": " << text(s);
            EXPECT_NE(text(s).find(f.mentions), std::string::npos) << why << ": " << text(s);
            EXPECT_EQ(readBytes(path), before) << why << ": the existing file changed";
            EXPECT_EQ(dir.entries(), std::vector<std::string>{name})
                << why << ": a temporary file was left";
            // The bytes are equal already; this shows that they still form a readable image.
            Image back;
            EXPECT_TRUE(zinnor::render::readImage(path, back)) << why;
        }
    }
}

TEST(ImageFiles, ASuccessfulWriteReplacesTheFile) {
    TempDir dir;
    for (const char* name : {"r.png", "r.exr"}) {
        const std::string path = dir / name;
        ASSERT_TRUE(zinnor::render::writeImage(solid(3, 3, {1, 0, 0, 1}), path));
        // The second image differs in width, height and colour, so a leftover of the first would
        // show in one of them.
        ASSERT_TRUE(zinnor::render::writeImage(solid(5, 2, {0, 0, 1, 1}), path));
        Image back;
        ASSERT_TRUE(zinnor::render::readImage(path, back));
        EXPECT_EQ(back.width, 5);
        EXPECT_EQ(back.height, 2);
        // No tolerance is needed: 0 and 1 survive both formats exactly.
        expectPixel(back, 4, 1, {0, 0, 1, 1}, 0, name);
    }
    // Only the two targets remain, so the temporary files are gone after success too.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"r.exr", "r.png"}));
}

// --- the font --------------------------------------------------------------------

// Glyphs as the font should draw them, written out here on their own so that a
// glyph drawn flipped, shifted or from the wrong table entry shows.
const char* const kF = "#####|#....|#....|####.|#....|#....|#....|.....";
// Ink in the eighth row only, below the letters, so a font that drops its last row is noticed.
const char* const kUnderscore = ".....|.....|.....|.....|.....|.....|.....|#####";
// Drawn in place of characters the font has no glyph for.
const char* const kBox = "#####|#...#|#...#|#...#|#...#|#...#|#####|.....";

// A row takes six characters, five cells and a separator: column 2 of row 3 is character 3 * 6 + 2
// = 20.
bool artBit(const char* art, int col, int row) {
    return art[row * 6 + col] == '#';
}

/// Checks the whole image: pixels covered by a set glyph bit of the characters
/// `arts` drawn from (x, y) at `scale` are `rgb` with alpha 1, every other pixel
/// is untouched (0).
void expectDrawn(const Image& image, int x, int y, int scale, const std::vector<const char*>& arts,
                 const float rgb[3], const std::string& why) {
    // Counts the differing pixels so that only the first five are reported; a shifted glyph would
    // otherwise fill the log.
    int wrong = 0;
    for (int py = 0; py < image.height; ++py)
        for (int px = 0; px < image.width; ++px) {
            bool set = false;
            // 64-bit because the text position may be close to INT_MIN or INT_MAX, where the
            // subtraction would overflow an int.
            const int64_t dx = int64_t(px) - x, dy = int64_t(py) - y;
            // A character advances six columns, five of glyph and one of gap, and is eight rows
            // high, each times the scale.
            const int64_t glyphWidth = 6 * int64_t(scale), glyphHeight = 8 * int64_t(scale);
            // Pixels left of the text are ruled out before the divisions, which round towards zero
            // and would put column -1 into the first character.
            if (dx >= 0 && dy >= 0 && dy < glyphHeight) {
                const int64_t ch = dx / glyphWidth, col = (dx % glyphWidth) / scale;
                // Column 5 is the gap between characters and is never set. Characters past the end
                // of the list are clear as well, which is how the rows with no art expect an
                // untouched image.
                if (ch < int64_t(arts.size()) && col < 5)
                    set = artBit(arts[size_t(ch)], int(col), int(dy / scale));
            }
            const Pixel want = set ? Pixel{rgb[0], rgb[1], rgb[2], 1} : Pixel{0, 0, 0, 0};
            if (at(image, px, py) != want && ++wrong <= 5)
                ADD_FAILURE() << why << ": pixel (" << px << ", " << py << ") should be "
                              << (set ? "set" : "clear");
        }
}

TEST(Font, GlyphsLandWhereTheyAreDrawn) {
    const float rgb[3] = {0.25f, 0.5f, 1.0f};
    // The literal for the accented letter is split before F because F is a hex digit and would be
    // taken into the escape. F drawn at (-2, -3) shows its columns 2 to 4 and rows 3 to 7 in the
    // image's corner. The far positions test that clipping does not overflow.
    const struct {
        const char* what;
        int x, y, scale;
        std::string text;
        std::vector<const char*> arts;
    } rows[] = {
        {"F at the corner", 0, 0, 1, "F", {kF}},
        {"F inside", 3, 2, 1, "F", {kF}},
        {"F scaled 3", 2, 1, 3, "F", {kF}},
        {"two characters one advance apart", 1, 1, 1, "F_", {kF, kUnderscore}},
        {"two characters scaled 2", 0, 3, 2, "_F", {kUnderscore, kF}},
        {"a space draws nothing",
         1,
         1,
         1,
         " F",
         {".....|.....|.....|.....|.....|.....|.....|.....", kF}},
        {"a control character is a box", 2, 2, 1, "\t", {kBox}},
        {"a character beyond ASCII is one box",
         2,
         2,
         1,
         "\xC3\xA9"
         "F",
         {kBox, kF}},
        {"a stray byte is a box", 0, 0, 1, "\xFF", {kBox}},
        {"clipped at the left and top", -2, -3, 1, "F", {kF}},
        {"clipped at the right and bottom", 20, 14, 2, "FF", {kF, kF}},
        {"scaled and clipped on all sides", -4, -4, 6, "F", {kF}},
        {"whole characters left of the image", -12, 0, 1, "FFF", {kF, kF, kF}},
        {"far outside", 1000, 1000, 4, "FFFF", {}},
        {"far to the left", INT_MIN + 10, 0, 1, "FFFF", {}},
        {"far above", 0, INT_MIN + 10, 2, "FFFF", {}},
        {"at the largest position", INT_MAX, INT_MAX, 1, "F", {}},
    };
    for (const auto& row : rows) {
        Image image;
        image.resize(24, 18);
        const int width = zinnor::render::drawText(image, row.x, row.y, row.text, rgb, row.scale);
        // The width returned is that of the whole text, even if some or all of it falls outside
        // the image.
        EXPECT_EQ(width, zinnor::render::textWidth(row.text, row.scale)) << row.what;
        expectDrawn(image, row.x, row.y, row.scale, row.arts, rgb, row.what);
    }
}

TEST(Font, TextWidthCountsCharactersNotBytes) {
    // A text of n characters is 6n - 1 columns wide, as the last has no gap: "Hello" is 29, times
    // 3 is 87. A multi-byte UTF-8 character counts once, and so does a sequence cut short, while
    // two stray bytes count as two. Empty text and scales below 1 give 0.
    const struct {
        std::string text;
        int scale;
        int width;
    } rows[] = {
        {"", 1, 0},
        {"A", 1, 5},
        {"AB", 1, 11},
        {"AB", 2, 22},
        {"Hello", 3, 87},
        {"\xC3\xA9", 1, 5},
        {"\xE2\x82\xAC", 1, 5},
        {"\xF0\x9F\x98\x80x", 1, 11},
        {"\xC3", 1, 5},
        {"\xFF\xFE", 1, 11},
        {"A", 0, 0},
        {"A", -2, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(zinnor::render::textWidth(row.text, row.scale), row.width)
            << "'" << row.text << "' x" << row.scale;
    EXPECT_EQ(zinnor::render::textHeight(1), 8);
    EXPECT_EQ(zinnor::render::textHeight(3), 24);
}

TEST(Font, EveryPrintableCharacterHasItsOwnGlyph) {
    std::vector<std::vector<uint8_t>> seen;
    // Code 0 has no glyph of its own, so its rows are those of the fallback box that the others
    // are compared with.
    const uint8_t* box = zinnor::render::glyphRows(0);
    // Starts at 33 because a space is rightly blank and would fail the first check.
    for (uint32_t c = 33; c <= 126; ++c) {
        const uint8_t* rows = zinnor::render::glyphRows(c);
        std::vector<uint8_t> glyph(rows, rows + zinnor::render::kGlyphHeight);
        EXPECT_TRUE(std::any_of(glyph.begin(), glyph.end(), [](uint8_t r) { return r != 0; }))
            << char(c) << " is blank";
        // A row uses the five lowest bits, one per column, so a value of 32 or more would reach
        // into the gap.
        EXPECT_TRUE(std::all_of(glyph.begin(), glyph.end(), [](uint8_t r) { return r < 32; }))
            << char(c) << " too wide";
        EXPECT_FALSE(std::equal(glyph.begin(), glyph.end(), box)) << char(c) << " is the box";
        // Compares with the glyphs seen so far, so a table entry copied to two characters is
        // caught at the second.
        EXPECT_EQ(std::find(seen.begin(), seen.end(), glyph), seen.end())
            << char(c) << " repeats an earlier glyph";
        seen.push_back(glyph);
    }
    // Codes on both sides of the printable range, and one far above it, must not index outside the
    // table but give the box.
    for (uint32_t c : {0u, 31u, 127u, 200u, 0x20ACu})
        EXPECT_TRUE(std::equal(box, box + 8, zinnor::render::glyphRows(c))) << c;
}

TEST(Font, LongTextIsShortenedWithDots) {
    // Six characters take 35 columns and seven take 41, so widths of 35 and 40 both give "abc..."
    // and 41 gives "abcd...". Three dots need 17 columns, so at 16 only two are left, and at 4 not
    // even one fits. Text that fits exactly, "exact" in 29, is not touched. In the accented row a
    // character is kept or dropped whole, never split between its bytes.
    const struct {
        std::string text;
        int maxWidth, scale;
        std::string fitted;
    } rows[] = {
        {"short", 100, 1, "short"},
        {"exact", 29, 1, "exact"},
        {"abcdefghij", 35, 1, "abc..."},
        {"abcdefghij", 40, 1, "abc..."},
        {"abcdefghij", 41, 1, "abcd..."},
        {"abcdefghij", 70, 2, "abc..."},
        {"abcdefghij", 82, 2, "abcd..."},
        {"abcdefghij", 16, 1, ".."},
        {"abcdefghij", 4, 1, ""},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 23, 1, "\xC3\xA9..."},
        {"", 0, 1, ""},
    };
    for (const auto& row : rows) {
        const std::string got = zinnor::render::fitText(row.text, row.maxWidth, row.scale);
        EXPECT_EQ(got, row.fitted) << "'" << row.text << "' in " << row.maxWidth;
        // Whatever the text becomes, it must not be wider than asked; a negative limit is treated
        // as 0.
        EXPECT_LE(zinnor::render::textWidth(got, row.scale), std::max(row.maxWidth, 0)) << row.text;
    }
}

// --- scaling and contact sheets ---------------------------------------------------

TEST(ContactSheet, TilesFitTheLongerSideKeepingTheAspect) {
    // The longer side becomes the tile's size, also when that enlarges the image, and the other is
    // rounded: 3x2 in 16 gives 10.67 and so 11. The 1000x1 image would come to 0.064 rows and is
    // kept at 1, since no side may vanish.
    const struct {
        int w, h, tile, fw, fh;
    } rows[] = {
        {200, 100, 64, 64, 32}, {100, 200, 64, 32, 64}, {64, 64, 64, 64, 64}, {10, 10, 64, 64, 64},
        {1000, 1, 64, 64, 1},   {3, 2, 16, 16, 11},     {2, 3, 16, 11, 16},   {1, 1, 16, 16, 16},
    };
    for (const auto& row : rows) {
        int fw = 0, fh = 0;
        zinnor::render::fitInTile(row.w, row.h, row.tile, fw, fh);
        EXPECT_EQ(fw, row.fw) << row.w << "x" << row.h << " in " << row.tile;
        EXPECT_EQ(fh, row.fh) << row.w << "x" << row.h << " in " << row.tile;
    }
}

TEST(ContactSheet, ShrinkingAveragesAreasAndEnlargingRepeatsPixels) {
    // Puts the same value into all four channels, so the checks below also show that alpha is
    // scaled like the colours.
    auto row = [](std::vector<float> values) {
        Image image;
        image.resize(int(values.size()), 1);
        for (size_t i = 0; i < values.size(); ++i)
            std::fill_n(image.pixel(int(i), 0), 4, values[i]);
        return image;
    };
    // Shrinking weighs source pixels by the area covered. Three to two gives each result 1.5
    // source pixels: (0 + 0.5 * 3) / 1.5 = 1 and (0.5 * 3 + 6) / 1.5 = 5. Enlarging takes the
    // pixel under each centre: for three to five the centres are at 0.3, 0.9, 1.5, 2.1 and 2.7, so
    // pixels 0, 0, 1, 2 and 2.
    const struct {
        const char* what;
        std::vector<float> source;
        std::vector<float> scaled;
    } rows[] = {
        {"halving", {0, 2, 4, 8}, {1, 6}},
        {"three to two", {0, 3, 6}, {1, 5}},
        {"to one", {1, 2, 3, 6}, {3}},
        {"doubling", {1, 2}, {1, 1, 2, 2}},
        {"three to five", {1, 2, 3}, {1, 1, 2, 3, 3}},
        {"same size", {5, 6, 7}, {5, 6, 7}},
    };
    for (const auto& r : rows) {
        // Along x, and the same values along y by transposing the row into a column.
        const Image across = zinnor::render::scaleImage(row(r.source), int(r.scaled.size()), 1);
        Image column;
        column.resize(1, int(r.source.size()));
        for (size_t i = 0; i < r.source.size(); ++i)
            std::fill_n(column.pixel(0, int(i)), 4, r.source[i]);
        const Image down = zinnor::render::scaleImage(column, 1, int(r.scaled.size()));
        // The sizes are asserted first, because the loop below reads that many pixels without a
        // check of its own.
        ASSERT_EQ(across.width, int(r.scaled.size())) << r.what;
        ASSERT_EQ(down.height, int(r.scaled.size())) << r.what;
        for (size_t i = 0; i < r.scaled.size(); ++i)
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(across.pixel(int(i), 0)[c], r.scaled[i], 1e-5)
                    << r.what << " across, pixel " << i;
                EXPECT_NEAR(down.pixel(0, int(i))[c], r.scaled[i], 1e-5)
                    << r.what << " down, pixel " << i;
            }
    }
    // An area average keeps an image's mean whatever the ratio.
    const Image source = noise(37, 23, 5);
    // Neither side divides evenly, so source pixels are shared between results and a wrong weight
    // would shift the mean.
    const Image small = zinnor::render::scaleImage(source, 10, 6);
    double before = 0, after = 0;
    // Steps by four floats and so adds up one channel, red, which is enough because the channels
    // are scaled alike.
    for (size_t i = 0; i < source.rgba.size(); i += 4) before += source.rgba[i];
    for (size_t i = 0; i < small.rgba.size(); i += 4) after += small.rgba[i];
    EXPECT_NEAR(after / 60.0, before / (37.0 * 23.0), 1e-5);
}

TEST(ContactSheet, LayoutSizes) {
    // Traced for five images in two columns of 64: the padding is 4, the width 2 * 64 + 3 * 4 =
    // 140, and the height 4 + 3 * 78 = 238 for three rows. A title adds its own height, twice the
    // label's, and one more padding. Two images in four columns use only two, so the sheet has no
    // empty columns.
    const struct {
        int count, columns, tile;
        bool title;
        int usedColumns, rows, width, height;
    } rows[] = {
        // padding max(4, tile/32); each row is tile + padding/2 + label height (8 per label scale)
        // + padding.
        {4, 4, 256, false, 4, 1, 4 * 256 + 5 * 8, 8 + (256 + 4 + 8 + 8)},
        {5, 2, 64, false, 2, 3, 2 * 64 + 3 * 4, 4 + 3 * (64 + 2 + 8 + 4)},
        {5, 2, 64, true, 2, 3, 2 * 64 + 3 * 4, 4 + (16 + 4) + 3 * (64 + 2 + 8 + 4)},
        {2, 4, 32, false, 2, 1, 2 * 32 + 3 * 4, 4 + (32 + 2 + 8 + 4)},
        {1, 1, 16, true, 1, 1, 16 + 2 * 4, 4 + (16 + 4) + (16 + 2 + 8 + 4)},
        {3, 1, 512, true, 1, 3, 512 + 2 * 16, 16 + (32 + 16) + 3 * (512 + 8 + 16 + 16)},
    };
    for (const auto& row : rows) {
        zinnor::render::ContactSheetLayout layout;
        ZStatus s =
            zinnor::render::contactSheetLayout(row.count, row.columns, row.tile, row.title, layout);
        ASSERT_TRUE(s) << text(s);
        EXPECT_EQ(layout.columns, row.usedColumns);
        EXPECT_EQ(layout.rows, row.rows);
        EXPECT_EQ(layout.width, row.width)
            << row.count << " in " << row.columns << " of " << row.tile;
        EXPECT_EQ(layout.height, row.height)
            << row.count << " in " << row.columns << " of " << row.tile;
        // The last tile and its label lie inside the sheet, a padding from its edges.
        const int last = row.count - 1;
        // An inequality, because the last row may be only partly filled: the fifth image of two
        // columns sits in the first one, away from the right edge. Its label is always in the
        // bottom row, so the height below must match exactly.
        EXPECT_LE(layout.tileX(last) + row.tile + layout.padding, layout.width);
        EXPECT_EQ(layout.labelY(last) + layout.labelHeight + layout.padding, layout.height);
    }
}

// Contact sheets are made from files, so the tests write their source images to a temporary folder
// first.
class Sheets : public ::testing::Test {
  protected:
    std::string image(const std::string& name, const Image& content) {
        std::string path = dir / name;
        // A failed write is reported but does not stop the test; the path is returned regardless.
        EXPECT_TRUE(zinnor::render::writeImage(content, path)) << path;
        return path;
    }
    TempDir dir;
};

TEST_F(Sheets, ImagesGoInReadingOrderCentredInTheirTiles) {
    // Each image has its own colour, so two tiles in swapped places are told apart.
    const Pixel colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}};
    std::vector<std::string> paths, labels;
    for (int i = 0; i < 5; ++i) {
        // Wide images: letterboxed above and below.
        paths.push_back(image("i" + std::to_string(i) + ".png", solid(40, 20, colors[i])));
        labels.push_back(
            std::string(size_t(i + 1), 'H'));  // H has ink in its first and last columns
    }
    Image sheet;
    ZStatus s = zinnor::render::makeContactSheet(paths, labels, 2, 64, "", sheet);
    ASSERT_TRUE(s) << text(s);
    // The layout is asked for again with the same numbers, which gives the places to look at
    // without repeating the renderer's arithmetic throughout.
    zinnor::render::ContactSheetLayout layout;
    ASSERT_TRUE(zinnor::render::contactSheetLayout(5, 2, 64, false, layout));
    ASSERT_EQ(sheet.width, layout.width);
    ASSERT_EQ(sheet.height, layout.height);
    const float bg = zinnor::render::kSheetBackground, tileBg = zinnor::render::kTileBackground;
    for (int i = 0; i < 5; ++i) {
        const int tx = layout.tileX(i), ty = layout.tileY(i);
        // Columns are 64 + 4 = 68 apart and rows 64 + 2 + 8 + 4 = 78 apart, so image 3 has its
        // tile at (72, 82).
        EXPECT_EQ(tx, 4 + (i % 2) * 68);
        EXPECT_EQ(ty, 4 + (i / 2) * 78);
        const std::string why = "tile " + std::to_string(i);
        // The 64x32 image fills rows 16-47 of the tile.
        for (int x : {0, 31, 63})
            for (int y : {16, 32, 47}) expectPixel(sheet, tx + x, ty + y, colors[i], 0, why);
        // The rows just outside the image and those at the tile's edges must show the tile's own
        // background, not the sheet's.
        for (int y : {0, 15, 48, 63})
            expectPixel(sheet, tx + 32, ty + y, {tileBg, tileBg, tileBg, 1}, 0, why + " letterbox");
        // One pixel to the left of the tile is padding, which has the sheet's background.
        expectPixel(sheet, tx - 1, ty + 32, {bg, bg, bg, 1}, 0, why + " padding");
        // The label is centred under the tile, in the label colour.
        int minX = INT_MAX, maxX = -1;
        // Finds the leftmost and rightmost label pixel by the exact value of the label colour. If
        // nothing is drawn, minX stays INT_MAX and the comparisons below fail.
        for (int y = layout.labelY(i); y < layout.labelY(i) + 8; ++y)
            for (int x = tx; x < tx + 64; ++x)
                if (sheet.pixel(x, y)[0] == zinnor::render::kLabelColor) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        const int width = zinnor::render::textWidth(labels[size_t(i)]);
        // Half the spare columns go to the left, rounded down: one H is 5 wide, so it starts at
        // (64 - 5) / 2 = 29 and ends at 33.
        EXPECT_EQ(minX, tx + (64 - width) / 2) << why;
        EXPECT_EQ(maxX, tx + (64 - width) / 2 + width - 1) << why;
    }
    // The sixth place of the grid is empty background.
    expectPixel(sheet, layout.tileX(5) + 32, layout.tileY(5) + 32, {bg, bg, bg, 1}, 0,
                "empty place");
}

TEST_F(Sheets, TitleAndLongLabelsStayInsideTheirSpace) {
    const std::string path = image("a.png", solid(10, 30, {1, 1, 1, 1}));
    // One hundred characters would take 599 columns, far more than the tile's 32.
    const std::string longLabel(100, 'W');
    Image sheet;
    ZStatus s = zinnor::render::makeContactSheet({path, path}, {longLabel, "x"}, 2, 32,
                                                 std::string(80, 'T'), sheet);
    ASSERT_TRUE(s) << text(s);
    zinnor::render::ContactSheetLayout layout;
    ASSERT_TRUE(zinnor::render::contactSheetLayout(2, 2, 32, true, layout));
    ASSERT_EQ(sheet.width, layout.width);
    ASSERT_EQ(sheet.height, layout.height);
    // Returns the first and last column within the rectangle that hold the colour; the right and
    // bottom bounds are not included. Without a match the pair is INT_MAX and -1.
    auto inked = [&](int x0, int y0, int x1, int y1, float color) {
        int minX = INT_MAX, maxX = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (sheet.pixel(x, y)[0] == color) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        return std::make_pair(minX, maxX);
    };
    // The title, at twice the label size, keeps a padding from both sides of the sheet.
    const auto title = inked(0, 0, sheet.width, layout.tileY(0), zinnor::render::kTitleColor);
    EXPECT_GE(title.first, layout.padding);
    EXPECT_LE(title.second, sheet.width - layout.padding - 1);
    // Keeps a missing title from passing: the two bounds above hold for the pair returned without
    // a match, but the difference is then hugely negative. It also asks for a title cut to roughly
    // the sheet's width, not to a few letters.
    EXPECT_GT(title.second - title.first, sheet.width / 2);
    // The long label is cut to the tile's width and ends in dots.
    const auto label = inked(0, layout.labelY(0), layout.tileX(1) - 1, layout.labelY(0) + 8,
                             zinnor::render::kLabelColor);
    EXPECT_GE(label.first, layout.tileX(0));
    // The last column of a 32 wide tile is its column 31, so a label cut too late shows here.
    EXPECT_LE(label.second, layout.tileX(0) + 31);
    // Two letters and three dots take 29 columns; a sixth character would make it 35.
    EXPECT_EQ(zinnor::render::fitText(longLabel, 32), "WW...");
    // The tall image is pillarboxed: 11 columns wide in the middle of its tile.
    const int tx = layout.tileX(0), ty = layout.tileY(0);
    // A 10x30 image in a tile of 32 becomes 10.67, so 11 columns wide, and starts at (32 - 11) / 2
    // = 10. Columns 10 and 20 are its edges, and 9 and 21 the first ones outside.
    expectPixel(sheet, tx + 10, ty + 5, {1, 1, 1, 1}, 0, "image");
    expectPixel(sheet, tx + 20, ty + 5, {1, 1, 1, 1}, 0, "image");
    expectPixel(sheet, tx + 9, ty + 5, {0.1f, 0.1f, 0.1f, 1}, 0, "pillarbox");
    expectPixel(sheet, tx + 21, ty + 5, {0.1f, 0.1f, 0.1f, 1}, 0, "pillarbox");
}

TEST_F(Sheets, ScalingAndTransparencyInTiles) {
    Image fine;  // one-pixel checks: a box filter turns them to even grey, picking pixels would not
    fine.resize(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) std::fill_n(fine.pixel(x, y), 4, float((x + y) % 2));
    Image coarse;  // 8 pixels enlarged to 64: crisp 8x8 blocks
    coarse.resize(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::fill_n(coarse.pixel(x, y), 3, float((x + y) % 2));
            // Opaque throughout, so that the tile's background does not mix into the dark pixels
            // of the blocks.
            coarse.pixel(x, y)[3] = 1;
        }
    // OpenEXR holds colours already multiplied by alpha, so this is the same half-transparent red
    // that the PNG beside it stores as a full red with alpha 0.5.
    Image premultiplied = solid(4, 4, {0.5f, 0, 0, 0.5f});
    const std::vector<std::string> paths = {image("fine.png", fine), image("coarse.png", coarse),
                                            image("clear.png", solid(4, 4, {1, 0, 0, 0})),
                                            image("half.png", solid(4, 4, {1, 0, 0, 0.5f})),
                                            image("half.exr", premultiplied)};
    Image sheet;
    ZStatus s =
        zinnor::render::makeContactSheet(paths, {"a", "b", "c", "d", "e"}, 5, 64, "", sheet);
    ASSERT_TRUE(s) << text(s);
    zinnor::render::ContactSheetLayout layout;
    ASSERT_TRUE(zinnor::render::contactSheetLayout(5, 5, 64, false, layout));
    const float t = zinnor::render::kTileBackground;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The checks average to 0.5 (straight alpha 0 or 1 over the tile grey).
            const float* p = sheet.pixel(layout.tileX(0) + x, layout.tileY(0) + y);
            // Half of each area is opaque white and half lets the tile through. Averaging colour
            // and alpha before laying them over the tile gives 0.5 + 0.5t.
            ASSERT_NEAR(p[0], 0.5f * 1.0f + 0.5f * t, 1e-5) << x << ", " << y;
            const float* q = sheet.pixel(layout.tileX(1) + x, layout.tileY(1) + y);
            // Each source pixel covers an 8x8 block, and the comparison is exact: any blending at
            // the edges of the blocks would fail.
            ASSERT_EQ(q[0], float(((x / 8) + (y / 8)) % 2)) << x << ", " << y;
        }
    const int cx = 32, cy = 32;
    // The source is red with alpha 0, so red must not show at all.
    expectPixel(sheet, layout.tileX(2) + cx, layout.tileY(2) + cy, {t, t, t, 1}, 1e-6f,
                "alpha 0 shows the tile");
    // The PNG holds alpha 0.5 as 128/255 = 0.50196, which is off by almost 0.002; that is what the
    // wider tolerance allows for.
    expectPixel(sheet, layout.tileX(3) + cx, layout.tileY(3) + cy,
                {0.5f + 0.5f * t, 0.5f * t, 0.5f * t, 1}, 2e-3f, "straight alpha over the tile");
    // The colour is added as it stands. Multiplying it by alpha again would give 0.25 + 0.5t. The
    // value 0.5 is exact in the file, so the tolerance is small.
    expectPixel(sheet, layout.tileX(4) + cx, layout.tileY(4) + cy,
                {0.5f + 0.5f * t, 0.5f * t, 0.5f * t, 1}, 1e-6f,
                "premultiplied alpha over the tile");
}

TEST_F(Sheets, BadArgumentsFailAndLeaveTheSheetAlone) {
    const std::string good = image("good.png", solid(4, 4, {1, 1, 1, 1}));
    writeBytes(dir / "garbage.png", "not an image");
    struct Row {
        const char* what;
        std::vector<std::string> paths, labels;
        int columns, tile;
        std::string mentions;
    };
    // The limits are tested just outside the allowed range, 15 and 4097. The last row repeats one
    // readable image 50000 times: in four columns that makes 12500 rows of 4096-pixel tiles, so it
    // can be refused only for the sheet's size.
    const Row rows[] = {
        {"no images", {}, {}, 4, 256, "no images"},
        {"fewer labels than images", {good, good}, {"a"}, 4, 256, "2 images but 1 labels"},
        {"no columns", {good}, {"a"}, 0, 256, "at least 1"},
        {"negative columns", {good}, {"a"}, -3, 256, "at least 1"},
        {"a tile too small", {good}, {"a"}, 4, 15, "16 to 4096"},
        {"a tile too large", {good}, {"a"}, 4, 4097, "16 to 4096"},
        {"a missing image", {good, dir / "missing.png"}, {"a", "b"}, 4, 64, dir / "missing.png"},
        {"a file that is not an image",
         {good, dir / "garbage.png"},
         {"a", "b"},
         4,
         64,
         dir / "garbage.png"},
        {"a sheet too large to make", std::vector<std::string>(50000, good),
         std::vector<std::string>(50000, "a"), 4, 4096, "allowed"},
    };
    for (const Row& row : rows) {
        // A sheet with known content, which must come through each failure with its size and pixel
        // unchanged, even when an earlier image had already been read.
        Image sheet = solid(1, 1, {0.3f, 0.3f, 0.3f, 1});
        ZStatus s = zinnor::render::makeContactSheet(row.paths, row.labels, row.columns, row.tile,
                                                     "", sheet);
        ASSERT_FALSE(s) << row.what;
        EXPECT_NE(text(s).find(row.mentions), std::string::npos) << row.what << ": " << text(s);
        EXPECT_EQ(sheet.width, 1) << row.what;
        expectPixel(sheet, 0, 0, {0.3f, 0.3f, 0.3f, 1}, 0, row.what);
    }
}

// --- the commands ------------------------------------------------------------------

class ImageCommands : public ztest::HostTest {
  protected:
    std::string image(const std::string& name, const Image& content) {
        std::string path = dir / name;
        EXPECT_TRUE(zinnor::render::writeImage(content, path)) << path;
        return path;
    }
    // Adds the quotes and escapes nothing, so it suits only strings without quotes or backslashes.
    static std::string quoted(const std::string& s) { return "\"" + s + "\""; }
    TempDir dir;
};

TEST_F(ImageCommands, ContactSheetWritesTheSheetAndReturnsItsPath) {
    const std::string a = image("a.png", solid(20, 10, {1, 0, 0, 1}));
    // Blue is 2, beyond what a PNG can hold, so the two sheet formats below must give different
    // results for it.
    const std::string b = image("b.exr", solid(10, 20, {0, 0, 2, 1}));
    const std::string out = dir / "sheet.png";
    // Labels may be quoted or bare words. One column puts the second image under the first.
    const zinnor::lang::Value v =
        eval("contactSheet -o " + quoted(out) + " -columns 1 -tile 32 -title \"Two\" " + quoted(a) +
             " \"red\" " + quoted(b) + " blue;");
    EXPECT_EQ(v.asString(), out);
    zinnor::render::ContactSheetLayout layout;
    ASSERT_TRUE(zinnor::render::contactSheetLayout(2, 1, 32, true, layout));
    EXPECT_EQ(eval("imageInfo " + quoted(out) + ";").toText(),
              std::to_string(layout.width) + " " + std::to_string(layout.height));
    // The middle of a 32 pixel tile. The 20x10 image is scaled to 32x16 and covers rows 8 to 23
    // there, so the point lies on the image and not on the letterbox.
    const std::string red = "imagePixel " + quoted(out) + " " +
                            std::to_string(layout.tileX(0) + 16) + " " +
                            std::to_string(layout.tileY(0) + 16) + ";";
    EXPECT_EQ(eval(red).toText(), "1 0 0 1");
    // The blue image is brighter than 1: a PNG sheet clamps it.
    const std::string blue = "imagePixel " + quoted(out) + " " +
                             std::to_string(layout.tileX(1) + 16) + " " +
                             std::to_string(layout.tileY(1) + 16) + ";";
    EXPECT_EQ(eval(blue).toText(), "0 0 1 1");

    // Defaults: four columns of 256 pixels; an array word counts as its elements; an EXR sheet
    // keeps values above 1.
    const std::string exr = dir / "sheet.exr";
    eval("string $pairs[] = {" + quoted(a) + ", \"red\", " + quoted(b) +
         ", \"blue\"}; contactSheet -o " + quoted(exr) + " $pairs;");
    // Asked for with the default of four columns; the two pairs fill two of them, and the width
    // follows that.
    ASSERT_TRUE(zinnor::render::contactSheetLayout(2, 4, 256, false, layout));
    EXPECT_EQ(eval("imageInfo " + quoted(exr) + ";").toText(),
              std::to_string(layout.width) + " " + std::to_string(layout.height));
    // Half of the default tile size, so again the middle of the tile. The 10x20 image becomes
    // 128x256 and covers columns 64 to 191.
    const std::string bright = "imagePixel " + quoted(exr) + " " +
                               std::to_string(layout.tileX(1) + 128) + " " +
                               std::to_string(layout.tileY(1) + 128) + ";";
    EXPECT_EQ(eval(bright).toText(), "0 0 2 1");
}

TEST_F(ImageCommands, ContactSheetRefusesBadArgumentsAndWritesNothing) {
    const std::string a = image("a.png", solid(4, 4, {1, 1, 1, 1}));
    writeBytes(dir / "garbage.png", "garbage");
    const std::string out = dir / "out.png";
    // A valid output argument that most rows begin with, so each of them fails for the one thing
    // it adds.
    const std::string o = "-o " + quoted(out) + " ";
    // Images and labels come in pairs, so an odd number of words is refused, and no words at all
    // has a message of its own. A negative number after a flag is read as its value, not as
    // another flag, hence the range message for -2. The flag rows cover an unknown one, one given
    // twice and one without its value.
    const struct {
        std::string args;
        std::string mentions;
    } rows[] = {
        {o + quoted(a), "pairs"},
        {o + quoted(a) + " A " + quoted(a), "pairs"},
        {o, "no images"},
        {o + "-columns 0 " + quoted(a) + " A", "-columns must be at least 1"},
        {o + "-columns -2 " + quoted(a) + " A", "-columns must be at least 1"},
        {o + "-columns many " + quoted(a) + " A", "-columns needs a whole number, not 'many'"},
        {o + "-columns 2.5 " + quoted(a) + " A", "-columns needs a whole number"},
        {o + "-tile 15 " + quoted(a) + " A", "-tile must be 16 to 4096"},
        {o + "-tile 4097 " + quoted(a) + " A", "-tile must be 16 to 4096"},
        {o + quoted(dir / "missing.png") + " A", dir / "missing.png"},
        {o + quoted(a) + " A " + quoted(dir / "garbage.png") + " B", "not a PNG or OpenEXR image"},
        {quoted(a) + " A", "no output file"},
        {"-o " + quoted(dir / "out.jpg") + " " + quoted(a) + " A", "must be a .png or .exr file"},
        {"-o " + quoted(dir / "nowhere/out.png") + " " + quoted(a) + " A", "No such file"},
        {o + "-size 3 " + quoted(a) + " A", "unknown flag '-size'"},
        {o + "-o " + quoted(out) + " " + quoted(a) + " A", "given twice"},
        {o + quoted(a) + " A -tile", "needs a value"},
    };
    for (const auto& row : rows) {
        const zinnor::lang::ExecResult r = run("contactSheet " + row.args + ";");
        ASSERT_FALSE(r.ok) << row.args;
        EXPECT_NE(r.error.find("contactSheet: "), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(row.mentions), std::string::npos) << row.args << ": " << r.error;
        // The two input files are the only ones allowed in the folder, so neither a sheet nor a
        // temporary file may appear.
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.png", "garbage.png"}))
            << row.args << " wrote something";
    }
    // An existing sheet survives a failing command.
    writeBytes(out, "the previous sheet");
    // The input is missing, so the command must fail before it replaces the sheet already there.
    EXPECT_FALSE(run("contactSheet " + o + quoted(dir / "missing.png") + " A;").ok);
    EXPECT_EQ(readBytes(out), "the previous sheet");
}

TEST_F(ImageCommands, ImagePixelCountsFromTheTopLeft) {
    Image small;
    small.resize(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            float* p = small.pixel(x, y);
            // Red follows the column and green the row, so counting rows from the bottom would
            // give a different green.
            p[0] = float(x) * 0.5f;
            p[1] = float(y);
            p[2] = 0.25f;
            // An alpha above 1 is kept by the EXR file and clamped to 1 by the PNG, as the
            // expected values show.
            p[3] = 1.5f;
        }
    const std::string png = image("small.png", small), exr = image("small.exr", small);
    EXPECT_EQ(eval("imageInfo " + quoted(png) + ";").toText(), "3 2");
    EXPECT_EQ(eval("imageInfo " + quoted(exr) + ";").toText(), "3 2");
    // In the PNG rows 0.25 becomes 64/255 and 0.5 becomes 128/255, the nearest of the 256 levels;
    // the EXR rows expect the original values.
    const struct {
        std::string path;
        int x, y;
        std::vector<double> want;
    } rows[] = {
        {exr, 0, 0, {0, 0, 0.25, 1.5}},
        {exr, 2, 0, {1, 0, 0.25, 1.5}},
        {exr, 1, 1, {0.5, 1, 0.25, 1.5}},
        {png, 2, 1, {1, 1, 64 / 255.0, 1}},
        {png, 1, 0, {128 / 255.0, 0, 64 / 255.0, 1}},
    };
    for (const auto& row : rows) {
        const zinnor::lang::Value v =
            eval("imagePixel " + quoted(row.path) + " " + std::to_string(row.x) + " " +
                 std::to_string(row.y) + ";");
        // The size is asserted before the elements are read one by one.
        ASSERT_EQ(v.size(), 4u);
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(v.element(c).asFloat(), row.want[c], 1e-6)
                << row.path << " (" << row.x << ", " << row.y << ")";
    }
}

TEST_F(ImageCommands, ImageInfoAndImagePixelRefuseBadArguments) {
    const std::string png = image("p.png", solid(3, 2, {1, 1, 1, 1}));
    // Columns and rows count from 0, so the last pixel of the 3x2 image is (2, 1), and both x = 3
    // and y = 2 are just outside. The coordinate -1 is taken as a number and fails the range
    // check; it is not mistaken for a flag such as -x.
    const struct {
        std::string command;
        std::string mentions;
    } rows[] = {
        {"imageInfo", "usage: imageInfo PATH"},
        {"imageInfo " + quoted(png) + " " + quoted(png), "usage: imageInfo PATH"},
        {"imageInfo " + quoted(dir / "missing.png"), dir / "missing.png"},
        {"imageInfo -x " + quoted(png), "unknown flag '-x'"},
        {"imagePixel " + quoted(png) + " 1", "usage: imagePixel PATH X Y"},
        {"imagePixel " + quoted(png) + " 3 0", "pixel (3, 0) is outside the 3x2 image"},
        {"imagePixel " + quoted(png) + " 0 2", "pixel (0, 2) is outside the 3x2 image"},
        {"imagePixel " + quoted(png) + " -1 0", "outside"},
        {"imagePixel " + quoted(png) + " a 0", "X must be a whole number, not 'a'"},
        {"imagePixel " + quoted(png) + " 0 0.5", "Y must be a whole number"},
        {"imagePixel " + quoted(dir / "missing.png") + " 0 0", dir / "missing.png"},
    };
    for (const auto& row : rows) {
        // run hands back the error for inspection, which these rows need since each one is
        // expected to fail.
        const zinnor::lang::ExecResult r = run(row.command + ";");
        ASSERT_FALSE(r.ok) << row.command;
        EXPECT_NE(r.error.find(row.mentions), std::string::npos) << row.command << ": " << r.error;
    }
}

}  // namespace
