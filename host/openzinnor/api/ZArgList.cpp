// ZArgList: a command's words, read as numbers, texts, vectors and flags.
#include "api/Support.h"
#include "base/Number.h"
#include "lang/Value.h"

#include <OpenZinnor/ZArgList.h>

#include <cmath>

using namespace zinnor;
using namespace zinnor::api;

ZArgList::ZArgList() = default;

// The kind of a word is fixed when it is added. Later readers rely on these two marks, above all
// for words such as "inf" that don't parse as numbers.
void ZArgList::addArg(const std::string& text, bool isFlag, bool isNumber) {
    m_args.push_back({text, isFlag, isNumber});
}

ZStatus ZArgList::addArg(const ZString& text) {
    const std::string& t = text.str();
    double unused = 0;
    const bool number = parseNumber(t, unused);
    // The number test takes precedence, so "-5" is a number and not a flag, while "-x" is a flag.
    // A lone "-" is too short to name anything and stays plain text.
    addArg(t, !number && t.size() > 1 && t[0] == '-', number);
    return ZS::kSuccess;
}

ZStatus ZArgList::addArg(double value) {
    // The shortest text that reads back as the same double (at most 17
    // significant digits), in any locale.
    addArg(lang::Value::fromFloat(value).toText(), false, true);
    return ZS::kSuccess;
}

ZStatus ZArgList::addArg(int value) {
    addArg(std::to_string(value), false, true);
    return ZS::kSuccess;
}

unsigned ZArgList::length() const {
    return static_cast<unsigned>(m_args.size());
}

