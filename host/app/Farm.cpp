// Batch rendering and render farms. `zinnor --render SCENE ...` opens a saved
// scene and renders a range of its frames, going on past a frame that fails and
// naming the failures at the end. `zinnor farm submit` hands a range to Slurm
// as a job array (one task per chunk of frames, each running `zinnor
// --render`) followed by a check job; `farm submit --missing` finds the frames
// on disk that are absent, unreadable or from another scene or build and
// submits only those; `farm check` is what the check job runs; `farm status`
// summarises a job's tasks. Every image records the scene file's digest, its
// frame and the build's version in its header, which is how the check tells a
// good frame from a stale one.
//
// User values reach the generated batch script only single-quoted in its shell
// body, or, for the few that Slurm reads from its directives (partition, time
// limit, log folder), after a check that they hold nothing that needs quoting.
// Slurm's commands are run directly, with their arguments as a list, never
// through a shell.
#include "Farm.h"

#include "BuildVersion.h"
#include "Sha256.h"

#include <Foundation/ZString.h>
#include <Foundation/ZStringArray.h>
#include <OpenZinnor/ZApplication.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Renders frame ranges in this process, or hands them to Slurm through sbatch, and judges the
// images on disk by the tags written into them. runBatchOrFarm picks the command, splitArgs and
// readFrames turn its words into a frame list, and a Host guard must be alive before Host::run
// executes command text. farmSubmit writes two bash scripts that call this same program again:
// array tasks come back through batchRender and the check job through farmCheck. The tag names,
// the script's case lines and the task-count comment are shared text formats, written in one
// function and read back in another.
extern char** environ;

namespace zinnor::app {

const char kBatchUsage[] =
    "       zinnor [--plugin-path DIR]... --render SCENE -s START -e END [-by N] -o PATH.####.exr\n"
    "              [-camera CAM] [-w W] [-h H] [-aa N] [-n WORKERS]\n"
    "       zinnor [--plugin-path DIR]... farm submit|check|status ...   (zinnor farm --help)\n";

namespace {

// The tags every rendered frame carries.
const char kSceneTag[] = "zinnorSceneDigest";
// batchRender writes the three names with -tag and inspect looks them up again under the same
// constants. After a change of name, images already on disk would no longer match: without its
// scene tag a frame counts as rendered from another scene, and --missing would submit it again.
const char kFrameTag[] = "zinnorFrame";
const char kVersionTag[] = "zinnorVersion";

// A longer sequence is a typing error, as for the render command.
constexpr long long kMostFrames = 1000000;
// Frame numbers lie between minus and plus this value, so a difference such as last - first + 1
// stays near two thousand million at most and cannot overflow a long long.
constexpr long long kLatestFrame = 1000000000;
// The usage text below states this number too, so the two change together.
constexpr int kDefaultChunk = 10;
// The comment of an array job: how many tasks it was submitted with.
const char kTasksComment[] = "zinnor-farm-tasks=";

const char kFarmUsage[] =
    "usage: zinnor [--plugin-path DIR]... farm submit SCENE -s START -e END [-by N] -o "
    "PATH.####.exr\n"
    "                  [--chunk K] [--partition P] [--cpus C] [--time LIMIT] [--hold]\n"
    "                  [--missing] [--dry-run] [-camera CAM] [-w W] [-h H] [-aa N]\n"
    "       zinnor farm status JOBID...\n"
    "       zinnor farm check SCENE -s START -e END [-by N] -o PATH.####.exr [--sheet PATH]\n"
    "\n"
    "submit writes a Slurm batch script that renders the frames as a job array, one\n"
    "task per chunk of K frames (10 by default), and submits it with sbatch, then a\n"
    "check job that runs once every task has ended: it checks the whole sequence and\n"
    "writes a contact sheet of it. Each task asks for C CPUs (--cpus-per-task) and\n"
    "renders with that many workers; without --cpus it takes a whole node. Logs go\n"
    "beside the images. The scene, the plug-in folders and the output folder must be\n"
    "on a filesystem that every node sees under the same path.\n"
    "\n"
    "  --missing  submit only the frames of the range that are absent, unreadable, or\n"
    "             were rendered from another scene file or by another build\n"
    "  --dry-run  print the scripts and the sbatch commands; submit nothing\n"
    "  --hold     submit the array held (release it with scontrol release JOBID)\n"
    "\n"
    "status summarises a job's tasks through scontrol, or sacct once scontrol has\n"
    "forgotten the job; a failed task's log is quoted. check exits 1 when a frame of\n"
    "the range is not good.\n";

// --- small helpers ----------------------------------------------------------------

int fail(const std::string& message, int status = 1) {
    // The message goes to standard error and the return value becomes the command's result, so
    // callers can write return fail(...). Status 1 stands for work that failed, while usageError
    // returns 2 for a wrong command line.
    std::fprintf(stderr, "zinnor: %s\n", message.c_str());
    return status;
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "zinnor: %s\n%s", message.c_str(), kFarmUsage);
    return 2;
}

/// A whole number written in full (an optional minus sign and digits), within limits.
bool wholeNumber(const std::string& text, long long low, long long high, long long& out) {
    // The longest long long takes 19 digits and a sign, so 20 characters are enough. The digit
    // loop below is stricter than strtoll, which would also take leading blanks and a plus sign.
    if (text.empty() || text.size() > 20) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise be taken for a new one. Twenty nines pass the length and digit tests and are
    // caught here as ERANGE.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    // The result is written on success alone. Callers rely on that to keep a default: the chunk
    // size stays 10 and the submitted task count stays 0 when nothing valid was read.
    out = v;
    return true;
}

bool readFile(const std::string& path, std::string& bytes, std::string& why) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        why = std::strerror(errno);
        return false;
    }
    // The type is tested before opening, because fopen on a named pipe could wait for a writer and
    // a folder can open yet fail at the first read.
    if (!S_ISREG(info.st_mode)) {
        why = "not a regular file";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    bytes.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    // fread returns 0 both at the end of the file and on an error, so the stream has to be asked
    // which it was while it is still open.
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) why = "reading failed";
    return !bad;
}

bool isFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string currentFolder() {
    std::vector<char> buf(PATH_MAX + 1);
    if (::getcwd(buf.data(), buf.size()) == nullptr) return ".";
    return buf.data();
}

/// `path` made absolute against the current folder (no links resolved: the
/// nodes see the shared filesystem under the names the user gave).
std::string absolute(const std::string& path) {
    // Text is joined but not normalised: in /proj, "./shots/a.####.exr" becomes
    // "/proj/shots/a.####.exr", while "../a.exr" becomes "/proj/../a.exr". Leading "./" pairs are
    // dropped, and the root folder gets no second slash.
    if (!path.empty() && path[0] == '/') return path;
    std::string base = currentFolder();
    std::string rest = path;
    while (rest.rfind("./", 0) == 0) rest = rest.substr(2);
    if (rest.empty() || rest == ".") return base;
    return base + (base == "/" ? "" : "/") + rest;
}

// The result can be handed to makeFolders as it is: "a.exr" gives ".", "/a.exr" gives "/" and
// "/x/a.exr" gives "/x".
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates the path from the top down, one mkdir for each prefix: "/a/b" tries "/a" and then
// "/a/b". The empty prefix before a leading slash, and empty text, are skipped.
bool makeFolders(const std::string& folder, std::string& why) {
    std::string sofar;
    size_t at = 0;
    while (at <= folder.size()) {
        size_t slash = folder.find('/', at);
        if (slash == std::string::npos) slash = folder.size();
        sofar = folder.substr(0, slash);
        at = slash + 1;
        if (sofar.empty()) continue;
        // EEXIST counts as success, which covers folders that were there before and also array
        // tasks on several nodes creating the same folder at the same moment.
        if (::mkdir(sofar.c_str(), 0777) != 0 && errno != EEXIST) {
            why = "cannot create the folder '" + sofar + "': " + std::strerror(errno);
            return false;
        }
    }
    // mkdir reports EEXIST for a plain file of that name as well, so the finished path is looked
    // at once more before it is called a folder.
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        why = "'" + folder + "' is not a folder";
        return false;
    }
    return true;
}

