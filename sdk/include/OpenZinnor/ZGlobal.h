// ZGlobal: host-wide operations.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZIntArray.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZStringArray.h>

/// Static operations on the host as a whole.
class ZAPI ZGlobal {
  public:
    /// Runs a text of the command language. `displayEnabled` echoes the text on
    /// standard output before it runs; `undoEnabled` lets undoable commands of
    /// the text enter the undo queue (when false they run without being queued).
    /// Fails, with the interpreter's message, when a statement of the text fails.
    static ZStatus executeCommand(const ZString& command, bool displayEnabled = false,
                                  bool undoEnabled = false);
    /// The same, returning the value of the text's last statement.
    static ZStatus executeCommand(const ZString& command, int& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static ZStatus executeCommand(const ZString& command, double& result,
                                  bool displayEnabled = false, bool undoEnabled = false);
    static ZStatus executeCommand(const ZString& command, ZString& result,
                                  bool displayEnabled = false, bool undoEnabled = false);
    static ZStatus executeCommand(const ZString& command, ZStringArray& result,
                                  bool displayEnabled = false, bool undoEnabled = false);
    static ZStatus executeCommand(const ZString& command, ZIntArray& result,
                                  bool displayEnabled = false, bool undoEnabled = false);
    static ZStatus executeCommand(const ZString& command, ZDoubleArray& result,
                                  bool displayEnabled = false, bool undoEnabled = false);

    /// Messages for the user: "Error: text", "Warning: text" on standard error,
    /// info on standard output; each is also recorded by the host.
    static void displayError(const ZString& text);
    static void displayWarning(const ZString& text);
    static void displayInfo(const ZString& text);

    /// The version of the host API ("1.0.1").
    static ZString apiVersion();
};
