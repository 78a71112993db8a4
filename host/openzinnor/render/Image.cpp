/*
 * Writes float RGBA images with text tags to PNG or OpenEXR files and reads them back. Writing
 * takes the format from the path's extension, checks image and tags, and commits the AtomicFile
 * only after the encoder has succeeded; reading takes the format from the first bytes and ignores
 * the name. The PNG half turns libpng's jumps into a bool, the OpenEXR half does the same with
 * exceptions, and the public functions wrap the resulting message in a ZStatus. The readers fill
 * local objects and move them out last, so a failed read leaves the caller's image and tags as
 * they were.
 */
#include "render/Image.h"

#include "base/AtomicFile.h"
#include "base/Diagnostics.h"

#include <IexBaseExc.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <ImfStringAttribute.h>
#include <ImfVersion.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zinnor::render {

// Earlier pixels are not kept: every sample, alpha included, becomes 0. Negative sizes count as 0.
void Image::resize(int w, int h) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    // Widened before multiplying, since 40000 x 40000 x 4 samples is 6.4 billion, more than an int
    // holds.
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0.0f);
}

namespace {

// The text is copied into a string at once, because strerror may reuse its buffer on a later call.
std::string systemError(int code) {
    return std::strerror(code);
}

ZStatus failure(const std::string& message) {
    return ZStatus(ZS::kFailure, message);
}

// The extension with its dot, in lower case: "Out.PNG" gives ".png", and a name ending in a bare
// dot gives ".".
std::string lowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "/a.b/img" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// --- PNG ---------------------------------------------------------------------
//
// libpng reports errors by calling the error function, which must not return:
// ours keeps the message and jumps back to the setjmp in the function that made
// the libpng call. Those functions hold only plain values in their frames, so
// the jump skips no destructor; everything they fill lives in their callers.

struct PngState {
    FILE* file = nullptr;
    // Empty means that no failure has been noted yet; keepMessage and both message() methods rely
    // on that.
    char message[256] = {0};
};

// The first message wins. pngRead and pngWrite store the precise cause and then call png_error,
// which comes back here through pngError with the same buffer as its text; the check stops that
// buffer being printed onto itself. Longer texts are cut to 255 characters.
void keepMessage(PngState* state, const char* text) {
    if (state && state->message[0] == '\0')
        std::snprintf(state->message, sizeof state->message, "%s", text);
}

[[noreturn]] void pngError(png_structp png, png_const_charp text) {
    keepMessage(static_cast<PngState*>(png_get_error_ptr(png)), text);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}  // warnings are not worth reporting

void pngRead(png_structp png, png_bytep data, size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    // A short count means either a read error or the end of the file, and ferror tells the two
    // apart.
    if (std::fread(data, 1, length, state->file) != length) {
        if (std::ferror(state->file))
            keepMessage(state, ("reading failed: " + systemError(errno)).c_str());
        else
            keepMessage(state, "the file is truncated");
        // Ends in pngError's jump, so control does not come back to libpng with a partly filled
        // buffer.
        png_error(png, state->message);
    }
}

void pngWrite(png_structp png, png_bytep data, size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, state->file) != length) {
        // The temporary string is gone when this statement ends, before png_error jumps.
        keepMessage(state, ("writing failed: " + systemError(errno)).c_str());
        png_error(png, state->message);
    }
}

void pngFlush(png_structp png) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    std::fflush(state->file);
}

