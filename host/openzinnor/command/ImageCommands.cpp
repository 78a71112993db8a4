// Commands on image files: contactSheet assembles one from rendered images;
// imageInfo and imagePixel let scripts check what a render wrote.
#include "command/Commands.h"
#include "command/Dispatcher.h"
#include "command/Outcome.h"
#include "command/Words.h"
#include "render/ContactSheet.h"
#include "render/Image.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

/// A whole number from a value (an integer, a float without fraction, or text
/// that reads as one); false otherwise.
bool wholeNumber(const Value& v, int64_t& out) {
    // Works on a copy because parseNumber writes its result there. A value that is already a
    // number skips the parsing.
    Value number = v;
    if (!v.isNumber() && !Value::parseNumber(v.asString(), number)) return false;
    if (number.type() == Value::Type::Int) {
        out = number.asInt();
        return true;
    }
    // Integers returned above; only floats get here. 3.0 gives 3, while 3.5, NaN, infinity and
    // 1e16 are refused. The limit of 1e15 lies below 2^53, up to which a double holds every whole
    // number exactly, and well inside int64_t, so the cast neither rounds nor overflows.
    const double d = number.asFloat();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e15) return false;
    out = static_cast<int64_t>(d);
    return true;
}

/// Reads flag `flag` as a whole number into `out` (left alone when the flag is absent).
bool numberFlag(const Words& w, const char* flag, int64_t& out, std::string& problem) {
    // An absent flag counts as success, so the caller's default stands. false comes only with
    // problem filled in, which lets contactSheet join two calls with || and report the first that
    // failed.
    const Value* v = w.value(flag);
    if (!v) return true;
    if (wholeNumber(*v, out)) return true;
    problem = std::string(flag) + " needs a whole number, not '" + v->asString() + "'";
    return false;
}

// registerImageCommands cuts the first seven characters, "usage: ", to get the synopsis, so the
// text must keep that beginning.
const char* kContactSheetUsage =
    "usage: contactSheet -o OUT.png|OUT.exr [-columns N] [-tile PIXELS] [-title TEXT] IMAGE LABEL "
    "[IMAGE LABEL...]";

// Everything that can be judged from the words alone is checked first; then the images are read
// and assembled, and the output is written last. The result is the output path as given.
CommandOutcome contactSheet(const std::vector<Word>& words) {
    Words w(words, {{"-o", "-output", 1},
                    {"-columns", nullptr, 1},
                    {"-tile", nullptr, 1},
                    {"-title", nullptr, 1}});
    if (!w.problem.empty()) return error(w.problem + "; " + kContactSheetUsage);
    const std::vector<Value> items = spread(w.positional);
    const Value* out = w.value("-o");
    if (!out || out->asString().empty())
        return error(std::string("no output file given (-o); ") + kContactSheetUsage);
    const std::string output = out->asString();

    // The defaults are 4 columns and tiles of 256 pixels. Both stay int64_t until the range checks
    // are done, so that a large number is judged as typed and not after being narrowed to int.
    int64_t columns = 4, tile = 256;
    std::string problem;
    if (!numberFlag(w, "-columns", columns, problem) || !numberFlag(w, "-tile", tile, problem))
        return error(problem);
    if (columns < 1) return error("-columns must be at least 1, not " + std::to_string(columns));
    if (tile < render::kMinTile || tile > render::kMaxTile)
        return error("-tile must be " + std::to_string(render::kMinTile) + " to " +
                     std::to_string(render::kMaxTile) + " pixels, not " + std::to_string(tile));
    // Keeps the cast to int below in range: 5000000000 columns become 2147483647.
    if (columns > INT32_MAX)
        columns = INT32_MAX;  // more than any sheet can hold: the grid is as wide as the images
    const std::string title = w.value("-title") ? w.value("-title")->asString() : "";

    if (items.empty()) return error(std::string("no images given; ") + kContactSheetUsage);
    // An even count is what makes items[i + 1] exist for each image in the loop below.
    if (items.size() % 2 != 0)
        return error("images and labels come in pairs, but " + std::to_string(items.size()) +
                     " words were given (the last image has no label)");
    // An unwritable kind of file is refused before any image is read.
    const size_t dot = output.find_last_of('.'), slash = output.find_last_of('/');
    // A dot before the last slash belongs to a folder, not to an extension: "out.d/sheet" gives an
    // empty string and is refused, while "a.b/sheet.PNG" gives ".PNG".
    std::string lower = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                            ? ""
                            : output.substr(dot);
    // The cast to unsigned char is needed because std::tolower is undefined for the negative
    // values a plain char can hold, such as the bytes of accented letters. Only this copy is
    // lowered; the file is written under the name as typed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower != ".png" && lower != ".exr")
        return error("the output '" + output + "' must be a .png or .exr file");

    std::vector<std::string> paths, labels;
    // Images sit at even places and labels at odd ones: "a.png Front b.png Back" gives the paths
    // a.png and b.png with the labels Front and Back.
    for (size_t i = 0; i < items.size(); i += 2) {
        paths.push_back(items[i].asString());
        labels.push_back(items[i + 1].asString());
    }
    render::Image sheet;
    // The sheet is built in memory and the output path is not passed here, so an image that cannot
    // be read ends the command before writeImage touches the output. The casts to int hold because
    // of the range checks above.
    ZStatus s = render::makeContactSheet(paths, labels, static_cast<int>(columns),
                                         static_cast<int>(tile), title, sheet);
    if (!s) return error(s.errorString().str());
    s = render::writeImage(sheet, output);
    if (!s) return error(s.errorString().str());
    return ok(Value::fromString(output));
}

