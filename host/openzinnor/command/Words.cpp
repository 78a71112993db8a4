#include "command/Words.h"

#include <cstdlib>

namespace zinnor {

Words::Words(const std::vector<lang::Word>& words, std::initializer_list<Flag> flags) {
    for (size_t i = 0; i < words.size(); ++i) {
        const lang::Word& w = words[i];
        if (!w.isFlag) {
            positional.push_back(w.value);
            continue;
        }
        const std::string f = w.value.asString();
        const Flag* known = nullptr;
        for (const Flag& fl : flags)
            if (f == fl.name) known = &fl;
        if (!known) {
            problem = "unknown flag '" + f + "'";
            return;
        }
        std::vector<lang::Value>& vals = m_values[f];
        for (int k = 0; k < known->values; ++k) {
            if (i + 1 >= words.size() || words[i + 1].isFlag) {
                problem = "flag '" + f + "' needs " + std::to_string(known->values) + " value" +
                          (known->values == 1 ? "" : "s");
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

bool Words::has(const char* a, const char* b) const {
    return m_values.count(a) || (b && m_values.count(b));
}

const lang::Value* Words::value(const char* a, const char* b) const {
    auto it = m_values.find(a);
    if ((it == m_values.end() || it->second.empty()) && b) it = m_values.find(b);
    return (it == m_values.end() || it->second.empty()) ? nullptr : &it->second.front();
}

std::vector<lang::Value> Words::values(const char* a, const char* b) const {
    auto it = m_values.find(a);
    if (it == m_values.end() && b) it = m_values.find(b);
    return it == m_values.end() ? std::vector<lang::Value>() : it->second;
}

double Words::number(const char* a, const char* b, double fallback) {
    const lang::Value* v = value(a, b);
    if (!v) return fallback;
    if (v->isNumber()) return v->asFloat();
    const std::string t = v->asString();
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (t.empty() || *end) {
        if (problem.empty())
            problem = "flag '" + std::string(a) + "' needs a number, not '" + t + "'";
        return fallback;
    }
    return d;
}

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

}  // namespace zinnor