class PngWriter {
  public:
    explicit PngWriter(FILE* file) {
        m_state.file = file;
        // libpng keeps the address of m_state, as the error pointer here and as the I/O pointer
        // later, so the object must stay where it was built. If creation fails the pointers stay
        // null, and write() reports that as an ordinary failure.
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &m_state, pngError, pngWarning);
        if (m_png) m_info = png_create_info_struct(m_png);
    }
    ~PngWriter() {
        if (m_png) png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr);
    }
    // The fallback covers failures that left no text, such as a struct that could not be created.
    const char* message() const { return m_state.message[0] ? m_state.message : "libpng failed"; }

    /// Writes 8-bit RGBA rows, after `textCount` text chunks; false on any libpng error.
    bool write(png_uint_32 width, png_uint_32 height, png_bytep* rows, png_textp texts,
               int textCount) {
        if (!m_png || !m_info) return false;
        // A libpng error in any call below lands here a second time with a nonzero value. It has
        // to be set in this very function, since jumping into a frame that has already returned is
        // undefined. The structs are still freed, because the destructor runs in the caller.
        if (setjmp(png_jmpbuf(m_png))) return false;
        png_set_write_fn(m_png, &m_state, pngWrite, pngFlush);
        png_set_IHDR(m_png, m_info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (textCount > 0) png_set_text(m_png, m_info, texts, textCount);
        png_write_info(m_png, m_info);
        png_write_image(m_png, rows);
        png_write_end(m_png, nullptr);
        return true;
    }

  private:
    PngState m_state;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

/// 8-bit channel value of a linear float: clamped to [0,1], NaN as 0, rounded half up.
unsigned char toByte(float v) {
    // Written as a negated comparison because every comparison with NaN is false.
    if (!(v > 0.0f)) return 0;  // also NaN
    // Catches infinity as well; converting a float beyond the range of unsigned char would be
    // undefined.
    if (v >= 1.0f) return 255;
    // No transfer curve is applied. Example: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<unsigned char>(std::floor(v * 255.0f + 0.5f));
}

// Converts the whole image to bytes first and hands libpng one pointer per row, top row first. On
// failure `message` holds the reason.
bool writePng(const Image& image, const ImageTags& tags, FILE* file, std::string& message) {
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    std::vector<unsigned char> bytes(rowBytes * static_cast<size_t>(image.height));
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = toByte(image.rgba[i]);
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<size_t>(y)] = bytes.data() + rowBytes * static_cast<size_t>(y);
    // Plain (uncompressed) text chunks before the image data, so that a reader
    // finds them with the header.
    std::vector<png_text> texts(tags.size());
    for (size_t i = 0; i < tags.size(); ++i) {
        texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
        // png_text has non-const members, but png_set_text copies the strings, so the tags are not
        // modified.
        texts[i].key = const_cast<char*>(tags[i].name.c_str());
        texts[i].text = const_cast<char*>(tags[i].value.c_str());
        texts[i].text_length = tags[i].value.size();
    }
    PngWriter writer(file);
    if (!writer.write(static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                      rows.data(), texts.data(), static_cast<int>(texts.size()))) {
        message = writer.message();
        return false;
    }
    return true;
}

/// What the header of a PNG says once the reader has been set to deliver RGBA.
struct PngLayout {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0;  ///< 8 or 16 per channel
    // Length of one row as delivered, after expansion to RGBA, unlike storedBytes, which counts
    // the samples as they are in the file.
    size_t rowBytes = 0;
    /// The fewest bytes the file's compressed data must inflate to: its pixels at
    /// their stored depth, without the filter bytes.
    uint64_t storedBytes = 0;
};

