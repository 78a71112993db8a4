/*
 * Sorts a command's words into positional values and flag values in one pass, then answers lookups
 * by either name of a flag. Values are stored under the flag's first name, so each lookup goes
 * through canonical() before it touches the map. The constructor stops at its first problem and
 * leaves the later words unread, so a caller must check `problem` before trusting the contents.
 * The number readers use the same member to report values that do not convert, and keep a message
 * that is already there.
 */
#include "command/Words.h"

#include "base/Number.h"

#include <cctype>
#include <cmath>

namespace zinnor {

namespace {

/// Whether a word taken as a flag was meant as a number: a minus sign before
/// digits or a point, or before a name of an infinity or NaN.
bool meantAsNumber(const std::string& word) {
    // A lone "-" is too short to be a number. One digit or point after the minus is enough, so
    // "-0x1" and "-.5z" are both reported as bad numbers and not as unknown flags.
    if (word.size() < 2 || word[0] != '-') return false;
    const char c = word[1];
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return true;
    std::string rest = word.substr(1);
    for (char& ch : rest) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return rest == "inf" || rest == "infinity" || rest == "nan";
}

}  // namespace

Words::Words(const std::vector<lang::Word>& words, std::initializer_list<Flag> flags)
    : m_flags(flags) {
    for (size_t i = 0; i < words.size(); ++i) {
        const lang::Word& w = words[i];
        if (!w.isFlag) {
            positional.push_back(w.value);
            continue;
        }
        const std::string given = w.value.asString();
        const char* name = canonical(given);
        if (!name) {
            problem = meantAsNumber(given) ? "'" + given + "' is not a number"
                                           : "unknown flag '" + given + "'";
            return;
        }
        const Flag* flag = nullptr;
        // Comparing pointers is enough here, because canonical() returned the `name` pointer of
        // one of these same entries.
        for (const Flag& f : m_flags)
            if (name == f.name) flag = &f;
        // Must be read before the next line, since operator[] creates the entry. That empty entry
        // is also what makes has() true for a switch, which has no values to store.
        const bool seen = m_values.count(name) != 0;
        std::vector<lang::Value>& vals = m_values[name];
        if (flag->values == 0) continue;  // a switch may be repeated
        if (seen) {
            problem = "flag '" + std::string(name) + "' is given twice";
            return;
        }
        // An array adds all its elements at once: for a flag of 3 values, an array of 2 and a
        // single number fill it. An empty array adds nothing, so the next word is taken as well,
        // and a longer array leaves more values than the flag asks for.
        while (vals.size() < static_cast<size_t>(flag->values)) {
            // Tested before the general case below, so that "-w -inf" complains about '-inf' and
            // not about a missing value.
            if (i + 1 < words.size() && words[i + 1].isFlag &&
                meantAsNumber(words[i + 1].value.asString())) {
                problem = "'" + words[i + 1].value.asString() + "' is not a number";
                return;
            }
            if (i + 1 >= words.size() || words[i + 1].isFlag) {
                problem = "flag '" + given + "' needs " +
                          (flag->values == 1 ? std::string("a value")
                                             : std::to_string(flag->values) + " values");
                return;
            }
            const lang::Value& v = words[++i].value;
            if (v.isArray())
                for (size_t e = 0; e < v.size(); ++e) vals.push_back(v.element(e));
            else
                vals.push_back(v);
        }
    }
}

const char* Words::canonical(const std::string& name) const {
    for (const Flag& f : m_flags)
        if (name == f.name || (f.longName && name == f.longName)) return f.name;
    return nullptr;
}

bool Words::has(const char* flag) const {
    const char* name = canonical(flag);
    return name && m_values.count(name);
}

// Null also for a switch that was given, because its list is empty; use has() for those.
const lang::Value* Words::value(const char* flag) const {
    const char* name = canonical(flag);
    if (!name) return nullptr;
    auto it = m_values.find(name);
    return (it == m_values.end() || it->second.empty()) ? nullptr : &it->second.front();
}

std::vector<lang::Value> Words::values(const char* flag) const {
    const char* name = canonical(flag);
    if (!name) return {};
    auto it = m_values.find(name);
    return it == m_values.end() ? std::vector<lang::Value>() : it->second;
}

namespace {

/// A finite number from a value, or the problem with it.
bool finiteNumber(const char* flag, const lang::Value& v, double& out, std::string& problem) {
    double d = 0.0;
    if (!numberFrom(v, d)) {
        if (problem.empty())
            problem = "flag '" + std::string(flag) + "' needs a number, not '" + v.asString() + "'";
        return false;
    }
    if (!std::isfinite(d)) {
        if (problem.empty())
            problem = "flag '" + std::string(flag) + "' needs a finite number, not '" +
                      v.asString() + "'";
        return false;
    }
    out = d;
    return true;
}

}  // namespace

double Words::number(const char* flag, double fallback) {
    const lang::Value* v = value(flag);
    double d = fallback;
    // A failed conversion returns the fallback just as an absent flag does, so only `problem`
    // tells the two apart.
    if (v && !finiteNumber(flag, *v, d, problem)) return fallback;
    return d;
}

bool Words::numbers(const char* flag, std::vector<double>& out) {
    // Collected aside so that a bad value halfway through leaves `out` untouched.
    std::vector<double> got;
    for (const lang::Value& v : values(flag)) {
        double d = 0.0;
        if (!finiteNumber(flag, v, d, problem)) return false;
        got.push_back(d);
    }
    if (has(flag)) out = std::move(got);
    return true;
}

// Arrays are opened one level deep, and the check for nothing applies to the outer values, not to
// an array's elements.
std::vector<lang::Value> spread(const std::vector<lang::Value>& values) {
    std::vector<lang::Value> out;
    for (const lang::Value& v : values) {
        if (v.isArray())
            for (size_t i = 0; i < v.size(); ++i) out.push_back(v.element(i));
        else if (!v.isNone())
            out.push_back(v);
    }
    return out;
}

// Unlike spread(), this keeps a value that is nothing and adds whatever text it gives.
std::vector<std::string> textsOf(const std::vector<lang::Value>& values) {
    std::vector<std::string> out;
    for (const lang::Value& v : values) {
        if (v.isArray())
            for (size_t i = 0; i < v.size(); ++i) out.push_back(v.element(i).asString());
        else
            out.push_back(v.asString());
    }
    return out;
}

bool numberFrom(const lang::Value& value, double& out) {
    // A numeric value is passed on as it is, even when infinite or NaN; finiteNumber() tests for
    // that afterwards.
    if (value.isNumber()) {
        out = value.asFloat();
        return true;
    }
    return parseNumber(value.asString(), out);
}

}  // namespace zinnor
