// viewGrabCommand: "viewCapture", which writes what the active 3D view shows as a binary PPM image.
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/Z3dView.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZPxCommand.h>

#include "frame/frame.h"

#include <GL/gl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* const kCommandName = "viewCapture";

// --- the picture writer ------------------------------------------------------------------

/// An open picture. The scanlines go to a temporary file beside the target,
/// renamed into place once the picture is complete, so that a capture that
/// fails part way leaves whatever file was there as it was.
struct Pic {
    FILE* file;
    char* filename;   ///< the target path
    char* temporary;  ///< where the bytes go until the picture is complete
    short width;      ///< pixels per scanline
    short height;     ///< number of scanlines
    short scanlinesWritten;
    bool failed;  ///< a write to the file failed
};

/// The process's file-creation mask, read without changing it.
mode_t creationMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "Umask:") == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

char* copyOf(const std::string& text) {
    auto* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

Pic* PicOpen(const char* path, short width, short height) {
    if (width <= 0) {
        std::fprintf(stderr, "ERROR: PicOpen() - `%d' is an invalid scanline width.\n", width);
        return nullptr;
    }
    if (height <= 0) {
        std::fprintf(stderr, "ERROR: PicOpen() - `%d' is an invalid number of scanlines.\n",
                     height);
        return nullptr;
    }
    const std::string target = path;
    const size_t slash = target.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.size() > 200) base.resize(200);
    std::string pattern = folder + "/." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    struct stat info;
    const bool isFolder = ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
    const int fd = base.empty() || isFolder ? -1 : ::mkstemp(name.data());
    FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.data());
        }
        std::fprintf(stderr, "ERROR: PicOpen() - couldn't open file `%s' for writing.\n", path);
        return nullptr;
    }
    // A replaced file keeps its permissions, a new one gets the usual ones.
    const mode_t mode =
        ::stat(path, &info) == 0 ? (info.st_mode & 07777) : (0666 & ~creationMask());
    ::fchmod(fd, mode);
    auto* pic = static_cast<Pic*>(std::malloc(sizeof(Pic)));
    char* filename = copyOf(target);
    char* temporary = copyOf(name.data());
    if (!pic || !filename || !temporary) {
        std::fprintf(stderr, "ERROR: PicOpen() - cannot allocate `Pic' structure.\n");
        std::fclose(file);
        ::unlink(name.data());
        std::free(pic);
        std::free(filename);
        std::free(temporary);
        return nullptr;
    }
    *pic = Pic{file, filename, temporary, width, height, 0, false};
    if (std::fprintf(
            file, "P6\n# A Raw PPM file\n# width\n%d\n# height\n%d\n# max component value\n255\n",
            width, height) < 0)
        pic->failed = true;
    return pic;
}

bool PicWriteLine(Pic* pic, const unsigned char* line) {
    if (pic->scanlinesWritten == pic->height) {
        std::fprintf(stderr, "WARNING: PicWriteLine() - `%s' is complete, scanline ignored.\n",
                     pic->filename);
        return false;
    }
    const int bytes = pic->width * 3;
    for (int i = 0; i < bytes; ++i)
        if (std::fputc(line[i], pic->file) == EOF) pic->failed = true;
    ++pic->scanlinesWritten;
    return true;
}

/// Closes and frees the picture. True when the complete picture is in place at
/// its path; a picture that is short of scanlines, or whose writing failed, is
/// not put there (the file that was there stays).
bool PicClose(Pic* pic) {
    bool complete = pic->scanlinesWritten == pic->height;
    if (!complete)
        std::fprintf(stderr, "WARNING: PicClose() - only %d of %d scanlines written to `%s'.\n",
                     pic->scanlinesWritten, pic->height, pic->filename);
    if (std::fflush(pic->file) != 0 || std::ferror(pic->file)) pic->failed = true;
    if (std::fclose(pic->file) != 0) pic->failed = true;
    bool placed = false;
    if (complete && !pic->failed) placed = std::rename(pic->temporary, pic->filename) == 0;
    if (!placed) {
        if (complete)
            std::fprintf(stderr, "ERROR: PicClose() - couldn't write file `%s'.\n", pic->filename);
        ::unlink(pic->temporary);
    }
    std::free(pic->temporary);
    std::free(pic->filename);
    std::free(pic);
    return placed;
}

