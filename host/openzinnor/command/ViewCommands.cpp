// The active 3D view from the command language: its camera and port, redrawing
// it, and saving what it shows as pictures for people to look at.
#include "HostState.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/Words.h"
#include "view/GlContext.h"

#include <cmath>
#include <iostream>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

// Reads one size flag into `out`. An absent flag counts as success and leaves `out` as it was, so
// the caller can start it at the current size; on failure the message goes to `problem`.
bool wholeNumber(Words& w, const char* flag, int& out, std::string& problem) {
    if (!w.has(flag)) return true;
    const double d = w.number(flag, 0);
    // number() returns its fallback for a bad value and reports only through w.problem.
    // viewCommand() has already returned if that was set, so a message found here comes from this
    // flag.
    if (!w.problem.empty()) {
        problem = w.problem;
        return false;
    }
    // 640 passes, while 640.5 does not because its floor is 640. The 1e9 limit keeps the cast
    // below within a 32-bit int; converting an out-of-range double would be undefined.
    if (d != std::floor(d) || std::fabs(d) > 1e9) {
        problem = std::string("flag '") + flag + "' needs a whole number of pixels";
        return false;
    }
    out = static_cast<int>(d);
    return true;
}

CommandOutcome viewCommand(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-camera", "-cam", 1},
                    {"-w", "-width", 1},
                    {"-h", "-height", 1},
                    {"-q", "-query", 0},
                    {"-save", nullptr, 1},
                    {"-saveOverlay", nullptr, 1}});
    if (!w.problem.empty()) return error(w.problem);
    if (!w.positional.empty()) return usageError();
    view::View& v = *h.activeView;
    const bool changes = w.has("-camera") || w.has("-w") || w.has("-h");
    if (w.has("-q")) {
        if (changes || w.has("-save") || w.has("-saveOverlay")) return usageError();
        std::cout << v.cameraName() << " " << v.width() << " " << v.height() << "\n";
        return ok();
    }
    if (changes) {
        // Only changes are held back during a gesture; a command that just saves still goes ahead.
        if (h.tools.gestureOpen)
            return error("the view cannot change while a tool's gesture is in progress");
        int width = v.width(), height = v.height();
        std::string problem;
        if (!wholeNumber(w, "-w", width, problem) || !wholeNumber(w, "-h", height, problem))
            return error(problem);
        // Everything is checked before anything changes.
        const std::string camera =
            w.has("-camera") ? w.value("-camera")->asString() : v.cameraName();
        // Kept so that a refused size also takes back the camera set just before it.
        const std::string oldCamera = v.cameraName();
        ZStatus s = v.setCamera(camera);
        if (!s) return error(s.errorString().str());
        s = v.setSize(width, height);
        if (!s) {
            v.setCamera(oldCamera);
            return error(s.errorString().str());
        }
    }
    // Saving comes after the changes, so one command can set the camera and size and then save
    // with them.
    for (const char* flag : {"-save", "-saveOverlay"}) {
        if (!w.has(flag)) continue;
        const std::string path = w.value(flag)->asString();
        if (path.empty()) return error(std::string("flag '") + flag + "' needs a file path");
        // "-save" has five characters, so flag[5] is its terminating null; in "-saveOverlay" it is
        // the 'O'.
        ZStatus s = flag[5] == 'O' ? v.saveOverlay(path) : v.saveView(path);
        if (!s) return error(s.errorString().str());
    }
    if (!changes && !w.has("-save") && !w.has("-saveOverlay")) return usageError();
    return ok();
}

CommandOutcome refresh(HostState& h, const std::vector<Word>& words) {
    if (!words.empty()) return usageError();
    ZStatus s = h.activeView->refresh();
    if (!s) return error(s.errorString().str());
    return ok();
}

}  // namespace

// The handlers hold `h` by reference, so it must outlive their registration in the dispatcher.
void registerViewCommands(HostState& h) {
    Dispatcher& d = h.dispatcher;
    d.addBuiltin(
        "view", [&h](auto& w) { return viewCommand(h, w); },
        "view [-camera CAMERA] [-w WIDTH] [-h HEIGHT] [-save PATH] [-saveOverlay PATH] | view -q");
    d.addBuiltin(
        "refresh", [&h](auto& w) { return refresh(h, w); }, "refresh");
}

}  // namespace zinnor
