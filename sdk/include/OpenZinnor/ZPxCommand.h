// ZPxCommand: the base class of plug-in commands.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZIntArray.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZStringArray.h>
#include <OpenZinnor/ZArgList.h>

/// A command of the command language.
///
/// For every invocation the host creates a command object with the registered
/// creator and calls `doIt` once with the arguments. When `doIt` succeeds and
/// `isUndoable` is true, the host keeps the object on its undo queue and later
/// calls `undoIt` and `redoIt`; otherwise it deletes the object at once (also
/// when `doIt` fails). The base `undoIt`/`redoIt` fail, `isUndoable` is false.
///
/// Results: `setResult`, `appendToResult` and `clearResult` set the value the
/// command gives back to the language (a number, a text or an array);
/// `displayError`, `displayWarning` and `displayInfo` show messages — errors
/// and warnings on standard error ("Error: text", "Warning: text"), info on
/// standard output. They apply to the command being run.
class ZAPI ZPxCommand {
  public:
    ZPxCommand();
    virtual ~ZPxCommand();

    virtual ZStatus doIt(const ZArgList& args);
    virtual ZStatus undoIt();
    virtual ZStatus redoIt();
    virtual bool isUndoable() const;

    static void clearResult();
    static void setResult(bool value);
    static void setResult(int value);
    static void setResult(double value);
    static void setResult(const ZString& value);
    static void setResult(const char* value) { setResult(ZString(value)); }
    static void setResult(const ZIntArray& value);
    static void setResult(const ZDoubleArray& value);
    static void setResult(const ZStringArray& value);
    /// Appends to the result, making it an array of that kind.
    static void appendToResult(int value);
    static void appendToResult(double value);
    static void appendToResult(const ZString& value);
    static void appendToResult(const char* value) { appendToResult(ZString(value)); }

    static void displayError(const ZString& text);
    static void displayWarning(const ZString& text);
    static void displayInfo(const ZString& text);

  private:
    ZPxCommand(const ZPxCommand&) = delete;
    ZPxCommand& operator=(const ZPxCommand&) = delete;
};
