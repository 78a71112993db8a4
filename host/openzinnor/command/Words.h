// Splitting a command's words into flags with their values and positional words.
#pragma once

#include "lang/Interpreter.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace zinnor {

/// A command's words: flags that take `counts[flag]` values, plain flags, and
/// the rest (positional). Unknown flags and missing values set `problem`.
class Words {
  public:
    struct Flag {
        const char* name;
        int values;  ///< how many words follow the flag
    };
    Words(const std::vector<lang::Word>& words, std::initializer_list<Flag> flags);

    bool has(const char* a, const char* b = nullptr) const;
    /// The first value of a flag, or null.
    const lang::Value* value(const char* a, const char* b = nullptr) const;
    /// All values of a flag (empty when absent).
    std::vector<lang::Value> values(const char* a, const char* b = nullptr) const;
    /// A number flag's value, or `fallback`; sets `problem` when it is not a number.
    double number(const char* a, const char* b, double fallback);

    std::vector<lang::Value> positional;
    std::string problem;

  private:
    std::map<std::string, std::vector<lang::Value>> m_values;
};

/// Positional values with arrays spread out, as texts.
std::vector<std::string> textsOf(const std::vector<lang::Value>& values);

}  // namespace zinnor
