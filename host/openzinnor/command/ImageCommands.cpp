// Commands on image files: contactSheet assembles one from rendered images;
// imageInfo and imagePixel let scripts check what a render wrote.
#include "command/Dispatcher.h"
#include "render/ContactSheet.h"
#include "render/Image.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

CommandOutcome ok(Value v) {
    return CommandOutcome{true, std::move(v), {}};
}
CommandOutcome error(const std::string& message) {
    return CommandOutcome{false, {}, message};
}

/// A command's words: flags that each take one value, and the other words with
/// arrays spread into their elements.
struct Arguments {
    std::map<std::string, Value> values;
    std::vector<Value> positional;
    std::string problem;

    /// `flags` lists the accepted flags as {name, canonical name} pairs.
    Arguments(const std::vector<Word>& words, const std::map<std::string, std::string>& flags) {
        for (size_t i = 0; i < words.size(); ++i) {
            const Word& w = words[i];
            if (!w.isFlag) {
                if (w.value.isArray())
                    for (size_t k = 0; k < w.value.size(); ++k)
                        positional.push_back(w.value.element(k));
                else if (!w.value.isNone())
                    positional.push_back(w.value);
                continue;
            }
            const std::string given = w.value.asString();
            auto it = flags.find(given);
            if (it == flags.end()) {
                problem = "unknown flag '" + given + "'";
                return;
            }
            if (i + 1 >= words.size()) {
                problem = "flag '" + given + "' needs a value";
                return;
            }
            if (values.count(it->second)) {
                problem = "flag '" + it->second + "' is given twice";
                return;
            }
            values[it->second] = words[++i].value;
        }
    }
    const Value* value(const std::string& flag) const {
        auto it = values.find(flag);
        return it == values.end() ? nullptr : &it->second;
    }
};

/// A whole number from a value (an integer, a float without fraction, or text
/// that reads as one); false otherwise.
bool wholeNumber(const Value& v, int64_t& out) {
    Value number = v;
    if (!v.isNumber() && !Value::parseNumber(v.asString(), number)) return false;
    if (number.type() == Value::Type::Int) {
        out = number.asInt();
        return true;
    }
    const double d = number.asFloat();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e15) return false;
    out = static_cast<int64_t>(d);
    return true;
}

/// Reads flag `flag` as a whole number into `out` (left alone when the flag is absent).
bool numberFlag(const Arguments& a, const std::string& flag, int64_t& out, std::string& problem) {
    const Value* v = a.value(flag);
    if (!v) return true;
    if (wholeNumber(*v, out)) return true;
    problem = flag + " needs a whole number, not '" + v->asString() + "'";
    return false;
}

const char* kContactSheetUsage =
    "usage: contactSheet -o OUT.png|OUT.exr [-columns N] [-tile PIXELS] [-title TEXT] IMAGE LABEL "
    "[IMAGE LABEL...]";

CommandOutcome contactSheet(const std::vector<Word>& words) {
    Arguments a(words, {{"-o", "-o"},
                        {"-output", "-o"},
                        {"-columns", "-columns"},
                        {"-tile", "-tile"},
                        {"-title", "-title"}});
    if (!a.problem.empty()) return error(a.problem + "; " + kContactSheetUsage);
    const Value* out = a.value("-o");
    if (!out || out->asString().empty())
        return error(std::string("no output file given (-o); ") + kContactSheetUsage);
    const std::string output = out->asString();

    int64_t columns = 4, tile = 256;
    std::string problem;
    if (!numberFlag(a, "-columns", columns, problem) || !numberFlag(a, "-tile", tile, problem))
        return error(problem);
    if (columns < 1) return error("-columns must be at least 1, not " + std::to_string(columns));
    if (tile < render::kMinTile || tile > render::kMaxTile)
        return error("-tile must be " + std::to_string(render::kMinTile) + " to " +
                     std::to_string(render::kMaxTile) + " pixels, not " + std::to_string(tile));
    if (columns > INT32_MAX)
        columns = INT32_MAX;  // more than any sheet can hold: the grid is as wide as the images
    const std::string title = a.value("-title") ? a.value("-title")->asString() : "";

    if (a.positional.empty()) return error(std::string("no images given; ") + kContactSheetUsage);
    if (a.positional.size() % 2 != 0)
        return error("images and labels come in pairs, but " + std::to_string(a.positional.size()) +
                     " words were given (the last image has no label)");
    // An unwritable kind of file is refused before any image is read.
    const size_t dot = output.find_last_of('.'), slash = output.find_last_of('/');
    std::string lower = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                            ? ""
                            : output.substr(dot);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower != ".png" && lower != ".exr")
        return error("the output '" + output + "' must be a .png or .exr file");

    std::vector<std::string> paths, labels;
    for (size_t i = 0; i < a.positional.size(); i += 2) {
        paths.push_back(a.positional[i].asString());
        labels.push_back(a.positional[i + 1].asString());
    }
    render::Image sheet;
    ZStatus s = render::makeContactSheet(paths, labels, static_cast<int>(columns),
                                         static_cast<int>(tile), title, sheet);
    if (!s) return error(s.errorString().str());
    s = render::writeImage(sheet, output);
    if (!s) return error(s.errorString().str());
    return ok(Value::fromString(output));
}

CommandOutcome imageInfo(const std::vector<Word>& words) {
    Arguments a(words, {});
    if (!a.problem.empty()) return error(a.problem + "; usage: imageInfo PATH");
    if (a.positional.size() != 1) return error("usage: imageInfo PATH");
    render::Image image;
    ZStatus s = render::readImage(a.positional[0].asString(), image);
    if (!s) return error(s.errorString().str());
    return ok(Value::fromIntArray({image.width, image.height}));
}

CommandOutcome imagePixel(const std::vector<Word>& words) {
    Arguments a(words, {});
    if (!a.problem.empty()) return error(a.problem + "; usage: imagePixel PATH X Y");
    if (a.positional.size() != 3) return error("usage: imagePixel PATH X Y");
    int64_t x = 0, y = 0;
    if (!wholeNumber(a.positional[1], x))
        return error("X must be a whole number, not '" + a.positional[1].asString() + "'");
    if (!wholeNumber(a.positional[2], y))
        return error("Y must be a whole number, not '" + a.positional[2].asString() + "'");
    const std::string path = a.positional[0].asString();
    render::Image image;
    ZStatus s = render::readImage(path, image);
    if (!s) return error(s.errorString().str());
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return error("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                     ") is outside the " + std::to_string(image.width) + "x" +
                     std::to_string(image.height) + " image '" + path + "'");
    const float* p = image.pixel(static_cast<int>(x), static_cast<int>(y));
    return ok(Value::fromFloatArray({p[0], p[1], p[2], p[3]}, true));
}

}  // namespace

void registerImageCommands(Dispatcher& dispatcher) {
    dispatcher.addBuiltin("contactSheet", contactSheet);
    dispatcher.addBuiltin("imageInfo", imageInfo);
    dispatcher.addBuiltin("imagePixel", imagePixel);
}

}  // namespace zinnor
