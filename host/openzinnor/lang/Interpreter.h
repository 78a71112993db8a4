// The command language: parsing and running scripts, procedures and expressions.
#pragma once

#include "lang/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zinnor::lang {

/// One word handed to a command: a flag ("-name"), a number, or a string.
/// Flags are bare words starting with '-' that do not parse as numbers; a quoted
/// "-x" is a string. Results of backquoted commands and parenthesised
/// expressions arrive as their values (an array stays an array).
struct Word {
    Value value;
    bool isFlag = false;
};

/// Where a statement stands in its source, for error messages.
struct Location {
    std::string source;  ///< file name, "-c", "<prompt>" or the caller's label
    int line = 1;
    int column = 1;
};

/// The outcome of running a command.
struct CommandOutcome {
    bool ok = true;
    Value result;
    std::string error;  ///< why it failed (without location; the interpreter adds it)
};

/// What the interpreter needs from the host: the commands (host built-ins and
/// those registered by plug-ins). The interpreter itself provides the language
/// built-ins: print, source, exists (with the commands of the host), catch,
/// size, and the procedure calls.
class CommandHost {
  public:
    virtual ~CommandHost() = default;
    virtual bool hasCommand(const std::string& name) const = 0;
    virtual CommandOutcome runCommand(const std::string& name, const std::vector<Word>& words) = 0;
};

/// The result of executing a text.
struct ExecResult {
    bool ok = true;
    bool interrupted = false;  ///< it stopped because a stop was asked for (Ctrl-C)
    Value value;               ///< the value of the last statement (a command's result)
    std::string error;         ///< "source:line:column: message" of the first failure
};

/// Parses and runs command-language texts. One interpreter per host; procedures
/// and global variables persist between texts.
///
/// Errors: a syntax error or failing statement stops the text; the message,
/// "source:line:column: message", is written to standard error (unless
/// `setReportErrors(false)`) and returned. Inside `catch(...)` failures are not
/// reported and the script goes on.
class Interpreter {
  public:
    explicit Interpreter(CommandHost& host);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    /// Runs `text`. `source` names it in messages; `firstLine` is its first line's number.
    ExecResult execute(const std::string& text, const std::string& source, int firstLine = 1);
    /// Reads and runs a file (the `source` built-in does the same). Only a
    /// regular file is read; otherwise "cannot read 'PATH': why" (the system's
    /// reason, or "it is a folder", "it is not a regular file").
    ///
    /// At the top level both calls first forget an earlier interrupt request;
    /// a request while they run (base/Interrupt.h) stops the text at its next
    /// statement, or when the running command fails because of it, and no
    /// catch(...) holds it: the result says `interrupted`.
    ExecResult executeFile(const std::string& path);

    /// Decides which files `source` and executeFile may read: false, with a
    /// reason, refuses one. None by default (everything may be read).
    using FileCheck = std::function<bool(const std::string& path, std::string& why)>;
    void setFileCheck(FileCheck check);

    /// Whether a procedure of that name is defined.
    bool procedureExists(const std::string& name) const;
    /// Forgets all procedures and globals (for a new scene session in tests).
    void reset();

    /// Whether failures are written to standard error (default true).
    void setReportErrors(bool report);
    bool reportsErrors() const;

    /// Whether the text is complete (balanced braces, parentheses, quotes and
    /// backquotes, ends with ';' or '}'), so the prompt knows when to run it.
    static bool isComplete(const std::string& text);
    /// Whether the text parses without a syntax error.
    static bool parses(const std::string& text);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zinnor::lang