// --- the command ------------------------------------------------------------------------------

/// The largest side the picture's 16-bit fields hold.
constexpr int kMaxSide = 32767;

class ViewCaptureCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new ViewCaptureCommand; }

  private:
    static ZStatus capture(const ZString& path);
};

/// A channel value as a byte: truncated toward zero after scaling in double
/// precision (so 0.5 gives 127 and 1.0 gives 255), values outside [0, 1] and
/// NaN taken to the nearest end first.
unsigned char toByte(float value) {
    const double v = std::isnan(value) ? 0.0 : std::fmin(1.0, std::fmax(0.0, value));
    return static_cast<unsigned char>(v * 255.0);
}

ZStatus ViewCaptureCommand::doIt(const ZArgList& args) {
    if (args.length() != 1)
        return ZStatus(ZS::kFailure,
                       "viewCapture takes one argument, the path of the file to write");
    ZString path;
    args.get(0, path);
    if (path.length() == 0) return ZStatus(ZS::kFailure, "the path of the file is empty");
    // The buffers are the view's size: their allocation may fail.
    try {
        return capture(path);
    } catch (...) {
        return ZStatus(ZS::kFailure, "not enough memory to capture the view");
    }
}

ZStatus ViewCaptureCommand::capture(const ZString& path) {
    ZStatus status;
    Z3dView view = ZGlobal::active3dView(&status);
    if (!status) return status;
    view.refresh(false);
    status = view.beginGL();
    if (!status) return status;

    // Read the three colour planes, bottom row first, with the pixel state of
    // the view restored afterwards.
    const int w = view.portWidth(), h = view.portHeight();
    if (w > kMaxSide || h > kMaxSide) {
        view.endGL();
        char message[120];
        std::snprintf(
            message, sizeof message,
            "a view of %d x %d pixels is too large for the picture (at most %d on each side)", w, h,
            kMaxSide);
        return ZStatus(ZS::kFailure, message);
    }
    const size_t pixels = static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0);
    std::vector<float> red(pixels), green(pixels), blue(pixels);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    if (pixels > 0) {
        glReadPixels(0, 0, w, h, GL_RED, GL_FLOAT, red.data());
        glReadPixels(0, 0, w, h, GL_GREEN, GL_FLOAT, green.data());
        glReadPixels(0, 0, w, h, GL_BLUE, GL_FLOAT, blue.data());
    }
    glPopClientAttrib();
    glPopAttrib();
    view.endGL();

    std::vector<unsigned char> scanline(static_cast<size_t>(w > 0 ? w : 0) * 3);
    Pic* pic = PicOpen(path.asChar(), static_cast<short>(w), static_cast<short>(h));
    if (!pic) return ZStatus(ZS::kFailure, "the picture '" + path.str() + "' could not be written");
    // The top of the view is the first scanline of the file.
    for (int r = h - 1; r >= 0; --r) {
        for (int x = 0; x < w; ++x) {
            const size_t at =
                static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(x);
            scanline[3 * static_cast<size_t>(x)] = toByte(red[at]);
            scanline[3 * static_cast<size_t>(x) + 1] = toByte(green[at]);
            scanline[3 * static_cast<size_t>(x) + 2] = toByte(blue[at]);
        }
        if (!PicWriteLine(pic, scanline.data())) {
            PicClose(pic);
            return ZStatus(ZS::kFailure, "the picture '" + path.str() + "' could not be written");
        }
    }
    if (!PicClose(pic))
        return ZStatus(ZS::kFailure, "the picture '" + path.str() + "' could not be written");
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Plain,
    .vendor = "Unknown",
    .version = "Unknown",
    .first = frame::command(kCommandName, ViewCaptureCommand::creator),
};

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
