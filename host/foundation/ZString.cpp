// ZString: value semantics over std::string, number formatting and parsing.

#include <Foundation/ZString.h>
#include <Foundation/ZStringArray.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <ostream>
#include <utility>

namespace {

// Seventeen significant digits read back to the same double. std::to_chars
// gives the "%.17g" text of the C locale whatever locale the process runs in,
// so a text written here always parses again below.
void appendDouble(std::string& out, double value) {
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 17);
    out.append(buffer, r.ptr);
}

// The C locale, created once, so that parsing never depends on the process locale
// (a plug-in that calls setlocale must not change how "2.5" reads, nor which bytes
// count as blanks). Null only if the C library cannot make one; the callers then
// fall back to the process locale.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the whole text as an int. False for an empty text, a text with leading
// blanks or trailing bytes (including embedded NULs), and a value outside int.
bool parseInt(const std::string& text, int& value) {
    value = 0;
    if (text.empty() || isBlank(text[0])) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    const locale_t locale = cLocale();
    errno = 0;
    const long parsed = locale ? strtol_l(begin, &end, 10, locale) : std::strtol(begin, &end, 10);
    if (end != begin + text.size() || errno == ERANGE) return false;
    if (parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

// Reads the whole text as a double, accepting what strtod accepts (including
// exponents, hexadecimal forms, "inf" and "nan"); an overflowing text reads as
// an infinity. False for an empty text, leading blanks or trailing bytes.
bool parseDouble(const std::string& text, double& value) {
    value = 0.0;
    if (text.empty() || isBlank(text[0])) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    const locale_t locale = cLocale();
    const double parsed = locale ? strtod_l(begin, &end, locale) : std::strtod(begin, &end);
    if (end != begin + text.size()) return false;
    value = parsed;
    return true;
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

ZString::ZString() = default;

ZString::ZString(const char* text) : m_text(text ? text : "") {}

ZString::ZString(const char* text, unsigned length) {
    if (text) m_text.assign(text, length);
}

ZString::ZString(const std::string& text) : m_text(text) {}

ZString::ZString(const ZString& other) = default;

ZString::ZString(ZString&& other) noexcept : m_text(std::move(other.m_text)) {
    other.m_text.clear();
}

ZString::~ZString() = default;

ZString& ZString::operator=(const ZString& other) = default;

ZString& ZString::operator=(ZString&& other) noexcept {
    if (this != &other) {
        m_text = std::move(other.m_text);
        other.m_text.clear();
    }
    return *this;
}

ZString& ZString::operator=(const char* text) {
    m_text.assign(text ? text : "");
    return *this;
}

ZString& ZString::operator+=(const ZString& other) {
    m_text += other.m_text;
    return *this;
}

ZString& ZString::operator+=(const char* text) {
    if (text) m_text += text;
    return *this;
}

ZString& ZString::operator+=(char c) {
    m_text += c;
    return *this;
}

ZString& ZString::operator+=(int value) {
    m_text += std::to_string(value);
    return *this;
}

ZString& ZString::operator+=(unsigned value) {
    m_text += std::to_string(value);
    return *this;
}

ZString& ZString::operator+=(double value) {
    appendDouble(m_text, value);
    return *this;
}

ZString& ZString::set(int value) {
    m_text = std::to_string(value);
    return *this;
}

ZString& ZString::set(double value) {
    m_text.clear();
    appendDouble(m_text, value);
    return *this;
}

const char* ZString::asChar() const {
    return m_text.c_str();
}

unsigned ZString::length() const {
    return static_cast<unsigned>(m_text.size());
}

bool ZString::operator==(const ZString& other) const {
    return m_text == other.m_text;
}

// A null text compares like the empty text, as it converts to one.
bool ZString::operator==(const char* other) const {
    return other ? m_text == other : m_text.empty();
}

bool ZString::operator<(const ZString& other) const {
    return m_text < other.m_text;
}

ZString ZString::substring(int start, int end) const {
    if (start < 0 || end < start) return ZString();
    if (static_cast<size_t>(end) >= m_text.size()) return ZString();
    return ZString(m_text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start) + 1));
}

int ZString::index(char c) const {
    const size_t at = m_text.find(c);
    return at == std::string::npos || at > static_cast<size_t>(INT_MAX) ? -1 : static_cast<int>(at);
}

int ZString::rindex(char c) const {
    const size_t at = m_text.rfind(c);
    return at == std::string::npos || at > static_cast<size_t>(INT_MAX) ? -1 : static_cast<int>(at);
}

void ZString::split(char c, ZStringArray& pieces) const {
    pieces.clear();
    size_t start = 0;
    while (start <= m_text.size()) {
        size_t stop = m_text.find(c, start);
        if (stop == std::string::npos) stop = m_text.size();
        if (stop > start) pieces.append(ZString(m_text.substr(start, stop - start)));
        start = stop + 1;
    }
}

ZString ZString::toLowerCase() const {
    ZString result(*this);
    for (char& c : result.m_text) c = lower(c);
    return result;
}

ZString ZString::toUpperCase() const {
    ZString result(*this);
    for (char& c : result.m_text) c = upper(c);
    return result;
}

bool ZString::isInt() const {
    int value;
    return parseInt(m_text, value);
}

bool ZString::isDouble() const {
    double value;
    return parseDouble(m_text, value);
}

int ZString::asInt() const {
    int value;
    parseInt(m_text, value);
    return value;
}

double ZString::asDouble() const {
    double value;
    parseDouble(m_text, value);
    return value;
}

ZString operator+(const ZString& a, const ZString& b) {
    ZString result(a);
    result += b;
    return result;
}

ZString operator+(const ZString& a, const char* b) {
    ZString result(a);
    result += b;
    return result;
}

ZString operator+(const char* a, const ZString& b) {
    ZString result(a);
    result += b;
    return result;
}

std::ostream& operator<<(std::ostream& out, const ZString& text) {
    return out.write(text.str().data(), static_cast<std::streamsize>(text.str().size()));
}