/// `imageInfo PATH`: the width and height; `imageInfo -tags PATH`: the tags of
/// the file's header as name, value, name, value... Either reads the whole image.
CommandOutcome imageInfo(const std::vector<Word>& words) {
    Words w(words, {{"-tags", nullptr, 0}});
    if (!w.problem.empty())
        return error(w.problem + "; usage: imageInfo PATH, or imageInfo -tags PATH");
    const std::vector<Value> args = spread(w.positional);
    if (args.size() != 1) return error("usage: imageInfo PATH, or imageInfo -tags PATH");
    render::Image image;
    render::ImageTags tags;
    ZStatus s = render::readImage(args[0].asString(), image, tags);
    if (!s) return error(s.errorString().str());
    // Each tag adds two strings, so three tags give six, and a script steps through the result two
    // at a time. A file without tags gives an empty array.
    if (w.has("-tags")) {
        std::vector<std::string> texts;
        for (const render::ImageTag& tag : tags) {
            texts.push_back(tag.name);
            texts.push_back(tag.value);
        }
        return ok(Value::fromStringArray(std::move(texts)));
    }
    return ok(Value::fromIntArray({image.width, image.height}));
}

// Returns the four channel values of one pixel as floats. X and Y are parsed before the file is
// read, so a mistyped number does not cost a whole image read; their range can be checked only
// afterwards, when the size is known.
CommandOutcome imagePixel(const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem + "; usage: imagePixel PATH X Y");
    const std::vector<Value> args = spread(w.positional);
    if (args.size() != 3) return error("usage: imagePixel PATH X Y");
    int64_t x = 0, y = 0;
    if (!wholeNumber(args[1], x))
        return error("X must be a whole number, not '" + args[1].asString() + "'");
    if (!wholeNumber(args[2], y))
        return error("Y must be a whole number, not '" + args[2].asString() + "'");
    const std::string path = args[0].asString();
    render::Image image;
    ZStatus s = render::readImage(path, image);
    if (!s) return error(s.errorString().str());
    // Compared as int64_t, before the casts to int, so a huge X cannot wrap round to a column that
    // exists. In a 640x480 image X runs from 0 to 639 and Y from 0 to 479.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return error("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                     ") is outside the " + std::to_string(image.width) + "x" +
                     std::to_string(image.height) + " image '" + path + "'");
    const float* p = image.pixel(static_cast<int>(x), static_cast<int>(y));
    return ok(Value::fromFloatArray({p[0], p[1], p[2], p[3]}, true));
}

}  // namespace

// These handlers are passed as plain functions: they work on files and need no HostState.
void registerImageCommands(Dispatcher& dispatcher) {
    // The synopsis is the usage text without its "usage: ".
    dispatcher.addBuiltin("contactSheet", contactSheet, std::string(kContactSheetUsage).substr(7));
    dispatcher.addBuiltin("imageInfo", imageInfo, "imageInfo [-tags] PATH");
    dispatcher.addBuiltin("imagePixel", imagePixel, "imagePixel PATH X Y");
}

}  // namespace zinnor
