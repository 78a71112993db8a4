// Fuzz target: scripts run by the interpreter against the host's own commands,
// on a new scene each time. Everything a script reads or writes stays in the
// scratch folder (the working folder): a word holding a '/' is refused before
// a command sees it, scripts are sourced from there alone, and the commands
// that load plug-ins, fork render workers or play frames are not offered.
// Geometry sizes are kept small and each input gets a quarter of a second,
// after which the interpreter is asked to stop, as Ctrl-C would.
#include "FuzzHost.h"

#include "HostState.h"
#include "base/Diagnostics.h"
#include "base/Interrupt.h"
#include "lang/Interpreter.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <thread>

namespace {

using zinnor::lang::CommandOutcome;
using zinnor::lang::Value;
using zinnor::lang::Word;

const std::set<std::string> kNotOffered = {"loadPlugin", "unloadPlugin", "requires",
                                           "render",     "play",         "contactSheet"};
const std::set<std::string> kSized = {"polySphere", "polyPlane", "polyCube", "nurbsPlane"};
constexpr double kMostSize = 64;

bool holdsPath(const Value& v) {
    for (size_t i = 0, n = v.isArray() ? v.size() : 1; i < n; ++i) {
        const Value e = v.isArray() ? v.element(i) : v;
        if (e.type() == Value::Type::String && e.asString().find('/') != std::string::npos)
            return true;
    }
    return false;
}

class Sandbox : public zinnor::lang::CommandHost {
  public:
    bool hasCommand(const std::string& name) const override {
        return zinnor::hostState().dispatcher.hasCommand(name);
    }
    CommandOutcome runCommand(const std::string& name, const std::vector<Word>& words) override {
        if (kNotOffered.count(name)) return {false, {}, name + ": not offered to fuzzed scripts"};
        for (const Word& w : words) {
            if (holdsPath(w.value)) return {false, {}, name + ": no paths outside the scratch"};
            if (kSized.count(name) && w.value.isNumber() &&
                !(std::fabs(w.value.asFloat()) <= kMostSize))
                return {false, {}, name + ": sizes are kept small"};
        }
        return zinnor::hostState().dispatcher.runCommand(name, words);
    }
};

Sandbox g_sandbox;
zinnor::lang::Interpreter* g_interpreter = nullptr;
std::atomic<int64_t> g_started{0};  // when the running input started (ns), 0 between inputs

int64_t now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool inScratch(const std::string& path, std::string& why) {
    why = "scripts are read from the scratch folder only";
    return path.find('/') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zfuzz::setUp();
    zinnor::HostState& h = zinnor::hostState();
    h.loader.searchPath = {zfuzz::scratch()};
    h.interpreter.setFileCheck(inScratch);
    g_interpreter = new zinnor::lang::Interpreter(g_sandbox);
    g_interpreter->setReportErrors(false);
    g_interpreter->setFileCheck(inScratch);
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const int64_t started = g_started.load();
            if (started != 0 && now() - started > 250'000'000) zinnor::requestInterrupt();
        }
    }).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zinnor::HostState& h = zinnor::hostState();
    zfuzz::emptyScratch();
    h.newScene();
    h.windows.clear();
    h.dispatcher.clearHistory();
    zinnor::diagnostics().clear();
    zinnor::faults().clear();
    g_interpreter->reset();
    const std::string text(reinterpret_cast<const char*>(data), size);
    g_started.store(now());
    g_interpreter->execute(text, "fuzz");
    g_started.store(0);
    return 0;
}
