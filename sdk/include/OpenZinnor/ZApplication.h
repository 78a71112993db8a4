// ZApplication: the host as an application runs it.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZStringArray.h>

/// What an application needs to run the host (the `zinnor` program is one):
/// start it with a plug-in search path, run scripts and texts of the command
/// language, and shut it down. There is one host per process, and these calls
/// belong to the thread that started it.
///
/// A statement that fails is reported by the host on standard error, as
/// "source:line:column: message", and the call returns kFailure with that
/// message; nothing after the failing statement runs.
class ZAPI ZApplication {
  public:
    /// Sets where `loadPlugin NAME` looks for NAME.so: `pluginFolders` in order,
    /// then the folders of ZINNOR_PLUGIN_PATH (colon-separated), then the host's
    /// own plug-in folder, each folder once. Then runs the startup scripts
    /// shipped with the host (once per process; a failing startup script is
    /// reported as a warning and the host goes on).
    static ZStatus initialize(const ZStringArray& pluginFolders);

    /// Runs a text of the command language. `source` names it in messages ("-c",
    /// "<stdin>", "<prompt>"). `result`, when given, receives the printed form of
    /// the value of the text's last statement ("" when it has none).
    static ZStatus execute(const ZString& text, const ZString& source, ZString* result = nullptr);

    /// Reads and runs a script file (kFailure, reported, when it cannot be read).
    static ZStatus executeFile(const ZString& path);

    /// Whether `text` is complete: braces, parentheses, quotes and backquotes
    /// balanced, ending with ';' or '}'. A prompt runs what was typed once it is.
    static bool isComplete(const ZString& text);

    /// The folders `loadPlugin NAME` looks in, in order.
    static ZStringArray pluginPath();

    /// Unloads every plug-in and clears the scene (at exit).
    static void shutdown();

    /// Asks the running text or render to stop, as Ctrl-C does: the script
    /// stops at its next statement (no catch(...) holds it), a render stops
    /// between tiles and writes no image, and the call running them returns
    /// kFailure saying so. Safe to call from a signal handler (SIGINT) and
    /// from any thread. A request made while nothing runs is forgotten when
    /// the next text starts.
    static void interrupt();

  private:
    ZApplication() = delete;
};