// The calls go in a fixed order: header(), then texts(), then rows(). The FILE is borrowed and
// must stand just after the signature when header() runs.
class PngReader {
  public:
    explicit PngReader(FILE* file) {
        m_state.file = file;
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &m_state, pngError, pngWarning);
        if (m_png) m_info = png_create_info_struct(m_png);
    }
    ~PngReader() {
        if (m_png) png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
    }
    const char* message() const { return m_state.message[0] ? m_state.message : "libpng failed"; }

    /// Reads the chunks before the image data (the 8 signature bytes already read)
    /// and sets up the expansion of every colour type to RGBA.
    bool header(PngLayout& layout) {
        if (!m_png || !m_info) return false;
        if (setjmp(png_jmpbuf(m_png))) return false;
        png_set_read_fn(m_png, &m_state, pngRead);
        // The caller has already consumed the signature to recognise the format; without this
        // libpng would look for it again and fail.
        png_set_sig_bytes(m_png, 8);
        png_read_info(m_png, m_info);
        const int colorType = png_get_color_type(m_png, m_info);
        const int depth = png_get_bit_depth(m_png, m_info);
        // Taken before the transformations below, while channels and depth still describe the
        // file. The division rounds down, so the figure never overstates: ten 1-bit gray pixels
        // count as 1 byte a row although they occupy 2.
        layout.storedBytes = uint64_t(png_get_image_width(m_png, m_info)) *
                             png_get_channels(m_png, m_info) * unsigned(depth) / 8 *
                             png_get_image_height(m_png, m_info);
        const bool transparency = png_get_valid(m_png, m_info, PNG_INFO_tRNS) != 0;
        if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(m_png);
        if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(m_png);
        // A tRNS chunk becomes a real alpha channel, which is why the filler below is added only
        // when there is neither that chunk nor an alpha channel.
        if (transparency) png_set_tRNS_to_alpha(m_png);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(m_png);
        // The filler is opaque at both depths: 16-bit samples use 0xffff and 8-bit samples its low
        // byte, 0xff.
        if (!(colorType & PNG_COLOR_MASK_ALPHA) && !transparency)
            png_set_add_alpha(m_png, 0xffff, PNG_FILLER_AFTER);
        png_set_interlace_handling(m_png);
        // Must follow every png_set_ call above: it applies them to m_info, so that the getters
        // below describe the delivered rows and no longer the stored ones.
        png_read_update_info(m_png, m_info);
        layout.width = png_get_image_width(m_png, m_info);
        layout.height = png_get_image_height(m_png, m_info);
        layout.bitDepth = png_get_bit_depth(m_png, m_info);
        layout.rowBytes = png_get_rowbytes(m_png, m_info);
        return true;
    }

    /// The text chunks read so far (those before the image data, after header).
    void texts(ImageTags& out) const {
        png_textp text = nullptr;
        int count = 0;
        // The strings belong to m_info and go away with the reader, so they are copied into `out`.
        png_get_text(m_png, m_info, &text, &count);
        for (int i = 0; i < count; ++i)
            out.push_back({text[i].key ? text[i].key : "", text[i].text ? text[i].text : ""});
    }

    /// Reads the image data and the chunks after it.
    bool rows(png_bytep* rowPointers) {
        // The jump target is set anew, since the one from header() died when that method returned.
        // `rowPointers` needs one entry per row, each with room for layout.rowBytes.
        if (setjmp(png_jmpbuf(m_png))) return false;
        png_read_image(m_png, rowPointers);
        // Reading on to the end chunk makes a file that was cut after its pixels fail too. The
        // null info pointer means text chunks found here are not kept.
        png_read_end(m_png, nullptr);
        return true;
    }

  private:
    PngState m_state;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

std::string tooLarge(int64_t w, int64_t h) {
    return "the image is too large (" + std::to_string(w) + "x" + std::to_string(h) +
           " pixels; at most " + std::to_string(kMaxImagePixels) + " pixels are read)";
}

// Checks run from cheap to costly: header, pixel limit, file length and row layout all pass before
// the pixel buffers are allocated.
bool readPng(FILE* file, Image& out, ImageTags& outTags, std::string& message) {
    PngReader reader(file);
    PngLayout layout;
    if (!reader.header(layout)) {
        message = reader.message();
        return false;
    }
    ImageTags tags;
    reader.texts(tags);
    // Multiplied in 64 bits, as two large PNG dimensions overflow 32.
    if (int64_t(layout.width) * int64_t(layout.height) > kMaxImagePixels) {
        message = tooLarge(layout.width, layout.height);
        return false;
    }
    // Deflate gives at most 1032 bytes for each byte it reads, so a file too short
    // for the pixels it claims is refused before room is made for them.
    struct stat info;
    // Example: a 1000-byte file may inflate to at most 1,033,024 bytes here, so a claim of 600 x
    // 600 8-bit RGBA pixels (1,440,000 bytes) is refused and 500 x 500 (1,000,000) goes on. If
    // fstat fails the test is skipped, and pngRead still notices the missing data.
    if (::fstat(::fileno(file), &info) == 0 &&
        layout.storedBytes > uint64_t(info.st_size) * 1032 + 1024) {
        message = "the file is truncated: its data cannot hold " + std::to_string(layout.width) +
                  " x " + std::to_string(layout.height) + " pixels";
        return false;
    }
    const size_t bytesPerPixel = layout.bitDepth == 16 ? 8 : 4;
    // Confirms that the rows really are RGBA, for example 80 bytes for 10 pixels at 16 bits. The
    // conversion loops below index `bytes` by the number of RGBA samples and would run past its
    // end otherwise.
    if (layout.rowBytes != size_t(layout.width) * bytesPerPixel) {
        message = "unsupported PNG layout";
        return false;
    }
    std::vector<unsigned char> bytes(layout.rowBytes * layout.height);
    std::vector<png_bytep> rows(layout.height);
    for (png_uint_32 y = 0; y < layout.height; ++y) rows[y] = bytes.data() + layout.rowBytes * y;
    if (!reader.rows(rows.data())) {
        message = reader.message();
        return false;
    }
    Image image;
    image.resize(static_cast<int>(layout.width), static_cast<int>(layout.height));
    // Two bytes make one sample: 0x80 0x00 is 32768, and 32768 / 65535 is about 0.5.
    if (layout.bitDepth == 16) {
        // Sixteen-bit samples are stored most significant byte first.
        for (size_t i = 0; i < image.rgba.size(); ++i)
            image.rgba[i] = float((unsigned(bytes[2 * i]) << 8) | bytes[2 * i + 1]) / 65535.0f;
    } else {
        // The inverse of toByte: 128 becomes about 0.502, which toByte turns back into 128.
        for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = float(bytes[i]) / 255.0f;
    }
    out = std::move(image);
    outTags = std::move(tags);
    return true;
}

