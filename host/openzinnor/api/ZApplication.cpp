// ZApplication over the host's facade and its interpreter.
#include "Host.h"
#include "base/Interrupt.h"
#include "lang/Interpreter.h"

#include <OpenZinnor/ZApplication.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

using namespace zinnor;

namespace {

// Empty parts are dropped, so "/a::/b:" gives "/a" and "/b". A null list, which is what getenv()
// returns for an unset variable, gives no folders.
std::vector<std::string> splitPath(const char* list) {
    std::vector<std::string> out;
    if (list == nullptr) return out;
    const std::string all = list;
    size_t start = 0;
    while (start <= all.size()) {
        size_t colon = all.find(':', start);
        if (colon == std::string::npos) colon = all.size();
        if (colon > start) out.push_back(all.substr(start, colon - start));
        // For "a:b" the starts are 0, 2 and 4. The last part takes the end of the text as its
        // colon, so the next start lies beyond the size and ends the loop.
        start = colon + 1;
    }
    return out;
}

// Nothing thrown inside the host leaves it: a failure to run at all is reported
// like a failing statement.
template <class F>
ZStatus guarded(F run) {
    try {
        return run();
    } catch (const std::exception& e) {
        const std::string message = std::string("internal error: ") + e.what();
        // The message is printed as well as returned because shutdown() drops the status, which
        // leaves this line as the trace of its failure.
        std::fprintf(stderr, "%s\n", message.c_str());
        return ZStatus(ZS::kFailure, message);
    }
}

ZStatus statusOf(const lang::ExecResult& r) {
    return r.ok ? ZStatus(ZS::kSuccess) : ZStatus(ZS::kFailure, r.error);
}

}  // namespace

// Builds the search path in order of precedence: the caller's folders, then ZINNOR_PLUGIN_PATH,
// then what the host already had. With "/a" from the caller and "/b:/a" in the variable, the
// result starts "/a", "/b".
ZStatus ZApplication::initialize(const ZStringArray& pluginFolders) {
    return guarded([&] {
        Host& host = Host::instance();
        std::vector<std::string> folders;
        auto add = [&folders](const std::string& f) {
            // The first mention of a folder keeps its place and later ones are dropped. Names are
            // compared as text, so "/a" and "/a/" count as two folders.
            for (const std::string& existing : folders)
                if (existing == f) return;
            folders.push_back(f);
        };
        for (const ZString& f : pluginFolders) add(f.str());
        for (const std::string& f : splitPath(std::getenv("ZINNOR_PLUGIN_PATH"))) add(f);
        for (const std::string& f : host.pluginSearchPath()) add(f);
        // The path is stored before the startup scripts run, so that they work with the complete
        // list.
        host.setPluginSearchPath(folders);
        host.runStartupScripts();
        return ZStatus(ZS::kSuccess);
    });
}

ZStatus ZApplication::execute(const ZString& text, const ZString& source, ZString* result) {
    return guarded([&] {
        const lang::ExecResult r = Host::instance().interpreter().execute(text.str(), source.str());
        // A failing statement empties the result, so no text from an earlier call is mistaken for
        // its value. If the interpreter throws, this line isn't reached and the result stays as it
        // was.
        if (result) *result = r.ok ? ZString(r.value.toText()) : ZString();
        return statusOf(r);
    });
}

ZStatus ZApplication::executeFile(const ZString& path) {
    return guarded(
        [&] { return statusOf(Host::instance().interpreter().executeFile(path.str())); });
}

bool ZApplication::isComplete(const ZString& text) {
    return lang::Interpreter::isComplete(text.str());
}

ZStringArray ZApplication::pluginPath() {
    ZStringArray out;
    for (const std::string& f : Host::instance().pluginSearchPath()) out.append(ZString(f));
    return out;
}

void ZApplication::shutdown() {
    // The status from guarded() is discarded because this call has no way to return one; a
    // standard exception is still kept from reaching the caller.
    guarded([] {
        Host::instance().shutdown();
        return ZStatus(ZS::kSuccess);
    });
}

void ZApplication::interrupt() {
    zinnor::requestInterrupt();
}
