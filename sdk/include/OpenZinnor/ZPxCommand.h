// ZPxCommand: the base class of plug-in commands.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZIntArray.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZStringArray.h>
#include <OpenZinnor/ZArgList.h>

/// A command of the command language, registered with
/// ZFnPlugin::registerCommand.
///
/// Life of a command object, all on the host's thread:
/// 1. For every invocation the host creates a command object with the
///    registered creator (null, or an exception, fails the statement with "the
///    creator of command 'name' returned nothing") and calls `doIt` once with
///    the words of the invocation (see ZArgList).
/// 2. When `doIt` fails (or throws: "the command threw an exception"), the host
///    deletes the object and the statement fails. Its message is the last text
///    the command gave to `displayError`, or else the status's errorString,
///    prefixed with the command's name ("helix: the radius must be positive").
/// 3. When `doIt` succeeds and `isUndoable` is true, the host keeps the object
///    on its undo queue (it owns it) under the invocation's text ("helix -r 2");
///    otherwise it deletes the object at once. Nothing is queued while undo is
///    off (ZGlobal::executeCommand with `undoEnabled` false).
/// 4. The `undo` command calls `undoIt` on the newest queued command and moves
///    it to the redo side; `redo` calls `redoIt` and moves it back. A command
///    whose `undoIt` or `redoIt` fails is deleted (it cannot be trusted to go on)
///    and the `undo`/`redo` statement fails. A new undoable command deletes the
///    redo side. Queued commands are deleted with a new scene and when their
///    plug-in unloads.
///
/// Results: `setResult`, `appendToResult` and `clearResult` set the value the
/// command gives back to the language (a number, a text or an array), which a
/// script reads with backquotes (`` `helix -r 2` ``). `displayError`,
/// `displayWarning` and `displayInfo` show messages: errors and warnings on
/// standard error ("Error: text", "Warning: text"), info on standard output.
/// All of them are static and apply to the command whose `doIt` is running (the
/// innermost one when commands run others through ZGlobal::executeCommand);
/// called anywhere else, the result calls do nothing.
///
/// Example:
/// \code
///     class HelloCommand : public ZPxCommand {
///       public:
///         ZStatus doIt(const ZArgList& args) override {
///             ZStatus status;
///             const ZString who = args.length() ? args.asString(0, &status) : "world";
///             if (!status) return status;
///             setResult("hello " + who);
///             return ZS::kSuccess;
///         }
///         static void* creator() { return new HelloCommand; }
///     };
/// \endcode
class ZAPI ZPxCommand {
  public:
    ZPxCommand();
    /// Called when the host deletes the command (see the class paragraph).
    virtual ~ZPxCommand();

    /// Does the command's work for one invocation, with its arguments, and
    /// returns the outcome (see the class paragraph). The base fails with
    /// kFailure "the command does nothing".
    virtual ZStatus doIt(const ZArgList& args);
    /// Takes back what the last `doIt` or `redoIt` did; called only on a
    /// queued command. The base fails with kFailure "the command cannot be undone".
    virtual ZStatus undoIt();
    /// Does again what `undoIt` took back, without a second `doIt`. The base
    /// fails with kFailure "the command cannot be redone".
    virtual ZStatus redoIt();
    /// Asked once, after `doIt` succeeded: whether the host keeps the command for
    /// undo. An exception counts as false. The base answers false.
    virtual bool isUndoable() const;

    /// Forgets the result: the command returns no value.
    static void clearResult();
    /// Sets the result to a number: a boolean gives the integer 1 or 0.
    static void setResult(bool value);
    static void setResult(int value);
    static void setResult(double value);
    /// Sets the result to a text.
    static void setResult(const ZString& value);
    static void setResult(const char* value) { setResult(ZString(value)); }
    /// Sets the result to an array of numbers or texts (replacing what was set).
    static void setResult(const ZIntArray& value);
    static void setResult(const ZDoubleArray& value);
    static void setResult(const ZStringArray& value);
    /// Appends to the result, making it an array: a text to an array of texts, an
    /// integer to an array of integers, a double to an array of doubles (an
    /// integer array, or a single number, already there is converted to doubles;
    /// an integer appended to doubles joins as a double). A result of the other
    /// kind (texts when appending a number, numbers when appending a text) is
    /// dropped and the array starts afresh (an integer appended to texts starts
    /// an array of doubles); a single text or number already set becomes the
    /// array's first element.
    static void appendToResult(int value);
    static void appendToResult(double value);
    static void appendToResult(const ZString& value);
    static void appendToResult(const char* value) { appendToResult(ZString(value)); }

    /// Shows "Error: text" on standard error (recorded by the host, as
    /// ZGlobal::displayError does). Inside `doIt` the text also becomes the
    /// command's failure message should `doIt` fail (the last one wins).
    static void displayError(const ZString& text);
    /// Shows "Warning: text" on standard error, as ZGlobal::displayWarning.
    static void displayWarning(const ZString& text);
    /// Shows the text on standard output, as ZGlobal::displayInfo.
    static void displayInfo(const ZString& text);

    /// The name the command is recorded under (a tool command's journal
    /// entry starts with it). Empty until set.
    void setCommandString(const ZString& name);
    ZString commandString() const;

  private:
    ZPxCommand(const ZPxCommand&) = delete;
    ZPxCommand& operator=(const ZPxCommand&) = delete;
    ZString m_commandString;
};