/// A string literal of the command language.
std::string langQuote(const std::string& text) {
    // Quotes and backslashes are escaped so that a path or camera name cannot end the literal
    // early and have its remainder read as command text. Line breaks, tabs and carriage returns
    // are written as escapes.
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

/// A word of the shell: single-quoted, with each ' written as '\''.
std::string shellQuote(const std::string& text) {
    // The shell expands nothing between single quotes, so the quote itself is the one character to
    // treat: the quoting is closed, an escaped quote is added, and the quoting is opened again.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

/// Whether `text` holds a control character (a newline would end a line of the script).
bool hasControl(const std::string& text) {
    // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative, thus
    // below 0x20, and an accented path would be refused.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

/// The first character of `text` outside `allowed` (letters and digits are
/// always allowed), or 0 when there is none.
char outside(const std::string& text, const char* allowed) {
    // The ranges are spelled out instead of using isalnum, so the answer does not depend on the
    // locale, and the bytes of non-ASCII letters count as outside.
    for (char c : text) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && std::strchr(allowed, c) == nullptr) return c == 0 ? '?' : c;
    }
    return 0;
}

std::string shownChar(char c) {
    if (c == ' ') return "a space";
    if (static_cast<unsigned char>(c) < 0x20) return "a control character";
    return std::string("'") + c + "'";
}

// --- frames --------------------------------------------------------------------

/// Frames as "1-4,7,9-12": runs of consecutive frames as FIRST-LAST.
std::string rangesText(const std::vector<long long>& frames) {
    // Needs ascending frames. The frames 1,2,3,4,7,9,10 give "1-4,7,9-10", and 1,3,5 give "1,3,5"
    // because a run needs neighbours exactly one apart. parseRanges reads this text back, negative
    // runs such as "-3--1" included, which is how a list of frames travels through the batch
    // script.
    std::string out;
    for (size_t i = 0; i < frames.size();) {
        size_t j = i;
        while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1) ++j;
        if (!out.empty()) out += ',';
        out += std::to_string(frames[i]);
        if (j > i) out += "-" + std::to_string(frames[j]);
        i = j + 1;
    }
    return out;
}

/// The same list with ", " between runs, for messages.
std::string rangesShown(const std::vector<long long>& frames);

/// "frame 3" or "frames 1-4, 7".
std::string framesNamed(const std::vector<long long>& frames) {
    return (frames.size() == 1 ? "frame " : "frames ") + rangesShown(frames);
}

std::string rangesShown(const std::vector<long long>& frames) {
    std::string text = rangesText(frames), out;
    for (char c : text) out += c == ',' ? std::string(", ") : std::string(1, c);
    return out;
}

/// Reads "1-4,7,9-12" (negative frames as "-3--1"): sorted, each frame once.
bool parseRanges(const std::string& text, std::vector<long long>& out, std::string& why) {
    // The set both sorts and removes repeats, so "4,1-4" yields 1,2,3,4 and the result suits
    // rangesText.
    std::set<long long> frames;
    size_t at = 0;
    // Takes an optional minus sign and the digits after it, and moves on past them. In "-3--1" the
    // first call takes "-3", the loop then consumes one '-' as the range mark, and the second call
    // takes "-1".
    auto number = [&](long long& v) {
        const size_t from = at;
        if (at < text.size() && text[at] == '-') ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return wholeNumber(text.substr(from, at - from), -kLatestFrame, kLatestFrame, v);
    };
    while (at < text.size()) {
        long long first = 0, last = 0;
        // A break anywhere in this loop leads to the general message at the end, with out left
        // untouched.
        if (!number(first)) break;
        last = first;
        if (at < text.size() && text[at] == '-') {
            ++at;
            if (!number(last) || last < first) break;
        }
        // Tested before anything is inserted, so "1-1000000000" is refused without filling memory.
        // Frames that an earlier range already brought are counted again here.
        if (last - first + 1 + static_cast<long long>(frames.size()) > kMostFrames) {
            why = "that is more than 1000000 frames";
            return false;
        }
        for (long long f = first; f <= last; ++f) frames.insert(f);
        if (at == text.size()) {
            out.assign(frames.begin(), frames.end());
            return true;
        }
        if (text[at] != ',') break;
        // After a comma another number has to follow. In "1,2," the loop ends here with nothing
        // left to read and falls through to the error, as empty text does.
        ++at;
    }
    why = "--frames needs frames and ranges such as 1-4,7,9-12, not '" + text + "'";
    return false;
}

/// Where a sequence's frame number goes in its file names: the last run of '#'.
struct FramePattern {
    std::string path;
    // The position npos marks a path without any '#'. of() and sheet() cut the path at this
    // position and need a valid pattern; commands get that assurance from checkPattern before they
    // build one.
    size_t at = std::string::npos, digits = 0;

    explicit FramePattern(std::string p = "") : path(std::move(p)) {
        // Searching from the end keeps earlier runs as plain text: in "v###_a.####.exr" the run
        // starts at 7 and is 4 wide, and the "###" after the v stays in the file name.
        const size_t last = path.find_last_of('#');
        if (last == std::string::npos) return;
        size_t first = last;
        while (first > 0 && path[first - 1] == '#') --first;
        at = first;
        digits = last - first + 1;
    }
    bool valid() const { return at != std::string::npos; }
    /// The frame's file: the run replaced by the number with leading zeros to
    /// the run's width, as the render command names it.
    std::string of(long long frame) const {
        // The digits are padded first and the sign is put in front afterwards, so with "####"
        // frame 7 gives 0007 and frame -7 gives -0007. A number wider than the run is written in
        // full: 12345 stays 12345.
        std::string number = std::to_string(frame < 0 ? -frame : frame);
        if (number.size() < digits) number.insert(0, digits - number.size(), '0');
        if (frame < 0) number.insert(0, 1, '-');
        return path.substr(0, at) + number + path.substr(at + digits);
    }
    /// The sequence's contact sheet: the run replaced by "sheet", as a PNG.
    std::string sheet() const {
        // "/out/shot.####.exr" becomes "/out/shot.sheet.exr" and then "/out/shot.sheet.png", which
        // no frame number can produce.
        std::string name = path.substr(0, at) + "sheet" + path.substr(at + digits);
        const size_t dot = name.find_last_of('.');
        // The old extension goes only if its dot lies inside the file name and does not begin it.
        // Without a slash, npos + 1 wraps to 0, so the same comparison also works for a bare name.
        if (dot != std::string::npos && dot > name.find_last_of('/') + 1) name.resize(dot);
        return name + ".png";
    }
};

// The dot belongs to the result: "shot.####.EXR" gives ".exr". Taking the file name first keeps a
// dot in a folder name from being found.
std::string lowerExtension(const std::string& path) {
    const std::string name = fileNameOf(path);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return "";
    std::string ext = name.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// --- options ---------------------------------------------------------------------

/// A command line of flags with values, switches and positional words.
struct Args {
    std::map<std::string, std::string> values;
    std::set<std::string> switches;
    std::vector<std::string> positional;

    bool has(const std::string& flag) const { return values.count(flag) || switches.count(flag); }
    // A flag given with an empty value and a flag left out look the same here, so callers ask
    // has() first where the difference matters.
    std::string value(const std::string& flag, const std::string& fallback = "") const {
        auto it = values.find(flag);
        return it == values.end() ? fallback : it->second;
    }
};

/// Splits `words` by the flags taking a value and the switches; false with
/// `why` for an unknown flag, a flag without its value or a flag given twice.
bool splitArgs(const std::vector<std::string>& words, const std::set<std::string>& withValue,
               const std::set<std::string>& switches, Args& out, std::string& why) {
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // A dash followed by a digit is a word, not an option, so a stray "-5" ends up among the
        // positional words, where the callers' count of one scene file rejects it. A lone "-" is
        // treated the same way.
        if (w.size() > 1 && w[0] == '-' && !(w[1] >= '0' && w[1] <= '9')) {
            if (withValue.count(w)) {
                if (i + 1 >= words.size()) {
                    why = "option " + w + " needs a value";
                    return false;
                }
                if (out.values.count(w)) {
                    why = "option " + w + " is given twice";
                    return false;
                }
                // The next word is taken whatever it looks like, which is what lets "-s -5" name a
                // negative frame.
                out.values[w] = words[++i];
            } else if (switches.count(w)) {
                out.switches.insert(w);
            } else {
                why = "unknown option " + w;
                return false;
            }
        } else {
            out.positional.push_back(w);
        }
    }
    return true;
}