namespace {

ZStatus badIndex(unsigned i) {
    return ZStatus(ZS::kInvalidParameter, "argument " + std::to_string(i) + " does not exist");
}

// An argument as a number. A number word that is not finite arrives as its
// printed form ("inf", "-inf", "nan"), which reads back; as text those are not
// numbers.
bool parseDouble(const std::string& t, bool isNumber, double& out) {
    // Ordinary numerals are accepted whatever the word's mark says, so a numeral that was added as
    // text still reads as a number.
    if (parseNumber(t, out)) return true;
    if (!isNumber) return false;
    if (t == "inf" || t == "-inf") {
        // The comparison above has left just two spellings, so the first character is enough to
        // decide the sign.
        out = t[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (t == "nan") {
        out = std::nan("");
        return true;
    }
    return false;
}

}  // namespace

// Reads the word as a double, limits it to the range of int and then drops the fraction: "2.9"
// gives 2, "-2.9" gives -2 and "3000000000" gives 2147483647.
int ZArgList::asInt(unsigned index, ZStatus* status) const {
    if (index >= m_args.size()) {
        setStatus(status, badIndex(index));
        return 0;
    }
    double d;
    // NaN has to be refused here. Each comparison with it is false, so it would pass both limits
    // below and reach a cast that is undefined for it.
    if (!parseDouble(m_args[index].text, m_args[index].isNumber, d) || std::isnan(d)) {
        setStatus(status,
                  ZStatus(ZS::kInvalidParameter, "argument " + std::to_string(index) + " ('" +
                                                     m_args[index].text + "') is not an integer"));
        return 0;
    }
    // The limits come before the cast because converting a double outside the range of int is
    // undefined. Infinities end up at the nearest limit too.
    if (d >= 2147483647.0) d = 2147483647.0;
    if (d <= -2147483648.0) d = -2147483648.0;
    setStatus(status, ZS::kSuccess);
    return static_cast<int>(d);
}

// Unlike asInt(), this accepts NaN and the infinities, provided the word was added as a number.
double ZArgList::asDouble(unsigned index, ZStatus* status) const {
    if (index >= m_args.size()) {
        setStatus(status, badIndex(index));
        return 0.0;
    }
    double d;
    if (!parseDouble(m_args[index].text, m_args[index].isNumber, d)) {
        setStatus(status,
                  ZStatus(ZS::kInvalidParameter, "argument " + std::to_string(index) + " ('" +
                                                     m_args[index].text + "') is not a number"));
        return 0.0;
    }
    setStatus(status, ZS::kSuccess);
    return d;
}

// The six words are tried first, with case mattering, and then the argument is read as a number,
// where any value but zero is true. So "0.5" is true and "0" is false.
bool ZArgList::asBool(unsigned index, ZStatus* status) const {
    if (index >= m_args.size()) {
        setStatus(status, badIndex(index));
        return false;
    }
    const std::string& t = m_args[index].text;
    if (t == "true" || t == "on" || t == "yes") {
        setStatus(status, ZS::kSuccess);
        return true;
    }
    if (t == "false" || t == "off" || t == "no") {
        setStatus(status, ZS::kSuccess);
        return false;
    }
    double d;
    if (!parseDouble(t, m_args[index].isNumber, d)) {
        setStatus(status, ZStatus(ZS::kInvalidParameter,
                                  "argument " + std::to_string(index) + " is not a boolean"));
        return false;
    }
    setStatus(status, ZS::kSuccess);
    return d != 0.0;
}

// Hands out the stored text of any argument, numbers and flags included. The get() overload for
// strings is the stricter way to read one.
ZString ZArgList::asString(unsigned index, ZStatus* status) const {
    if (index >= m_args.size()) {
        setStatus(status, badIndex(index));
        return ZString();
    }
    setStatus(status, ZS::kSuccess);
    return ZString(m_args[index].text);
}

ZStatus ZArgList::get(unsigned index, ZString& value) const {
    // The bounds test here just protects the lookup. An index past the end falls through to
    // asString(), which reports the missing argument.
    if (index < m_args.size() && m_args[index].isNumber)
        return ZStatus(ZS::kInvalidParameter,
                       "argument " + std::to_string(index) + " is a number, not a string");
    ZStatus s;
    ZString v = asString(index, &s);
    // The value is assigned only on success, so a caller can preset a default and let a failed
    // get() leave it in place. The int and double overloads do the same.
    if (s) value = v;
    return s;
}

ZStatus ZArgList::get(unsigned index, int& value) const {
    ZStatus s;
    const int v = asInt(index, &s);
    if (s) value = v;
    return s;
}

ZStatus ZArgList::get(unsigned index, double& value) const {
    ZStatus s;
    const double v = asDouble(index, &s);
    if (s) value = v;
    return s;
}

// Reads up to three numbers and moves the caller's index past each one read. A count above 3 is
// treated as 3, and a smaller count leaves the remaining components as ZVector() made them.
ZVector ZArgList::asVector(unsigned& index, unsigned count, ZStatus* status) const {
    ZVector v;
    setStatus(status, ZS::kSuccess);
    for (unsigned i = 0; i < count && i < 3; ++i) {
        ZStatus s;
        v[i] = asDouble(index, &s);
        if (!s) {
            setStatus(status, s);
            return ZVector();
        }
        // Advancing after a successful read leaves the index on the word that failed. Starting at
        // 4 with a bad word at 6, the caller gets ZVector() back and an index of 6.
        ++index;
    }
    return v;
}

// The index moves as it does in asVector(); on failure the point is made from the ZVector()
// returned there.
ZPoint ZArgList::asPoint(unsigned& index, unsigned count, ZStatus* status) const {
    ZVector v = asVector(index, count, status);
    return ZPoint(v.x, v.y, v.z);
}

// Finds the first word matching either name. Names may be given with or without their dash, so
// "-t" and "t" both match the word "-t", and a null name is skipped.
unsigned ZArgList::flagIndex(const char* shortFlag, const char* longFlag) const {
    for (unsigned i = 0; i < m_args.size(); ++i) {
        const std::string& t = m_args[i].text;
        // The comparison goes by text, not by the flag mark. A match needs a dash and at least one
        // character after it.
        if (t.size() < 2 || t[0] != '-') continue;
        if ((shortFlag && t.compare(1, std::string::npos,
                                    shortFlag[0] == '-' ? shortFlag + 1 : shortFlag) == 0) ||
            (longFlag &&
             t.compare(1, std::string::npos, longFlag[0] == '-' ? longFlag + 1 : longFlag) == 0))
            return i;
    }
    return kInvalidArgIndex;
}

bool ZArgList::isFlag(unsigned index) const {
    // An index past the end is simply not a flag, so callers can test the next word without
    // checking the length first.
    return index < m_args.size() && m_args[index].isFlag;
}
