/*
 * Runs a command by name, either a host built-in or a command found in the registry. runCommand is
 * the way in: it records the command's text, picks the built-in or goes on to runPluginCommand,
 * and puts errors into a common form. A plug-in command runs between the push and the pop of a
 * CommandFrame, which collects its result and error texts while doIt is active. If it succeeds and
 * is undoable, the command object moves into a PluginCommandItem on the undo queue; otherwise it
 * is destroyed on return.
 */
#include "base/ApiAccess.h"
#include "command/Dispatcher.h"

#include "base/Diagnostics.h"
#include "command/Outcome.h"
#include "command/UndoQueue.h"
#include "plugin/Registry.h"

#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZPxCommand.h>

#include <memory>

namespace zinnor {

namespace {

/// A plug-in command kept for undo and redo; the host owns the object.
class PluginCommandItem : public UndoItem {
  public:
    PluginCommandItem(ZPxCommand* command, PluginRecord* owner, std::string text)
        : m_command(command), m_owner(owner), m_text(std::move(text)) {}
    // The pointer comes from command.release() in runPluginCommand, so this item is the sole owner
    // by then.
    ~PluginCommandItem() override { delete m_command; }
    ZStatus undo() override {
        return guarded([&] { return m_command->undoIt(); });
    }
    ZStatus redo() override {
        return guarded([&] { return m_command->redoIt(); });
    }
    std::string text() const override { return m_text; }
    PluginRecord* owner() const override { return m_owner; }