/// The frames of a request: -s/-e/-by, or --frames LIST where it is allowed.
struct FrameRequest {
    long long start = 0, end = 0, by = 1;
    // frames is filled in both forms and is what the work runs over. start, end and by have a
    // meaning only while this is true; they serve messages and the -s/-e/-by form written into
    // scripts.
    bool isRange = true;
    std::vector<long long> frames;
};

bool readFrames(const Args& a, FrameRequest& r, std::string& why) {
    if (a.has("--frames")) {
        // --frames excludes the range flags altogether, so neither form can silently override the
        // other. farm submit does not list --frames among its flags, so splitArgs refuses it
        // there.
        if (a.has("-s") || a.has("-e") || a.has("-by")) {
            why = "give either --frames or -s/-e/-by, not both";
            return false;
        }
        r.isRange = false;
        return parseRanges(a.value("--frames"), r.frames, why);
    }
    if (!a.has("-s") || !a.has("-e")) {
        why = "the frames are needed: -s START -e END [-by N]";
        return false;
    }
    for (const char* flag : {"-s", "-e", "-by"}) {
        // Reached for -by alone, since the other two were required above; the step then keeps its
        // default of 1.
        if (!a.has(flag)) continue;
        long long v = 0;
        if (!wholeNumber(a.value(flag), std::string(flag) == "-by" ? 1 : -kLatestFrame,
                         kLatestFrame, v)) {
            why = std::string(flag) +
                  (std::string(flag) == "-by" ? " needs a whole step of at least 1"
                                              : " needs a whole frame number") +
                  " (within 1e9), not '" + a.value(flag) + "'";
            return false;
        }
        (std::string(flag) == "-s" ? r.start : std::string(flag) == "-e" ? r.end : r.by) = v;
    }
    if (r.end < r.start) {
        why = "the end frame " + std::to_string(r.end) + " is before the start frame " +
              std::to_string(r.start);
        return false;
    }
    // The count is computed before the list is built: 1 to 10 by 3 gives 9 / 3 + 1 = 4 frames,
    // namely 1, 4, 7 and 10.
    if ((r.end - r.start) / r.by + 1 > kMostFrames) {
        why = "that is more than 1000000 frames";
        return false;
    }
    // The end frame is included only when the step lands on it: 1 to 10 by 4 gives 1, 5 and 9,
    // while r.end still holds 10.
    for (long long f = r.start; f <= r.end; f += r.by) r.frames.push_back(f);
    return true;
}

std::string requestText(const FrameRequest& r) {
    if (!r.isRange) return framesNamed(r.frames);
    std::string out = "frames " + std::to_string(r.start) + "-" + std::to_string(r.end);
    if (r.by != 1) out += " by " + std::to_string(r.by);
    return out;
}

/// The output pattern: a run of '#' for the frame number, a .png or .exr name.
bool checkPattern(const std::string& path, std::string& why) {
    // Only the file name is searched, so a '#' in a folder name does not satisfy the rule. As
    // FramePattern uses the last run in the path, the number then falls in the file name and the
    // whole sequence shares one folder, the one that gets created.
    if (!FramePattern(fileNameOf(path)).valid()) {
        why =
            "the output name needs a run of '#' where the frame number goes (as in "
            "name.####.exr), not '" +
            path + "'";
        return false;
    }
    const std::string ext = lowerExtension(path);
    if (ext != ".png" && ext != ".exr") {
        why = "the output '" + path + "' must be a .png or .exr file";
        return false;
    }
    return true;
}

/// The view options passed on to the render command, checked.
struct View {
    // The words are flag and value in turn. batchRender steps through them two at a time and
    // quotes only the second, so whatever is added here has to come as a pair.
    std::vector<std::string> words;  ///< as given on the command line
};

bool readView(const Args& a, View& v, std::string& why) {
    if (a.has("-camera")) {
        const std::string cam = a.value("-camera");
        if (cam.empty() || hasControl(cam)) {
            why = "-camera needs a camera name";
            return false;
        }
        v.words.insert(v.words.end(), {"-camera", cam});
    }
    for (const char* flag : {"-w", "-h", "-aa"}) {
        if (!a.has(flag)) continue;
        long long n = 0;
        if (!wholeNumber(a.value(flag), 1, 1000000, n)) {
            why = std::string(flag) + " needs a whole number from 1, not '" + a.value(flag) + "'";
            return false;
        }
        // The parsed number is written back instead of the user's text, so "0640" is passed on as
        // "640".
        v.words.insert(v.words.end(), {flag, std::to_string(n)});
    }
    return true;
}

// --- running programs --------------------------------------------------------------

struct Ran {
    // While this is false, status stays -1 and the outputs are empty, except that err holds the
    // system's reason when the program could not be spawned. Callers look at started before they
    // trust status.
    bool started = false;
    int status = -1;  ///< the exit status, or 128 + signal
    std::string out, err;
};

/// Runs `argv` (found on PATH) with `input` on its standard input, collecting
/// both its outputs. No shell is involved.
Ran runProgram(const std::vector<std::string>& argv, const std::string& input = "") {
    Ran ran;
    // Each pair holds the read end at 0 and the write end at 1. Close-on-exec keeps the child from
    // inheriting the parent's ends; a child that held in[1] itself would never see the end of its
    // own input. The copies made by dup2 for descriptors 0 to 2 do not carry the flag.
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return ran;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return ran;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        return ran;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers refer to the caller's strings, which outlive the call. The const_cast only
    // meets the C signature; posix_spawnp does not alter the arguments.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    // Next the parent closes its copies of the child's ends. As long as it held out[1] or err[1]
    // open, reading the other end would never report the end of the data and the loop below would
    // not finish.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        for (int fd : {in[1], out[0], err[0]}) ::close(fd);
        // posix_spawnp returns its error number instead of setting errno, hence strerror of the
        // returned value.
        ran.err = std::strerror(spawned);
        return ran;
    }
    ran.started = true;
    // Feed the input and drain both outputs together, so that neither side waits on a full pipe.
    size_t written = 0;
    int inFd = in[1];
    // With nothing to send, the write end is closed at once, so a program that reads its standard
    // input sees the end immediately. Otherwise the end is made non-blocking, so that a long
    // script is written in the portions the pipe can take.
    if (input.empty()) {
        ::close(inFd);
        inFd = -1;
    } else {
        ::fcntl(inFd, F_SETFL, ::fcntl(inFd, F_GETFL) | O_NONBLOCK);
    }
    int outFd = out[0], errFd = err[0];
    // A descriptor set to -1 is finished and left out of the next poll. The loop runs until the
    // input is sent and both outputs have ended, so it can outlast the program itself if a child
    // of that program keeps an output open.
    while (outFd >= 0 || errFd >= 0 || inFd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
        if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            // A hang-up is reported in revents even though only POLLIN was asked for. The read
            // below then returns 0, and that closes the descriptor.
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == inFd) {
                const ssize_t w = ::write(inFd, input.data() + written, input.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                if (w < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
                if (written >= input.size()) {
                    ::close(inFd);
                    inFd = -1;
                }
                continue;
            }
            char buf[8192];
            const ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
            if (r > 0) {
                (fds[i].fd == outFd ? ran.out : ran.err).append(buf, static_cast<size_t>(r));
            } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(fds[i].fd);
                (fds[i].fd == outFd ? outFd : errFd) = -1;
            }
        }
    }
    for (int fd : {inFd, outFd, errFd})
        if (fd >= 0) ::close(fd);
    int status = 0;
    // The child is collected after its outputs have been drained. Waiting first could hang, with
    // the child blocked on a full pipe and the parent blocked here.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Follows the shell's convention: a program ended by signal 9 gives 137, which keeps it apart
    // from ordinary small exit codes.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ran;
}

std::string lastLine(const std::string& text) {
    // Trailing blanks and empty lines are skipped first, so "a\nb\n\n" gives "b". Text of nothing
    // but blanks gives an empty string.
    size_t end = text.find_last_not_of("\r\n \t");
    if (end == std::string::npos) return "";
    size_t start = text.find_last_of('\n', end);
    start = start == std::string::npos ? 0 : start + 1;
    return text.substr(start, end - start + 1);
}