// --- OpenEXR -----------------------------------------------------------------

// The stream adapters throw the library's own exception types: its readers and
// writers clean up after those alone, and one of another type thrown from a
// read inside a constructor leaks what that constructor had made.

/// Output through our own FILE, so that every failed write is seen: the library
/// swallows errors while closing a file.
class ExrOutput : public Imf::OStream {
  public:
    // The FILE is borrowed; closing it is left to whoever opened it.
    ExrOutput(FILE* file, const std::string& name) : Imf::OStream(name.c_str()), m_file(file) {}
    void write(const char c[], int n) override {
        if (n > 0 && std::fwrite(c, 1, static_cast<size_t>(n), m_file) != static_cast<size_t>(n))
            fail();
    }
    uint64_t tellp() override {
        const off_t at = ::ftello(m_file);
        if (at < 0) fail();
        return static_cast<uint64_t>(at);
    }
    // The library goes back to fill in its table of offsets once the pixels are written, so the
    // file must be seekable.
    void seekp(uint64_t pos) override {
        if (::fseeko(m_file, static_cast<off_t>(pos), SEEK_SET) != 0) fail();
    }
    const std::string& problem() const { return m_problem; }

  private:
    // Keeps the first failure, so errors that follow from it during clean-up do not replace it,
    // and throws so that the library stops.
    void fail() {
        if (m_problem.empty()) m_problem = "writing failed: " + systemError(errno);
        throw Iex::IoExc(m_problem);
    }
    FILE* m_file;
    std::string m_problem;
};

/// Input from our own FILE, of a known size: a read past the end is a truncated file.
class ExrInput : public Imf::IStream {
  public:
    ExrInput(FILE* file, uint64_t size, const std::string& name)
        : Imf::IStream(name.c_str()), m_file(file), m_size(size) {}
    bool read(char c[], int n) override {
        // A negative count cast to size_t would turn into an enormous read.
        if (n < 0) throw Iex::InputExc("a negative read");
        if (std::fread(c, 1, static_cast<size_t>(n), m_file) != static_cast<size_t>(n)) {
            if (std::ferror(m_file)) throw Iex::IoExc("reading failed: " + systemError(errno));
            throw Iex::InputExc("the file is truncated");
        }
        // The result tells the library whether more bytes follow; reaching the exact end is no
        // error.
        return tellg() < m_size;
    }
    uint64_t tellg() override {
        const off_t at = ::ftello(m_file);
        if (at < 0) throw Iex::IoExc("reading failed: " + systemError(errno));
        return static_cast<uint64_t>(at);
    }
    void seekg(uint64_t pos) override {
        if (::fseeko(m_file, static_cast<off_t>(pos), SEEK_SET) != 0)
            throw Iex::IoExc("reading failed: " + systemError(errno));
    }
    void clear() override { std::clearerr(m_file); }

  private:
    FILE* m_file;
    uint64_t m_size;
};

