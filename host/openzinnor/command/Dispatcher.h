// Running commands: the host's built-ins and the commands plug-ins register.
#pragma once

#include "lang/Interpreter.h"

#include <Foundation/ZStatus.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class ZArgList;

namespace zinnor {

class Registry;
class UndoQueue;

/// What a running command sets through ZPxCommand's result and message calls.
struct CommandFrame {
    std::string name;
    lang::Value result;
    std::vector<std::string> errors;  ///< displayError texts
};

class Dispatcher : public lang::CommandHost {
  public:
    using Builtin = std::function<lang::CommandOutcome(const std::vector<lang::Word>&)>;

    Dispatcher(Registry& registry, UndoQueue& undo);

    /// Adds a host command. `usage` is its synopsis ("createNode TYPE [-n NAME]
    /// [-p PARENT]"), what `help NAME` prints and what a command's usageError()
    /// reports as "usage: ...".
    void addBuiltin(const std::string& name, Builtin fn, std::string usage = {});
    bool isBuiltin(const std::string& name) const { return m_builtins.count(name) != 0; }
    /// The synopsis given with a host command ("" for none or an unknown name).
    std::string usage(const std::string& name) const;
    /// The host's commands, by name.
    std::vector<std::string> builtinNames() const;

    bool hasCommand(const std::string& name) const override;
    lang::CommandOutcome runCommand(const std::string& name,
                                    const std::vector<lang::Word>& words) override;

    /// The command whose doIt is running (null outside one).
    CommandFrame* current() { return m_frames.empty() ? nullptr : &m_frames.back(); }

    /// Every command run, as "name word word", oldest first.
    const std::vector<std::string>& history() const { return m_history; }
    void clearHistory() { m_history.clear(); }

    /// Runs the context command `name`: makes a context through its creator.
    std::function<lang::CommandOutcome(const std::string& name, const std::vector<lang::Word>&)>
        runContextCommand;

    static void toArgList(const std::vector<lang::Word>& words, ZArgList& args);
    static std::string commandText(const std::string& name, const std::vector<lang::Word>& words);

  private:
    lang::CommandOutcome runPluginCommand(const std::string& name,
                                          const std::vector<lang::Word>& words);

    Registry& m_registry;
    UndoQueue& m_undo;
    std::map<std::string, Builtin> m_builtins;
    std::map<std::string, std::string> m_usage;
    std::vector<CommandFrame> m_frames;
    std::vector<std::string> m_history;
};

}  // namespace zinnor