std::string commandLine(const std::vector<std::string>& argv) {
    std::string out;
    for (const std::string& a : argv) {
        if (!out.empty()) out += ' ';
        // The result is only for showing; runProgram gets the words as a list. Plain words stay
        // bare for legibility, and an empty word has to be quoted or it would vanish.
        const bool plain = outside(a, "_-./=:,+@%") == 0 && !a.empty();
        out += plain ? a : shellQuote(a);
    }
    return out;
}

// --- the host ----------------------------------------------------------------------

/// The host started with the plug-in folders of the command line.
struct Host {
    // Ties the host's life to a scope: each return after the guard is declared also shuts the
    // application down. run() is static and uses the application as a whole, so a Host has to
    // exist while it is called.
    explicit Host(const std::vector<std::string>& pluginFolders) {
        ZStringArray folders;
        for (const std::string& f : pluginFolders) folders.append(ZString(f));
        ZApplication::initialize(folders);
    }
    ~Host() {
        std::fflush(stdout);
        ZApplication::shutdown();
    }
    // A copy would shut the application down a second time when it was destroyed.
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    /// Runs a text; the host reports a failure itself on standard error, and
    /// `error` receives its message without the "source:line:column: " before it.
    static bool run(const std::string& text, const char* source, std::string* result = nullptr,
                    std::string* error = nullptr) {
        ZString shown;
        const ZStatus s = ZApplication::execute(ZString(text), ZString(source), &shown);
        if (result) *result = shown.str();
        if (error && !s) {
            std::string message = s.errorString().str();
            // For the source "--render", the message "--render:1:1: no such file" is cut after the
            // first ": " that follows the source name, leaving "no such file". A message without
            // that prefix is passed on unchanged.
            const std::string where = std::string(source) + ":";
            if (message.rfind(where, 0) == 0) {
                const size_t after = message.find(": ", where.size());
                if (after != std::string::npos) message = message.substr(after + 2);
            }
            *error = message;
        }
        return static_cast<bool>(s);
    }
};

/// The scene file's digest, as frames record it.
bool sceneDigest(const std::string& scene, std::string& digest, std::string& why) {
    std::string bytes;
    if (!readFile(scene, bytes, why)) {
        why = "cannot read the scene '" + scene + "': " + why;
        return false;
    }
    // The digest covers the file's bytes and not the scene's meaning, so saving the scene with any
    // difference at all makes earlier frames count as coming from another scene.
    digest = sha256Hex(bytes);
    return true;
}

// --- zinnor --render ---------------------------------------------------------------

int batchRender(const std::vector<std::string>& pluginFolders,
                const std::vector<std::string>& words) {
    Args a;
    std::string why;
    if (!splitArgs(words, {"-s", "-e", "-by", "--frames", "-o", "-camera", "-w", "-h", "-aa", "-n"},
                   {}, a, why))
        return usageError(why);
    if (a.positional.size() != 1)
        return usageError("--render takes one scene file, then its options");
    const std::string scene = a.positional[0];
    FrameRequest request;
    View view;
    if (!readFrames(a, request, why) || !readView(a, view, why)) return usageError(why);
    if (!a.has("-o")) return usageError("the output is needed: -o PATH.####.exr");
    const std::string pattern = a.value("-o");
    if (!checkPattern(pattern, why)) return usageError(why);
    if (a.has("-n")) {
        long long n = 0;
        if (!wholeNumber(a.value("-n"), 1, 1024, n))
            return usageError("-n needs a whole number of workers from 1 to 1024, not '" +
                              a.value("-n") + "'");
        view.words.insert(view.words.end(), {"-n", std::to_string(n)});
    }

    // The command line has been checked in full by now, so a usage error costs no host start.
    Host host(pluginFolders);
    const std::vector<long long>& frames = request.frames;
    std::string digest;
    if (!sceneDigest(scene, digest, why)) {
        std::fprintf(stderr, "zinnor: %s\n", why.c_str());
        // The reason is printed first and the frames last on purpose of order: the array's log
        // takes both streams, and farm status quotes the log's last line, which should say which
        // frames were lost.
        return fail(framesNamed(frames) + " failed: the scene cannot be read");
    }
    if (!makeFolders(folderOf(pattern), why)) {
        std::fprintf(stderr, "zinnor: %s\n", why.c_str());
        return fail(framesNamed(frames) + " failed: the output folder cannot be made");
    }
    // The scene is opened once and then serves all the frames of this run. If opening fails there
    // is nothing to render, so every requested frame is reported as failed.
    if (!Host::run("file -open " + langQuote(scene) + ";", "--render", nullptr, &why))
        return fail(framesNamed(frames) + " failed: " + why);
    std::printf("zinnor: rendering %s of %s (scene %s, build %s)\n", requestText(request).c_str(),
                scene.c_str(), digest.substr(0, 12).c_str(), kBuildVersion);
    std::fflush(stdout);

    // Holds the part of the command that is the same for each frame, the scene and version tags
    // included. The frame tag and the -s and -e values differ and are added in the loop.
    std::string common;
    // The view's words come in flag and value pairs; a flag stays a bare word.
    for (size_t i = 0; i + 1 < view.words.size(); i += 2)
        common += " " + view.words[i] + " " + langQuote(view.words[i + 1]);
    common += " -o " + langQuote(pattern) + " -quiet -tag " + kSceneTag + " " + langQuote(digest) +
              " -tag " + kVersionTag + " " + langQuote(kBuildVersion);
    const FramePattern names(pattern);
    std::vector<long long> failed;
    // Each frame is a render command of its own, with the start equal to the end. One command for
    // the range could not tell which frame failed, nor carry a different frame tag for each image.
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string f = std::to_string(frames[i]);
        const bool ok = Host::run("render" + common + " -tag " + kFrameTag + " " + langQuote(f) +
                                      " -s " + f + " -e " + f + ";",
                                  "--render");
        if (ok) {
            std::printf("zinnor: frame %s (%zu of %zu) written to %s\n", f.c_str(), i + 1,
                        frames.size(), names.of(frames[i]).c_str());
        } else {
            failed.push_back(frames[i]);
            std::printf("zinnor: frame %s (%zu of %zu) failed\n", f.c_str(), i + 1, frames.size());
        }
        // Standard output is buffered in blocks when it goes to a log file. Without this flush the
        // progress lines could land after the closing message on standard error, and the log's
        // last line would no longer be the summary.
        std::fflush(stdout);
    }
    if (!failed.empty())
        return fail(std::to_string(failed.size()) + " of " + std::to_string(frames.size()) +
                    " frames failed: " + rangesShown(failed));
    return 0;
}

// --- checking a sequence on disk ------------------------------------------------------

enum class Verdict { Good, Absent, Unreadable, OtherScene, OtherBuild, OtherFrame };

struct FrameState {
    long long frame = 0;
    Verdict verdict = Verdict::Good;
    std::string detail;
};

/// Looks at each frame's file: absent, unreadable, or its tags against the
/// scene's digest, the frame and this build. The host reports unreadable files
/// on standard error as it reads them.
std::vector<FrameState> inspect(const std::vector<long long>& frames, const FramePattern& names,
                                const std::string& digest) {
    // The result has one state for each frame, in the order asked for, which report and framesWith
    // keep. Verdicts start as Good and change only when a test fails.
    std::vector<FrameState> states;
    for (long long frame : frames) {
        FrameState s;
        s.frame = frame;
        const std::string file = names.of(frame);
        std::string shown;
        if (!isFile(file)) {
            s.verdict = Verdict::Absent;
        } else if (!Host::run("imageInfo -tags " + langQuote(file) + ";", "farm check", &shown)) {
            s.verdict = Verdict::Unreadable;
        } else {
            // name value name value ...; our values hold no spaces.
            std::map<std::string, std::string> tags;
            std::vector<std::string> tokens;
            size_t at = 0;
            while (at < shown.size()) {
                size_t space = shown.find(' ', at);
                if (space == std::string::npos) space = shown.size();
                tokens.push_back(shown.substr(at, space - at));
                at = space + 1;
            }
            // Pairs are taken two at a time and a leftover word is ignored. emplace keeps the
            // first value if a name comes twice.
            for (size_t i = 0; i + 1 < tokens.size(); i += 2)
                tags.emplace(tokens[i], tokens[i + 1]);
            // The first mismatch decides, in the order scene, frame, build. A tag that is not
            // there reads as an empty string and so counts as a mismatch; an image without any of
            // the tags is reported as another scene's.
            if (tags[kSceneTag] != digest) {
                s.verdict = Verdict::OtherScene;
                s.detail =
                    tags[kSceneTag].empty() ? "no scene recorded" : tags[kSceneTag].substr(0, 12);
            } else if (tags[kFrameTag] != std::to_string(frame)) {
                s.verdict = Verdict::OtherFrame;
                s.detail = tags[kFrameTag];
            } else if (tags[kVersionTag] != kBuildVersion) {
                s.verdict = Verdict::OtherBuild;
                s.detail = tags[kVersionTag];
            }
        }
        states.push_back(s);
    }
    return states;
}