bool writeExr(const Image& image, const ImageTags& tags, FILE* file, const std::string& name,
              std::string& message) {
    // Declared outside the try so that it outlives `output` and its problem() can still be read in
    // the handler and after the block.
    ExrOutput stream(file, name);
    try {
        Imf::Header header(image.width, image.height);
        header.compression() = Imf::ZIP_COMPRESSION;
        // tagProblem has already refused names that a header holds by itself; inserting a string
        // over an attribute of another type would throw.
        for (const ImageTag& tag : tags) header.insert(tag.name, Imf::StringAttribute(tag.value));
        const char* names[4] = {"R", "G", "B", "A"};
        Imf::FrameBuffer frame;
        // The samples are interleaved, so at a width of 100 the next pixel is 16 bytes on and the
        // next row 1600, with green starting 4 bytes after red.
        const size_t xStride = 4 * sizeof(float);
        const size_t yStride = xStride * static_cast<size_t>(image.width);
        char* base = reinterpret_cast<char*>(const_cast<float*>(image.rgba.data()));
        for (int c = 0; c < 4; ++c) {
            header.channels().insert(names[c], Imf::Channel(Imf::FLOAT));
            frame.insert(names[c],
                         Imf::Slice(Imf::FLOAT, base + c * sizeof(float), xStride, yStride));
        }
        // Building the file object writes the header, so tags and channels must be complete by
        // now.
        Imf::OutputFile output(stream, header);
        output.setFrameBuffer(frame);
        output.writePixels(image.height);
    } catch (const std::exception& e) {
        // The stream's own text names the system error, so it is preferred over what the library
        // threw.
        message = stream.problem().empty() ? e.what() : stream.problem();
        return false;
    }
    // `output` writes its offset table when it is destroyed at the end of the try block, and an
    // error there does not come out as an exception. Only the stream remembers it.
    if (!stream.problem().empty()) {
        message = stream.problem();
        return false;
    }
    return true;
}

/// Walks the header (every header of a multi-part file) attribute by attribute
/// before the library reads it: the library makes room for each value as its
/// size claims, so a few bytes claiming a value of 2 GB would cost that much
/// before the read found the file too short. An attribute whose name, type or
/// value runs past the end of the file means the file is cut short.
bool exrHeadersFit(FILE* file, uint64_t size, int version, std::string& message) {
    // Reads a zero-terminated name of at most 255 characters; the end of the file or a 256th
    // character makes it fail.
    auto cString = [&](std::string& text) {
        text.clear();
        for (int c; (c = std::fgetc(file)) != EOF;) {
            if (c == 0) return true;
            if (text.size() == 255) return false;
            text.push_back(static_cast<char>(c));
        }
        return false;
    };
    auto truncated = [&] {
        message = std::ferror(file) ? "reading failed: " + systemError(errno)
                                    : std::string("the file is truncated");
        return false;
    };
    // The attributes begin after 4 bytes of magic number and 4 of version.
    if (::fseeko(file, 8, SEEK_SET) != 0) return truncated();
    std::string attribute, type;
    for (;;) {
        if (!cString(attribute)) return truncated();
        if (attribute.empty()) {
            // The end of a header; a multi-part file's headers end with an empty one.
            if (!Imf::isMultiPart(version)) break;
            const int next = std::fgetc(file);
            if (next == EOF) return truncated();
            if (next == 0) break;
            // The byte just looked at is the first letter of the next header's first attribute, so
            // it goes back for cString to read.
            if (std::ungetc(next, file) == EOF) return truncated();
            continue;
        }
        unsigned char bytes[4];
        if (!cString(type) || std::fread(bytes, 1, 4, file) != 4) return truncated();
        // The size is stored least significant byte first: 00 01 00 00 is 256.
        const uint32_t length = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                                uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        const off_t at = ::ftello(file);
        // Seeking past the end of a file succeeds, so the seek below would not notice a value that
        // is too long. With 400 bytes in the file and the position at 380, a length of 20 passes
        // and 21 is refused.
        if (at < 0 || length > size - static_cast<uint64_t>(at)) return truncated();
        if (::fseeko(file, static_cast<off_t>(length), SEEK_CUR) != 0) return truncated();
    }
    return true;
}

