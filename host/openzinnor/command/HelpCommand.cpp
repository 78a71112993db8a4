// help: the commands there are, who provides each, and how each is called.
#include "HostState.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/Words.h"

#include <algorithm>
#include <cstdio>

namespace zinnor {

using lang::CommandOutcome;
using lang::Word;

namespace {

/// The built-ins of the language itself, which the interpreter runs.
struct LanguageBuiltin {
    const char* name;
    const char* usage;
};
// The list that help prints takes the language's own commands from this table alone, so one added
// to the language needs a row here to be listed.
constexpr LanguageBuiltin kLanguage[] = {
    {"catch", "catch(STATEMENT)  (1 when the statement failed, 0 when it ran)"},
    {"exists", "exists NAME  (1 for a command or procedure of that name)"},
    {"print", "print VALUE"},
    {"size", "size(ARRAY)"},
    {"source", "source PATH"},
};

// One row of the command list: the name and who provides it.
struct Entry {
    std::string name;
    std::string owner;
};

std::string providedBy(const Owner& owner) {
    // An owner without a plug-in record is the host itself.
    return owner.plugin ? "plug-in " + owner.plugin->name : std::string("host");
}

// Gathers the rows from three places: the dispatcher, the table above and the registry. Nothing is
// merged, so a name found in two of them gets two rows, and the sort leaves the order of such a
// pair open.
std::vector<Entry> everyCommand(HostState& h) {
    std::vector<Entry> out;
    for (const std::string& n : h.dispatcher.builtinNames()) out.push_back({n, "host"});
    for (const LanguageBuiltin& l : kLanguage) out.push_back({l.name, "language"});
    for (const CommandEntry& c : h.registry.commands()) {
        std::string what = providedBy(c.owner);
        if (c.kind == CommandEntry::Kind::ContextCommand) what += " (tool context)";
        if (c.kind == CommandEntry::Kind::ToolCommand) what += " (tool command)";
        out.push_back({c.name, what});
    }
    std::sort(out.begin(), out.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return out;
}

void printLine(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
}

/// What `help NAME` prints for a command a plug-in registered.
std::string describe(const CommandEntry& c) {
    const Owner& o = c.owner;
    std::string from = o.plugin ? "the plug-in '" + o.plugin->name + "' (" + o.vendor +
                                      ", version " + o.version + ")"
                                : std::string("the host");
    // The two tool kinds return their own sentence; a plain command leaves the switch for the one
    // below it.
    switch (c.kind) {
        case CommandEntry::Kind::ContextCommand:
            return c.name + ": a tool context command of " + from +
                   "; it makes a tool context, which setToolTo makes current";
        case CommandEntry::Kind::ToolCommand:
            return c.name + ": the tool command of " + from + "; its tool context runs it";
        case CommandEntry::Kind::Command:
            break;
    }
    return c.name + ": a command of " + from + "; it reads its own flags";
}

CommandOutcome help(HostState& h, const std::vector<Word>& words) {
    Words w(words, {});
    if (!w.problem.empty()) return error(w.problem);
    const std::vector<std::string> names = textsOf(w.positional);
    // The dispatcher turns this marker into the synopsis registered at the end of the file.
    if (names.size() > 1) return usageError();
    if (names.empty()) {
        const std::vector<Entry> all = everyCommand(h);
        // The longest name sets the column. If it has 12 letters, "file" gets 12 + 2 - 4 = 10
        // spaces and the owners start after 14 characters.
        size_t width = 0;
        for (const Entry& e : all) width = std::max(width, e.name.size());
        for (const Entry& e : all)
            printLine(e.name + std::string(width + 2 - e.name.size(), ' ') + e.owner);
        // Pushes the text out at once, even when stdout is buffered because it goes to a file or
        // pipe.
        std::fflush(stdout);
        return ok();
    }
    const std::string& name = names[0];
    std::string text;
    // Built-ins are looked up before registered commands, as in Dispatcher::runCommand, so the
    // help shown is for the one of the two that the dispatcher would run.
    if (h.dispatcher.isBuiltin(name)) {
        const std::string u = h.dispatcher.usage(name);
        text = u.empty() ? name + ": a command of the host" : "usage: " + u;
    } else if (const CommandEntry* c = h.registry.command(name)) {
        text = describe(*c);
    } else {
        for (const LanguageBuiltin& l : kLanguage)
            if (name == l.name) text = std::string("usage: ") + l.usage;
        // Procedures are asked about last, when no command of any kind has matched.
        if (text.empty() && h.interpreter.procedureExists(name))
            text = name + ": a procedure of the command language";
    }
    // Text that is still empty means that no lookup matched; each branch that finds a command sets
    // some text.
    if (text.empty()) return error("no command named '" + name + "'");
    printLine(text);
    std::fflush(stdout);
    return ok();
}

}  // namespace

void registerHelpCommand(HostState& h) {
    h.dispatcher.addBuiltin(
        "help", [&h](auto& w) { return help(h, w); }, "help [COMMAND]");
}

}  // namespace zinnor