std::vector<long long> framesWith(const std::vector<FrameState>& states, Verdict v) {
    std::vector<long long> out;
    for (const FrameState& s : states)
        if (s.verdict == v) out.push_back(s.frame);
    return out;
}

/// One line per kind of fault; returns the frames that are not good.
std::vector<long long> report(const std::vector<FrameState>& states, FILE* to) {
    // Each kind gets a line only if some frame has it. A new Verdict needs a row here too, or its
    // frames would be returned as bad without being named.
    const struct {
        Verdict verdict;
        const char* what;
    } kinds[] = {
        {Verdict::Absent, "absent"},
        {Verdict::Unreadable, "unreadable"},
        {Verdict::OtherScene, "rendered from another scene file"},
        {Verdict::OtherFrame, "holding another frame"},
        {Verdict::OtherBuild, "rendered by another build"},
    };
    for (const auto& kind : kinds) {
        const std::vector<long long> frames = framesWith(states, kind.verdict);
        if (!frames.empty()) std::fprintf(to, "  %s: %s\n", kind.what, rangesShown(frames).c_str());
    }
    std::vector<long long> bad;
    for (const FrameState& s : states)
        if (s.verdict != Verdict::Good) bad.push_back(s.frame);
    return bad;
}

int farmCheck(const std::vector<std::string>& pluginFolders,
              const std::vector<std::string>& words) {
    Args a;
    std::string why;
    if (!splitArgs(words, {"-s", "-e", "-by", "--frames", "-o", "--sheet"}, {}, a, why))
        return usageError(why);
    if (a.positional.size() != 1) return usageError("farm check takes one scene file");
    const std::string scene = a.positional[0];
    FrameRequest request;
    if (!readFrames(a, request, why)) return usageError(why);
    if (!a.has("-o")) return usageError("the output is needed: -o PATH.####.exr");
    const std::string pattern = a.value("-o");
    if (!checkPattern(pattern, why)) return usageError(why);
    std::string digest;
    // The digest is taken before the host starts, so an unreadable scene ends the check early.
    if (!sceneDigest(scene, digest, why)) return fail(why);

    Host host(pluginFolders);
    const FramePattern names(pattern);
    const std::vector<FrameState> states = inspect(request.frames, names, digest);
    const std::vector<long long> good = framesWith(states, Verdict::Good);
    std::printf("zinnor: %zu of %zu frames of %s are good (scene %s, build %s)\n", good.size(),
                states.size(), pattern.c_str(), digest.substr(0, 12).c_str(), kBuildVersion);
    const std::vector<long long> bad = report(states, stdout);

    // The sheet shows the good frames alone and is skipped when there are none. Failing to write
    // it is reported but does not change the exit status, which depends on the frames only.
    if (a.has("--sheet") && !good.empty()) {
        const std::string sheet = a.value("--sheet");
        std::string text = "contactSheet -o " + langQuote(sheet) + " -columns 8 -tile 128 -title " +
                           langQuote(fileNameOf(pattern) + ", " + requestText(request));
        for (long long f : good)
            text += " " + langQuote(names.of(f)) + " " + langQuote("frame " + std::to_string(f));
        if (Host::run(text + ";", "farm check"))
            std::printf("zinnor: contact sheet of the good frames written to %s\n", sheet.c_str());
        else
            std::printf("zinnor: the contact sheet could not be written\n");
    }
    // Flushed before the failure message for the same reason as in batchRender: that message
    // should be the last line of the check job's log.
    std::fflush(stdout);
    if (!bad.empty())
        return fail(std::to_string(bad.size()) + " of " + std::to_string(states.size()) +
                    " frames need rendering: " + rangesShown(bad) +
                    " (zinnor farm submit --missing renders them)");
    return 0;
}

// --- farm submit ---------------------------------------------------------------------

/// A value for a Slurm directive: refused unless it holds only characters that
/// need no quoting there.
bool directiveValue(const std::string& what, const std::string& value, const char* allowed,
                    std::string& why) {
    if (value.empty()) {
        why = what + " is empty";
        return false;
    }
    if (const char c = outside(value, allowed)) {
        why = what + " '" + value + "' cannot be written in a Slurm directive: it holds " +
              shownChar(c) + " (only letters, digits and " + allowed + " are allowed)";
        return false;
    }
    return true;
}

