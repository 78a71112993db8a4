// Splitting a command's words into flags with their values and positional words.
#pragma once

#include "lang/Interpreter.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace zinnor {

/// A command's words: the flags it accepts, each with the number of values
/// that follow it, and the rest (positional, as given: an array stays one
/// value). A flag may have a second, longer name; either name finds it.
///
/// Problems, of which `problem` keeps the first: an unknown flag ("unknown flag
/// '-x'"; a word that only looks like a negative number, "-inf", "-nan" or
/// "-0x1", is "'-inf' is not a number"), a flag without its values ("flag '-n'
/// needs a value", "flag '-eye' needs 3 values"; a flag word is never taken as
/// a value, a quoted "-x" is), and a flag with values given twice ("flag '-o'
/// is given twice"). An array word after a flag counts as its elements.
class Words {
  public:
    struct Flag {
        const char* name;
        const char* longName;  ///< the same flag's other name, or null
        int values;            ///< how many values follow the flag
    };
    Words(const std::vector<lang::Word>& words, std::initializer_list<Flag> flags);

    /// Whether the flag was given (by either of its names).
    bool has(const char* flag) const;
    /// The flag's first value, or null.
    const lang::Value* value(const char* flag) const;
    /// All values of the flag (empty when absent).
    std::vector<lang::Value> values(const char* flag) const;
    /// The flag's value as a number, or `fallback` when absent; sets `problem`
    /// when it is not a number ("flag '-w' needs a number, not 'wide'") or not
    /// finite ("flag '-i' needs a finite number, not 'inf'").
    double number(const char* flag, double fallback);
    /// The flag's values as finite numbers (`out` left alone when the flag is
    /// absent); false, with `problem` set as for number(), when one is not.
    bool numbers(const char* flag, std::vector<double>& out);

    std::vector<lang::Value> positional;
    std::string problem;

  private:
    /// The flag's first name, from either of its names (null for one not accepted).
    const char* canonical(const std::string& name) const;

    std::vector<Flag> m_flags;
    std::map<std::string, std::vector<lang::Value>> m_values;  ///< by first name
};

/// Values with arrays spread into their elements; values that are nothing (a
/// command that returned nothing) are left out.
std::vector<lang::Value> spread(const std::vector<lang::Value>& values);

/// Values with arrays spread out, as texts.
std::vector<std::string> textsOf(const std::vector<lang::Value>& values);

/// A number from a value: a number, or a text that reads fully as one (in any
/// locale; no hexadecimal, "inf" or "nan").
bool numberFrom(const lang::Value& value, double& out);

}  // namespace zinnor
