// ZPxToolCommand: the base of commands that tool contexts build and finish onto the undo queue.
#include <OpenZinnor/ZPxToolCommand.h>

#include "HostState.h"
#include "base/ApiAccess.h"
#include "base/Number.h"

#include <memory>

namespace {

/// A finished tool command on the undo queue; the host owns the object.
class ToolCommandItem : public zinnor::UndoItem {
  public:
    ToolCommandItem(ZPxToolCommand* command, zinnor::PluginRecord* owner, std::string text)
        : m_command(command), m_owner(owner), m_text(std::move(text)) {}
    // The item deletes the command, so a command must be held by one item at most; the m_finalized
    // test in doFinalize keeps to that.
    ~ToolCommandItem() override { delete m_command; }
    ZStatus undo() override {
        return guarded([&] { return m_command->undoIt(); });
    }
    ZStatus redo() override {
        return guarded([&] { return m_command->redoIt(); });
    }
    std::string text() const override { return m_text; }
    zinnor::PluginRecord* owner() const override { return m_owner; }

  private:
    template <class F>
    static ZStatus guarded(F f) {
        // Undo and redo run plug-in code, and an exception from it becomes a failure status for
        // the undo queue.
        try {
            return f();
        } catch (...) {
            return ZStatus(ZS::kFailure, "the command threw an exception");
        }
    }
    ZPxToolCommand* m_command;
    zinnor::PluginRecord* m_owner;
    std::string m_text;
};

/// One argument as the journal writes it: numbers and flags as they are, other
/// texts quoted when they would not read back as one text word.
std::string journalWord(const ZArgList& args, unsigned i) {
    std::string text = args.asString(i).str();
    if (zinnor::ApiAccess::argIsNumber(args, i) || args.isFlag(i)) return text;
    double unused = 0;
    // A text that would read back as a number or a flag needs quotes to stay a text: the string 12
    // is written as "12", and one starting with a minus sign is quoted too. An empty text is
    // quoted so that it still takes up a word.
    bool plain = !text.empty() && !zinnor::parseNumber(text, unused) && text[0] != '-';
    for (char c : text)
        if (c == ' ' || c == '"' || c == ';' || c == '\t' || c == '\n' || c == '\\' || c == '`' ||
            c == '$' || c == '(' || c == ')' || c == '{' || c == '}')
            plain = false;
    if (plain) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // Quotes and backslashes get a backslash in front, so a"b is written as "a\"b".
        if (c == '"' || c == '\\') quoted += '\\';
        if (c == '\n') {
            // A line break is written as a backslash and the letter n, which keeps the journal
            // entry on one line.
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

ZPxToolCommand::ZPxToolCommand() = default;
ZPxToolCommand::~ZPxToolCommand() = default;

ZStatus ZPxToolCommand::cancel() {
    return ZS::kSuccess;
}

ZStatus ZPxToolCommand::finish() {
    ZArgList args;
    // The command string serves as the name, so finish() fails in doFinalize if setCommandString
    // was not given one.
    args.addArg(commandString());
    return doFinalize(args);
}

ZString ZPxToolCommand::className() const {
    return "ZPxToolCommand";
}

ZStatus ZPxToolCommand::doFinalize(const ZArgList& args) {
    if (!m_madeByHost)
        return ZStatus(ZS::kFailure,
                       "the tool command was not made by the host (use newToolCommand)");
    // A second call would hand the same object over twice, and it would be deleted twice.
    if (m_finalized) return ZStatus(ZS::kFailure, "the tool command is finished already");
    if (args.length() == 0 || args.asString(0).length() == 0)
        return ZStatus(ZS::kFailure, "a tool command needs its name as its first argument");
    // The name goes in unquoted and the other arguments follow as journal words: move, -x, 3 and
    // the text my node give move -x 3 "my node".
    std::string text = args.asString(0).str();
    for (unsigned i = 1; i < args.length(); ++i) text += " " + journalWord(args, i);
    m_finalized = true;
    zinnor::HostState& h = zinnor::hostState();
    if (h.undo.suspended()) {
        // With the undo queue suspended there is no item to own the command, so it is put on the
        // host's doomed list instead of being deleted here, while its own method is still running.
        h.tools.doomed.push_back(this);
        return ZS::kSuccess;
    }
    // Ownership passes to the item. The object must have come from new, and the plug-in must not
    // delete it after this succeeds.
    h.undo.push(std::make_unique<ToolCommandItem>(this, m_owner, text));
    return ZS::kSuccess;
}