/// The path of the running program, for the nodes to run the same build.
std::string ownExecutable() {
    std::vector<char> buf(PATH_MAX + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    // readlink adds no terminating zero, so the string is built from the returned length. An empty
    // result tells farmSubmit to give up.
    if (n <= 0) return "";
    return std::string(buf.data(), static_cast<size_t>(n));
}

/// A job name from the output's file name: its safe characters, at most 40.
std::string jobNameOf(const std::string& pattern) {
    std::string name;
    // Reading stops at the first '#': "beauty_v2.####.exr" loses its dot and gives
    // "zinnor-beauty_v2", and "a_####.png" gives "zinnor-a". A name that starts with the run falls
    // back to "zinnor-frames". The result goes into directives unquoted, so other characters are
    // dropped.
    for (char c : fileNameOf(pattern)) {
        if (c == '#') break;
        if (outside(std::string(1, c), "_-") == 0) name += c;
    }
    while (!name.empty() && (name.back() == '_' || name.back() == '-')) name.pop_back();
    if (name.empty()) name = "frames";
    return "zinnor-" + name.substr(0, 40);
}

struct Submission {
    std::string scene, pattern, zinnor, jobName, logFolder, partition, time;
    std::vector<std::string> plugins;
    View view;
    FrameRequest request;             ///< the whole range, for the check
    // Equals the request's frames unless missing is set; then it is the subset that report found
    // not good. The check script uses the request instead, so a partial submission still has its
    // whole sequence checked.
    std::vector<long long> toRender;  ///< the frames to render
    bool missing = false, hold = false;
    // A cpus value of 0 means that --cpus was not given, and the script then asks for a whole
    // node.
    long long chunk = kDefaultChunk, cpus = 0;
};

std::string scriptPreamble(const Submission& s) {
    // With -e and -u the script stops at a failed command or an unset variable, so the later
    // references to Slurm's variables carry a default.
    std::string out = "set -eu\n";
    out += "# Plug-ins come from the folders named here only.\n";
    out += "unset ZINNOR_PLUGIN_PATH\n";
    out += "zinnor=" + shellQuote(s.zinnor) + "\n";
    out += "scene=" + shellQuote(s.scene) + "\n";
    out += "output=" + shellQuote(s.pattern) + "\n";
    // A bash array keeps each folder as one word, even with blanks in it, when it is expanded as
    // "${plugins[@]}".
    out += "plugins=(";
    for (size_t i = 0; i < s.plugins.size(); ++i)
        out += (i ? " " : "") + std::string("--plugin-path ") + shellQuote(s.plugins[i]);
    out += ")\n";
    return out;
}

/// The array's batch script: a case per task giving its frames.
std::string renderScript(const Submission& s, std::vector<std::string>& taskFrames) {
    taskFrames.clear();
    const std::vector<long long>& frames = s.toRender;
    const size_t chunk = static_cast<size_t>(s.chunk);
    std::vector<std::string> cases;
    // With 25 frames and a chunk of 10, the parts are 0-9, 10-19 and 20-24 by index, giving three
    // tasks. The position in cases, and in taskFrames, is the array task's id.
    for (size_t first = 0; first < frames.size(); first += chunk) {
        const size_t last = std::min(frames.size(), first + chunk) - 1;
        std::vector<long long> part(frames.begin() + static_cast<long>(first),
                                    frames.begin() + static_cast<long>(last) + 1);
        // Missing frames can lie anywhere, so they are written as a list. A full range keeps its
        // even step, so its ends describe a part: 1 to 20 by 2 in chunks of 4 starts with "-s 1 -e
        // 7 -by 2".
        if (s.missing) {
            cases.push_back("--frames " + rangesText(part));
        } else {
            cases.push_back("-s " + std::to_string(part.front()) + " -e " +
                            std::to_string(part.back()) + " -by " + std::to_string(s.request.by));
        }
        taskFrames.push_back(rangesShown(part));
    }
    std::string out = "#!/bin/bash\n";
    out += "# Renders " + (s.missing ? framesNamed(frames) : requestText(s.request)) +
           " of a scene with zinnor, " + std::to_string(s.chunk) +
           " frames an array task. Made by zinnor farm submit.\n";
    out += "#SBATCH --job-name=" + s.jobName + "\n";
    // Task ids start at 0, so three cases give 0-2. There has to be at least one frame, or the
    // subtraction would wrap; farmSubmit returns before this when nothing is missing, and a range
    // holds at least its start.
    out += "#SBATCH --array=0-" + std::to_string(cases.size() - 1) + "\n";
    // farm status counts the tasks by this: Slurm forgets a task cancelled before it ran.
    out += "#SBATCH --comment=" + std::string(kTasksComment) + std::to_string(cases.size()) + "\n";
    if (s.cpus > 0)
        out += "#SBATCH --cpus-per-task=" + std::to_string(s.cpus) + "\n";
    else
        out += "#SBATCH --exclusive\n";
    if (!s.partition.empty()) out += "#SBATCH --partition=" + s.partition + "\n";
    if (!s.time.empty()) out += "#SBATCH --time=" + s.time + "\n";
    // Slurm replaces %A by the array's job id and %a by the task id, which gives each task its own
    // log. The path farmSubmit prints after submitting follows the same scheme.
    out += "#SBATCH --output=" + s.logFolder + "/" + s.jobName + "-%A_%a.log\n";
    // Comes after the directives because sbatch stops looking for them at the first command of the
    // script.
    out += scriptPreamble(s);
    out += "view=(";
    for (size_t i = 0; i < s.view.words.size(); ++i)
        out += (i ? " " : "") + shellQuote(s.view.words[i]);
    out += ")\n";
    out += "case \"${SLURM_ARRAY_TASK_ID:-}\" in\n";
    // framesOfTasks finds these lines again by their two leading blanks and the text ") frames=(".
    // A change to this layout has to be made there as well, or farm status loses the frames of
    // failed tasks.
    for (size_t i = 0; i < cases.size(); ++i)
        out += "  " + std::to_string(i) + ") frames=(" + cases[i] + ") ;;\n";
    out +=
        "  *) echo \"zinnor farm: no frames for array task '${SLURM_ARRAY_TASK_ID:-}'\" >&2; exit "
        "2 "
        ";;\n";
    out += "esac\n";
    // Slurm sets the first variable when the job asked for CPUs per task. On an exclusive node the
    // node's CPU count is used, and 1 if neither is set.
    out += "workers=\"${SLURM_CPUS_PER_TASK:-${SLURM_CPUS_ON_NODE:-1}}\"\n";
    // exec puts zinnor in the place of bash, so its exit status becomes the task's own and farm
    // status sees the 1 of a render with failed frames.
    out +=
        "exec \"$zinnor\" \"${plugins[@]}\" --render \"$scene\" \"${frames[@]}\" -o \"$output\" "
        "\"${view[@]}\" -n \"$workers\"\n";
    return out;
}

/// The check job's script: the whole range checked and its contact sheet written.
std::string checkScript(const Submission& s) {
    const FrameRequest& r = s.request;
    std::string out = "#!/bin/bash\n";
    out += "# Checks " + requestText(r) +
           " once the render tasks have ended, and writes their contact sheet. Made by zinnor "
           "farm submit.\n";
    out += "#SBATCH --job-name=" + s.jobName + "-check\n";
    out += "#SBATCH --cpus-per-task=1\n";
    if (!s.partition.empty()) out += "#SBATCH --partition=" + s.partition + "\n";
    if (!s.time.empty()) out += "#SBATCH --time=" + s.time + "\n";
    // This is not an array job, so its log is named with %j, its plain job id.
    out += "#SBATCH --output=" + s.logFolder + "/" + s.jobName + "-%j-check.log\n";
    out += scriptPreamble(s);
    out += "sheet=" + shellQuote(FramePattern(s.pattern).sheet()) + "\n";
    // The step is part of the range, so frames skipped by -by are not reported as absent.
    std::string frames = r.isRange ? "-s " + std::to_string(r.start) + " -e " +
                                         std::to_string(r.end) + " -by " + std::to_string(r.by)
                                   : "--frames " + rangesText(r.frames);
    out += "exec \"$zinnor\" \"${plugins[@]}\" farm check \"$scene\" " + frames +
           " -o \"$output\" --sheet \"$sheet\"\n";
    return out;
}

/// sbatch's job id from its --parsable answer ("12" or "12;cluster").
std::string jobIdOf(const std::string& answer) {
    std::string id;
    // Stops at the first character that is no digit, which drops ";cluster" and the line break. An
    // answer that does not begin with a digit gives an empty id, which the callers treat as a
    // refusal.
    for (char c : answer) {
        if (c < '0' || c > '9') break;
        id += c;
    }
    return id;
}

int farmSubmit(const std::vector<std::string>& pluginFolders,
               const std::vector<std::string>& words) {
    Args a;
    std::string why;
    if (!splitArgs(words,
                   {"-s", "-e", "-by", "-o", "--chunk", "--partition", "--cpus", "--time",
                    "-camera", "-w", "-h", "-aa"},
                   {"--missing", "--dry-run", "--hold"}, a, why))
        return usageError(why);
    if (a.positional.size() != 1) return usageError("farm submit takes one scene file");
    Submission s;
    s.missing = a.has("--missing");
    s.hold = a.has("--hold");
    const bool dryRun = a.has("--dry-run");
    if (!readFrames(a, s.request, why) || !readView(a, s.view, why)) return usageError(why);
    if (!a.has("-o")) return usageError("the output is needed: -o PATH.####.exr");
    if (!checkPattern(a.value("-o"), why)) return usageError(why);
    if (a.has("--chunk") && !wholeNumber(a.value("--chunk"), 1, kMostFrames, s.chunk))
        return usageError("--chunk needs a whole number of frames from 1, not '" +
                          a.value("--chunk") + "'");
    if (a.has("--cpus") && !wholeNumber(a.value("--cpus"), 1, 1024, s.cpus))
        return usageError("--cpus needs a whole number from 1 to 1024, not '" + a.value("--cpus") +
                          "'");
    if (a.has("--partition")) {
        s.partition = a.value("--partition");
        if (!directiveValue("the partition", s.partition, "_-.,", why)) return usageError(why);
    }
    if (a.has("--time")) {
        s.time = a.value("--time");
        if (!directiveValue("the time limit", s.time, ":-", why)) return usageError(why);
    }

    // Everything the nodes get is named by an absolute path.
    s.scene = absolute(a.positional[0]);
    s.pattern = absolute(a.value("-o"));
    for (const std::string* text : {&s.scene, &s.pattern})
        if (hasControl(*text))
            return usageError("the path '" + *text + "' holds a control character");
    if (!isFile(s.scene)) return fail("the scene '" + s.scene + "' is not a file");
    // The logs go beside the images, so this folder's name appears in a directive, where it cannot
    // be quoted.
    s.logFolder = folderOf(s.pattern);
    // The allowed characters leave out '%', which Slurm would expand in a log name, as well as
    // blanks. The script body quotes its paths and has no such limit.
    if (!directiveValue("the output folder", s.logFolder, "_-./+,:@=", why))
        return fail(why + "; the logs go there");
    s.jobName = jobNameOf(s.pattern);
    s.zinnor = ownExecutable();
    if (s.zinnor.empty()) return fail("cannot tell where this zinnor program is");

    // Started even without --missing, because the plug-in folders written into the scripts are
    // read from the running application below.
    Host host(pluginFolders);
    for (const ZString& folder : ZApplication::pluginPath()) {
        const std::string f = absolute(folder.str());
        if (hasControl(f)) return fail("the plug-in folder '" + f + "' holds a control character");
        // Relative folders are made absolute first, since a node need not start the task in the
        // folder where the user typed the command.
        s.plugins.push_back(f);
    }
    if (s.missing) {
        std::string digest;
        if (!sceneDigest(s.scene, digest, why)) return fail(why);
        const std::vector<FrameState> states =
            inspect(s.request.frames, FramePattern(s.pattern), digest);
        std::printf("zinnor: of %s on disk:\n", requestText(s.request).c_str());
        s.toRender = report(states, stdout);
        // Having no frames left to render is a success, and neither script is written.
        if (s.toRender.empty()) {
            std::printf("  every frame is good; nothing to submit\n");
            return 0;
        }
    } else {
        s.toRender = s.request.frames;
    }

    std::vector<std::string> taskFrames;
    const std::string render = renderScript(s, taskFrames);
    const std::string check = checkScript(s);
    std::vector<std::string> renderCommand = {"sbatch", "--parsable"};
    if (s.hold) renderCommand.push_back("--hold");
    // Left before the folder is created and before sbatch runs. With --missing the images have
    // been inspected by then, so the scripts shown hold the real list of frames.
    if (dryRun) {
        std::printf("# %s < render script\n", commandLine(renderCommand).c_str());
        std::printf("%s\n", render.c_str());
        std::printf("# sbatch --parsable --dependency=afterany:JOBID < check script\n");
        std::printf("%s", check.c_str());
        return 0;
    }

    // Slurm opens the log files in this folder when a task starts, before zinnor could create it,
    // so it has to exist before the job is submitted.
    if (!makeFolders(s.logFolder, why)) return fail(why);
    const Ran ran = runProgram(renderCommand, render);
    if (!ran.started) return fail("cannot run sbatch: " + ran.err + " (is Slurm installed?)");
    // A zero status without a job id counts as a refusal too, because the check job's dependency
    // needs the id.
    const std::string job = jobIdOf(ran.out);
    if (ran.status != 0 || job.empty())
        return fail("sbatch refused the render job: " +
                    lastLine(ran.err.empty() ? ran.out : ran.err));
    std::printf("zinnor: submitted job %s: %zu task%s of up to %lld frames, %s\n", job.c_str(),
                taskFrames.size(), taskFrames.size() == 1 ? "" : "s", s.chunk,
                s.missing ? framesNamed(s.toRender).c_str() : requestText(s.request).c_str());
    for (size_t i = 0; i < taskFrames.size(); ++i)
        std::printf("  task %zu: frames %s\n", i, taskFrames[i].c_str());
    std::printf("  logs: %s/%s-%s_TASK.log\n", s.logFolder.c_str(), s.jobName.c_str(), job.c_str());
    std::fflush(stdout);

    // afterany lets the check start once the array's tasks have ended, whether or not they
    // succeeded; a check tied to success would not run in the very case it is meant to report.
    const Ran checked = runProgram({"sbatch", "--parsable", "--dependency=afterany:" + job}, check);
    const std::string checkJob = checked.started ? jobIdOf(checked.out) : "";
    // The array is already queued and stays so. The message therefore gives its job id, and the
    // return value is 1 although frames may still be rendered.
    if (!checked.started || checked.status != 0 || checkJob.empty())
        return fail("job " + job + " was submitted, but sbatch refused its check job: " +
                    lastLine(checked.err.empty() ? checked.out : checked.err) +
                    " (run zinnor farm check by hand)");
    std::printf("zinnor: submitted check job %s, after job %s; see zinnor farm status %s %s\n",
                checkJob.c_str(), job.c_str(), job.c_str(), checkJob.c_str());
    return 0;
}

// --- farm status ---------------------------------------------------------------------

/// One record of `scontrol -o show job`: KEY=VALUE words, a value running on
/// (with its spaces) until the next word that starts a key.
std::map<std::string, std::string> parseRecord(const std::string& line) {
    // In "JobName=my job JobState=RUNNING" the word "job" has no '=' and is joined to JobName with
    // one blank. Empty words are skipped, so several blanks in a value shrink to one.
    std::map<std::string, std::string> out;
    std::string key;
    size_t at = 0;
    while (at < line.size()) {
        size_t space = line.find(' ', at);
        if (space == std::string::npos) space = line.size();
        const std::string word = line.substr(at, space - at);
        at = space + 1;
        if (word.empty()) continue;
        const size_t eq = word.find('=');
        bool isKey = eq != std::string::npos && eq > 0;
        // What stands before the '=' has to be made of letters, digits and "/:_" to count as a
        // key, such as "Nice" or "ReqB:S:C:T". Otherwise the whole word continues the current
        // value.
        for (size_t i = 0; isKey && i < eq; ++i)
            isKey = outside(std::string(1, word[i]), "/:_") == 0;
        if (isKey) {
            key = word.substr(0, eq);
            out[key] = word.substr(eq + 1);
        } else if (!key.empty()) {
            out[key] += " " + word;
        }
    }
    return out;
}

/// The task ids of "3", "0-5", "1,3,7-9" or "0-9%2" (a throttle after '%').
std::vector<long long> taskIds(std::string text) {
    // The throttle says how many tasks may run at once and is no task id, so "0-9%2" is read as
    // "0-9". Text that does not parse gives an empty list.
    const size_t percent = text.find('%');
    if (percent != std::string::npos) text.resize(percent);
    std::vector<long long> ids;
    std::string why;
    if (!parseRanges(text, ids, why)) return {};
    return ids;
}

struct TaskState {
    // The log path comes from scontrol alone and stays empty for records of sacct. note is set
    // only for tasks that are filled in because Slurm returned no record of them.
    std::string state, exitCode, log, note;
};

/// The frames of each task, from the array's batch script while Slurm keeps it.
std::map<long long, std::string> framesOfTasks(const std::string& job) {
    std::map<long long, std::string> out;
    const Ran script = runProgram({"scontrol", "write", "batch_script", job, "-"});
    // An empty map is a normal answer: the status line then names the task without its frames.
    if (!script.started || script.status != 0) return out;
    size_t at = 0;
    while (at < script.out.size()) {
        size_t nl = script.out.find('\n', at);
        if (nl == std::string::npos) nl = script.out.size();
        const std::string line = script.out.substr(at, nl - at);
        at = nl + 1;
        // "  3) frames=(-s 7 -e 9 -by 1) ;;" or "  0) frames=(--frames 2,4-6) ;;"
        const size_t paren = line.find(") frames=(");
        long long id = 0;
        // The text between the two blanks and the parenthesis has to be a whole number, which
        // leaves out the "*)" default case and ordinary script lines.
        if (line.rfind("  ", 0) != 0 || paren == std::string::npos ||
            !wholeNumber(line.substr(2, paren - 2), 0, kMostFrames, id))
            continue;
        // The marker ") frames=(" is 10 characters long, so the words start right after its
        // opening parenthesis and end at the next closing one. For task 3 this yields "-s 7 -e 9
        // -by 1", shown as "frames 7-9".
        std::string words = line.substr(paren + 10);
        words = words.substr(0, words.find(')'));
        long long first = 0, last = 0, by = 1;
        std::vector<long long> frames;
        std::string why;
        if (words.rfind("--frames ", 0) == 0 && parseRanges(words.substr(9), frames, why)) {
            out[id] = framesNamed(frames);
        } else if (std::sscanf(words.c_str(), "-s %lld -e %lld -by %lld", &first, &last, &by) ==
                   3) {
            out[id] = "frames " + std::to_string(first) + "-" + std::to_string(last) +
                      (by == 1 ? "" : " by " + std::to_string(by));
        }
    }
    return out;
}

/// The last line of a task's log, where zinnor and Slurm say why a task failed.
std::string lastLogLine(const std::string& path) {
    std::string bytes, why;
    // A log that cannot be read gives an empty line, not an error; the status line still shows
    // where the log should be.
    if (!readFile(path, bytes, why)) return "";
    return lastLine(bytes);
}

int statusOfJob(const std::string& job) {
    std::map<long long, TaskState> tasks;  // by task id; -1 for a job that is no array
    std::string name;
    long long submittedTasks = 0;
    const Ran shown = runProgram({"scontrol", "-o", "show", "job", job});
    if (!shown.started) return fail("cannot run scontrol: " + shown.err + " (is Slurm installed?)");
    if (shown.status == 0) {
        size_t at = 0;
        while (at < shown.out.size()) {
            size_t nl = shown.out.find('\n', at);
            if (nl == std::string::npos) nl = shown.out.size();
            const std::string line = shown.out.substr(at, nl - at);
            at = nl + 1;
            if (line.find("JobId=") == std::string::npos) continue;
            std::map<std::string, std::string> r = parseRecord(line);
            name = r["JobName"];
            // The count written by renderScript comes back here. If the comment is absent or
            // altered, the count stays 0 and no tasks are filled in further down.
            if (r["Comment"].rfind(kTasksComment, 0) == 0)
                wholeNumber(r["Comment"].substr(std::strlen(kTasksComment)), 1, kMostFrames,
                            submittedTasks);
            TaskState t{r["JobState"], r["ExitCode"], r["StdOut"], ""};
            if (r.count("ArrayTaskId")) {
                // Tasks that are still waiting can share one record with a list of ids such as
                // "3-9", so the state is copied to each of them.
                for (long long id : taskIds(r["ArrayTaskId"])) tasks[id] = t;
            } else {
                tasks[-1] = t;
            }
        }
    } else {
        // scontrol forgets finished jobs after a while; accounting, where the site has it, keeps
        // them.
        const Ran acct = runProgram(
            {"sacct", "-j", job, "-X", "-n", "-P", "-o", "JobID,JobName,State,ExitCode"});
        // Here -X leaves out the records of job steps, -n the heading, and -P separates fields
        // with '|'. If accounting has no answer either, the message quotes scontrol's error,
        // followed by that of sacct if it failed.
        if (!acct.started || acct.status != 0 || acct.out.empty())
            return fail("job " + job + ": " + lastLine(shown.err) +
                        (acct.started && acct.status != 0 ? "; sacct: " + lastLine(acct.err) : ""));
        size_t at = 0;
        while (at < acct.out.size()) {
            size_t nl = acct.out.find('\n', at);
            if (nl == std::string::npos) nl = acct.out.size();
            const std::string line = acct.out.substr(at, nl - at);
            at = nl + 1;
            std::vector<std::string> f;
            size_t p = 0;
            // Using <= keeps an empty last field: "12|a|FAILED|" gives four fields, where < would
            // give three and the record would be skipped below.
            while (p <= line.size()) {
                size_t bar = line.find('|', p);
                if (bar == std::string::npos) bar = line.size();
                f.push_back(line.substr(p, bar - p));
                p = bar + 1;
            }
            if (f.size() < 4) continue;
            name = f[1];
            // A state such as "CANCELLED by 1000" is cut at the first blank, so it is counted
            // together with plain "CANCELLED".
            TaskState t{f[2].substr(0, f[2].find(' ')), f[3], "", ""};
            const size_t underscore = f[0].find('_');
            if (underscore == std::string::npos) {
                tasks[-1] = t;
                continue;
            }
            std::string ids = f[0].substr(underscore + 1);
            // Tasks that never started appear as "12_[3-9%2]". The brackets are removed here, and
            // taskIds then drops the throttle.
            if (!ids.empty() && ids.front() == '[') ids = ids.substr(1, ids.find(']') - 1);
            for (long long id : taskIds(ids)) tasks[id] = t;
        }
    }
    if (tasks.empty()) return fail("job " + job + ": Slurm returned no tasks");
    // The ids run from 0 to the count minus one, as in the --array directive. Those without a
    // record are entered as cancelled, so the totals match what was submitted. The count comes
    // from scontrol's records, so nothing is added when sacct answered.
    for (long long id = 0; id < submittedTasks; ++id)
        if (!tasks.count(id)) tasks[id] = {"CANCELLED", "", "", "before it started"};

    std::map<std::string, int> counts;
    for (const auto& [id, t] : tasks) ++counts[t.state];
    std::string summary;
    for (const auto& [state, n] : counts)
        summary += (summary.empty() ? "" : ", ") + std::to_string(n) + " " + state;
    // A lone entry under -1 is an ordinary job, such as the check job, and is shown without a
    // count of tasks.
    const bool array = !(tasks.size() == 1 && tasks.count(-1));
    std::printf("job %s (%s): %s%s\n", job.c_str(), name.c_str(),
                array ? (std::to_string(tasks.size()) + " tasks: ").c_str() : "", summary.c_str());
    bool bad = false;
    std::map<long long, std::string> frames;
    bool framesRead = false;
    for (const auto& [id, t] : tasks) {
        // Names the states that need no attention, so a state not listed here is treated as
        // trouble and makes the command return 1.
        const bool fine = t.state == "COMPLETED" || t.state == "PENDING" || t.state == "RUNNING" ||
                          t.state == "CONFIGURING" || t.state == "COMPLETING";
        if (fine) continue;
        bad = true;
        std::string who = id < 0 ? std::string("job") : "task " + std::to_string(id);
        // The batch script is fetched at most once for a job, and only when some array task needs
        // explaining, because it takes another scontrol call.
        if (id >= 0 && !framesRead) {
            frames = framesOfTasks(job);
            framesRead = true;
        }
        if (frames.count(id)) who += " (" + frames[id] + ")";
        std::string line = "  " + who + ": " + t.state;
        if (!t.note.empty()) line += " " + t.note;
        // Slurm writes the exit code and the signal as "1:0". "0:0" would say nothing about why
        // the task is listed, so it is left out.
        if (!t.exitCode.empty() && t.exitCode != "0:0") line += ", exit " + t.exitCode;
        if (!t.log.empty()) {
            const std::string why = lastLogLine(t.log);
            line += (why.empty() ? "" : ": " + why) + " (log " + t.log + ")";
        }
        std::printf("%s\n", line.c_str());
    }
    return bad ? 1 : 0;
}

int farmStatus(const std::vector<std::string>& words) {
    if (words.empty()) return usageError("farm status needs a job id");
    // The ids are checked in a pass of their own, so a typing error in the last one stops the
    // command before anything is printed. A task id such as "12_3" is refused.
    for (const std::string& job : words) {
        long long id = 0;
        if (!wholeNumber(job, 1, LLONG_MAX, id)) return usageError("'" + job + "' is not a job id");
    }
    int status = 0;
    // The highest status wins, so one job in trouble gives 1 even when the jobs after it are fine,
    // and each job is still shown.
    for (const std::string& job : words) status = std::max(status, statusOfJob(job));
    std::fflush(stdout);
    return status;
}

}  // namespace