// `size` must be the length of the file, as both the header walk and the stream measure against
// it. The file position on entry does not matter.
bool readExr(FILE* file, uint64_t size, const std::string& name, Image& out, ImageTags& outTags,
             std::string& message) {
    try {
        unsigned char head[8];
        if (::fseeko(file, 0, SEEK_SET) != 0 || std::fread(head, 1, 8, file) != 8) {
            message = "the file is truncated";
            return false;
        }
        const int version = static_cast<int>(uint32_t(head[4]) | uint32_t(head[5]) << 8 |
                                             uint32_t(head[6]) << 16 | uint32_t(head[7]) << 24);
        if (!exrHeadersFit(file, size, version, message)) return false;
        // The stream starts over at the beginning, before the magic number already looked at.
        ExrInput stream(file, size, name);
        stream.seekg(0);
        Imf::InputFile input(stream);
        const Imf::Header& header = input.header();
        const Imath::Box2i window = header.dataWindow();
        // The window's corners are inclusive, hence the + 1: from -10 to 9 is 20 pixels. The
        // subtraction is done in 64 bits because two ints far apart overflow 32. The window's
        // offset is not kept in the image.
        const int64_t w = int64_t(window.max.x) - window.min.x + 1;
        const int64_t h = int64_t(window.max.y) - window.min.y + 1;
        if (w <= 0 || h <= 0) {
            message = "the image has no pixels";
            return false;
        }
        if (w * h > kMaxImagePixels) {
            message = tooLarge(w, h);
            return false;
        }
        const Imf::ChannelList& channels = header.channels();
        // Any one of R, G and B makes it a colour image, and a Y channel beside them is ignored.
        const bool rgb =
            channels.findChannel("R") || channels.findChannel("G") || channels.findChannel("B");
        const bool gray = !rgb && channels.findChannel("Y");
        if (!rgb && !gray) {
            message = "the image has no R, G, B or Y channel";
            return false;
        }
        Image image;
        image.resize(static_cast<int>(w), static_cast<int>(h));
        const size_t xStride = 4 * sizeof(float);
        const size_t yStride = xStride * static_cast<size_t>(w);
        Imf::FrameBuffer frame;
        const char* names[4] = {"R", "G", "B", "A"};
        for (int c = 0; c < 4; ++c) {
            float* first = image.rgba.data() + c;
            const char* channel = gray && c < 3 ? "Y" : names[c];
            // A frame buffer holds one slice per channel name, so Y is read only once, into the
            // red slot. For a gray image the loop inserts Y at sample 0, skips 1 and 2, and
            // inserts A at sample 3.
            if (gray && c > 0 && c < 3) continue;  // copied from red below
            // Make shifts the pointer by the window's origin, so the pixel at window.min lands in
            // rgba[0]. The last argument fills channels the file lacks: 0 for a colour, 1 for
            // alpha, so an image without alpha comes out opaque.
            frame.insert(channel, Imf::Slice::Make(Imf::FLOAT, first, window, xStride, yStride, 1,
                                                   1, c == 3 ? 1.0 : 0.0));
        }
        input.setFrameBuffer(frame);
        input.readPixels(window.min.y, window.max.y);
        if (gray)
            for (size_t i = 0; i < image.rgba.size(); i += 4)
                image.rgba[i + 1] = image.rgba[i + 2] = image.rgba[i];
        ImageTags tags;
        // Only string attributes become tags; those of other types are passed over.
        for (auto a = header.begin(); a != header.end(); ++a)
            if (const auto* text = dynamic_cast<const Imf::StringAttribute*>(&a.attribute()))
                tags.push_back({a.name(), text->value()});
        out = std::move(image);
        outTags = std::move(tags);
        return true;
    } catch (const std::exception& e) {
        message = e.what();
        return false;
    }
}

struct FileCloser {
    // unique_ptr does not call its deleter for a null pointer, so a failed fopen never gets here.
    void operator()(FILE* f) const { std::fclose(f); }
};

// Bytes of 0x80 and above fail whether char is signed or not: as negative values they are below
// the lower bound, as positive ones above the upper.
bool printable(const std::string& text, bool spaces) {
    for (char c : text)
        if (c < (spaces ? 0x20 : 0x21) || c > 0x7e) return false;
    return true;
}

}  // namespace