  private:
    // Turns any exception from undoIt or redoIt into a failure status, so that none passes through
    // the undo queue.
    template <class F>
    static ZStatus guarded(F f) {
        try {
            return f();
        } catch (...) {
            return ZStatus(ZS::kFailure, "the command threw an exception");
        }
    }
    ZPxCommand* m_command;
    PluginRecord* m_owner;
    std::string m_text;
};

}  // namespace

Dispatcher::Dispatcher(Registry& registry, UndoQueue& undo) : m_registry(registry), m_undo(undo) {}

void Dispatcher::addBuiltin(const std::string& name, Builtin fn, std::string usage) {
    // A later registration under the same name replaces the earlier function.
    m_builtins[name] = std::move(fn);
    if (!usage.empty()) m_usage[name] = std::move(usage);
}

std::string Dispatcher::usage(const std::string& name) const {
    auto it = m_usage.find(name);
    return it == m_usage.end() ? std::string() : it->second;
}

std::vector<std::string> Dispatcher::builtinNames() const {
    std::vector<std::string> out;
    for (const auto& b : m_builtins) out.push_back(b.first);
    return out;
}

bool Dispatcher::hasCommand(const std::string& name) const {
    return m_builtins.count(name) || m_registry.command(name) != nullptr;
}

std::string Dispatcher::commandText(const std::string& name, const std::vector<lang::Word>& words) {
    std::string text = name;
    for (const lang::Word& w : words) {
        text += ' ';
        if (w.value.type() == lang::Value::Type::String && !w.isFlag) {
            const std::string s = w.value.asString();
            // An empty string counts as not plain, because without quotes the word would vanish
            // from the text. The word say "hi" is written as "say \"hi\"".
            bool plain = !s.empty();
            for (char c : s)
                if (c == ' ' || c == '"' || c == ';' || c == '\t' || c == '\n') plain = false;
            if (plain) {
                text += s;
            } else {
                text += '"';
                for (char c : s) {
                    if (c == '"' || c == '\\') text += '\\';
                    if (c == '\n') {
                        text += "\\n";
                        continue;
                    }
                    text += c;
                }
                text += '"';
            }
        } else {
            text += w.value.toText();
        }
    }
    return text;
}

void Dispatcher::toArgList(const std::vector<lang::Word>& words, ZArgList& args) {
    for (const lang::Word& w : words) {
        const lang::Value& v = w.value;
        // An array is flattened to one argument per element, none of them marked as a flag. A
        // value of type none adds no argument.
        if (v.isArray()) {
            for (size_t i = 0; i < v.size(); ++i) {
                lang::Value e = v.element(i);
                ApiAccess::addArg(args, e.toText(), false, e.isNumber());
            }
        } else if (!v.isNone()) {
            ApiAccess::addArg(args,
                              v.type() == lang::Value::Type::Float
                                  ? lang::Value::fromFloat(v.asFloat()).toText()
                                  : v.toText(),
                              w.isFlag, v.isNumber());
        }
    }
}

lang::CommandOutcome Dispatcher::runCommand(const std::string& name,
                                            const std::vector<lang::Word>& words) {
    // Recorded before the command runs, so failed and unknown commands are in the history too, and
    // a nested command comes after the one that ran it.
    m_history.push_back(commandText(name, words));
    lang::CommandOutcome outcome;
    auto it = m_builtins.find(name);
    // A built-in hides a plug-in command of the same name.
    if (it != m_builtins.end()) {
        try {
            outcome = it->second(words);
        } catch (const std::exception& e) {
            outcome = lang::CommandOutcome{false, {}, std::string("internal error: ") + e.what()};
        }
    } else {
        outcome = runPluginCommand(name, words);
    }
    // kUsageError is a marker, swapped here for the synopsis. This must come before the name is
    // put in front, or the comparison would no longer match. For help the user ends up with "help:
    // usage: help [COMMAND]".
    if (!outcome.ok && outcome.error == kUsageError) outcome.error = "usage: " + usage(name);
    // Messages name the command they come from.
    if (!outcome.ok && outcome.error.compare(0, name.size() + 1, name + ":") != 0)
        outcome.error = name + ": " + outcome.error;
    return outcome;
}

lang::CommandOutcome Dispatcher::runPluginCommand(const std::string& name,
                                                  const std::vector<lang::Word>& words) {
    const CommandEntry* entry = m_registry.command(name);
    if (!entry) return lang::CommandOutcome{false, {}, "unknown command '" + name + "'"};
    if (entry->kind == CommandEntry::Kind::ContextCommand) {
        if (runContextCommand) return runContextCommand(name, words);
        return lang::CommandOutcome{false, {}, "tool contexts are not available"};
    }
    // The text and the owner are taken before the creator runs; after that call nothing here reads
    // entry again.
    const std::string text = commandText(name, words);
    PluginRecord* owner = entry->owner.plugin;
    void* made = nullptr;
    try {
        made = entry->creator();
    } catch (...) {
        made = nullptr;
    }
    if (!made)
        return lang::CommandOutcome{
            false, {}, "the creator of command '" + name + "' returned nothing"};
    std::unique_ptr<ZPxCommand> command(static_cast<ZPxCommand*>(made));
    ZArgList args;
    toArgList(words, args);
    // From here current() gives this command's frame. The frames form a stack, so a command that
    // doIt runs in turn gets its own. A push can move the vector's storage, so a pointer from
    // current() must not be kept across a nested command.
    m_frames.push_back(CommandFrame{name, {}, {}});
    ZStatus status;
    try {
        status = command->doIt(args);
    } catch (...) {
        status = ZStatus(ZS::kFailure, "the command threw an exception");
    }
    // Reached after an exception as well, since the catch above swallows it, which keeps each push
    // matched by one pop.
    CommandFrame frame = std::move(m_frames.back());
    m_frames.pop_back();
    lang::CommandOutcome outcome;
    outcome.ok = status == ZS::kSuccess;
    outcome.result = frame.result;
    if (!outcome.ok) {
        // The last message the command displayed wins over the text of its status.
        outcome.error = frame.errors.empty() ? status.errorString().str() : frame.errors.back();
        return outcome;  // a failed command is deleted, never queued
    }
    bool undoable = false;
    try {
        undoable = command->isUndoable();
    } catch (...) {
        undoable = false;
    }
    // While the queue is suspended the command stays in the unique_ptr and is deleted on return.
    if (undoable && !m_undo.suspended())
        m_undo.push(std::make_unique<PluginCommandItem>(command.release(), owner, text));
    return outcome;
}

}  // namespace zinnor