int runBatchOrFarm(int argc, char** argv) {
    std::vector<std::string> pluginFolders;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        // Both spellings, "--plugin-path DIR" and "--plugin-path=DIR", are taken, and repeated
        // ones add up in order. The first other word ends the loop and is the command; plug-in
        // folders after it are not looked for here.
        if (arg == "--plugin-path" && i + 1 < argc) {
            pluginFolders.push_back(argv[++i]);
        } else if (arg.rfind("--plugin-path=", 0) == 0) {
            pluginFolders.push_back(arg.substr(std::strlen("--plugin-path=")));
        } else {
            break;
        }
    }
    // The value -1 tells the caller that the words name neither command and that nothing has been
    // run. It cannot be mistaken for a result, since the commands return 0, 1 or 2.
    if (i >= argc) return -1;
    const std::string command = argv[i];
    if (command != "--render" && command != "farm") return -1;
    std::vector<std::string> rest(argv + i + 1, argv + argc);
    if (command == "--render") return batchRender(pluginFolders, rest);
    // Asking for help prints to standard output and succeeds, whereas leaving out the subcommand
    // prints the same text to standard error and returns 2. "-h" means help only in this place;
    // after submit it is the image option that takes a number.
    if (rest.empty() || rest[0] == "--help" || rest[0] == "-h") {
        std::fputs(kFarmUsage, rest.empty() ? stderr : stdout);
        return rest.empty() ? 2 : 0;
    }
    const std::string sub = rest[0];
    rest.erase(rest.begin());
    if (sub == "submit") return farmSubmit(pluginFolders, rest);
    if (sub == "check") return farmCheck(pluginFolders, rest);
    if (sub == "status") return farmStatus(rest);
    return usageError("unknown farm command '" + sub + "'");
}

}  // namespace zinnor::app