// Returns an empty string when the tags can be written. Names and values follow the same rules for
// both formats, and 79 is the longest keyword PNG allows; `exr` adds only the check for reserved
// names.
std::string tagProblem(const ImageTags& tags, bool exr) {
    // A header fresh from the constructor holds just the library's standard attributes, so it
    // serves as the list of reserved names.
    const Imf::Header plain(1, 1);
    for (size_t i = 0; i < tags.size(); ++i) {
        const ImageTag& tag = tags[i];
        if (tag.name.empty() || tag.name.size() > 79 || !printable(tag.name, false))
            return "the tag name '" + tag.name +
                   "' must be 1 to 79 printable ASCII characters without spaces";
        if (tag.value.size() > 4096 || !printable(tag.value, true))
            return "the value of tag '" + tag.name +
                   "' must be at most 4096 printable ASCII characters";
        for (size_t j = 0; j < i; ++j)
            if (tags[j].name == tag.name) return "the tag '" + tag.name + "' is given twice";
        if (exr && plain.find(tag.name) != plain.end())
            return "the tag name '" + tag.name + "' is one of the OpenEXR header's own";
    }
    return "";
}

ZStatus writeImage(const Image& image, const std::string& path) {
    return writeImage(image, path, ImageTags());
}

ZStatus writeImage(const Image& image, const std::string& path, const ImageTags& tags) {
    const std::string what = "cannot write image '" + path + "': ";
    const std::string ext = lowerExtension(path);
    if (ext != ".png" && ext != ".exr") {
        if (ext.empty()) return failure(what + "the name has no extension (use .png or .exr)");
        return failure(what + "unknown image type '" + ext + "' (use .png or .exr)");
    }
    if (image.empty())
        return failure(what + "the image is empty (" + std::to_string(image.width) + "x" +
                       std::to_string(image.height) + " pixels)");
    // The encoders index the pixels by width and height, so a vector of another length would be
    // read out of bounds.
    if (image.rgba.size() !=
        static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return failure(what + "the pixel data does not match the image size");
    if (const std::string problem = tagProblem(tags, ext == ".exr"); !problem.empty())
        return failure(what + problem);

    std::string message;
    AtomicFile temp(path, "writeImage");
    if (!temp.open(message)) return failure(what + message);
    const bool written = ext == ".png" ? writePng(image, tags, temp.file(), message)
                                       : writeExr(image, tags, temp.file(), path, message);
    // commit runs only if the encoder succeeded; whichever step fails leaves its reason in
    // `message`.
    if (!written || !temp.commit(message)) return failure(what + message);
    return ZStatus(ZS::kSuccess);
}

ZStatus readImage(const std::string& path, Image& image) {
    ImageTags tags;
    return readImage(path, image, tags);
}

ZStatus readImage(const std::string& path, Image& image, ImageTags& tags) {
    const std::string what = "cannot read image '" + path + "': ";
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return failure(what + systemError(errno));
    if (S_ISDIR(info.st_mode)) return failure(what + "it is a folder");
    // Tested before fopen, because opening a named pipe for reading can block until something
    // writes to it.
    if (!S_ISREG(info.st_mode)) return failure(what + "it is not a regular file");
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return failure(what + systemError(errno));

    unsigned char signature[8] = {0};
    const size_t got = std::fread(signature, 1, sizeof signature, file.get());
    std::string message;
    // png_sig_cmp returns 0 for a match. The file now stands just after the signature, where
    // readPng expects it.
    if (got == 8 && png_sig_cmp(signature, 0, 8) == 0) {
        if (!readPng(file.get(), image, tags, message)) return failure(what + message);
        return ZStatus(ZS::kSuccess);
    }
    // Four bytes are enough to recognise OpenEXR, so a file cut right after its magic number is
    // reported by readExr as truncated and not as an unknown type.
    if (got >= 4 && Imf::isImfMagic(reinterpret_cast<const char*>(signature))) {
        // Deep images hold no plain pixels to read; the library also leaks
        // what it made when such a file turns out to be cut short.
        if (got == 8 && Imf::isNonImage(static_cast<int>(
                            uint32_t(signature[4]) | uint32_t(signature[5]) << 8 |
                            uint32_t(signature[6]) << 16 | uint32_t(signature[7]) << 24)))
            return failure(what + "deep OpenEXR images are not supported");
        if (!readExr(file.get(), static_cast<uint64_t>(info.st_size), path, image, tags, message))
            return failure(what + message);
        return ZStatus(ZS::kSuccess);
    }
    // Comes before the test for an empty file, since a failed read can also leave `got` at 0.
    if (std::ferror(file.get())) return failure(what + "reading failed: " + systemError(errno));
    if (got == 0) return failure(what + "the file is empty");
    return failure(what + "not a PNG or OpenEXR image");
}

}  // namespace zinnor::render
