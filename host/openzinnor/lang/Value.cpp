// Values of the command language: construction, conversions and printed forms.
#include "lang/Value.h"

#include "base/Number.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace zinnor::lang {

namespace {

// Float to integer by truncation, saturating instead of overflowing.
int64_t truncateToInt(double v) {
    // NaN fails both range checks below, so without this line it would reach the cast, which is
    // undefined for it.
    if (std::isnan(v)) return 0;
    // The literal rounds to 2^63, one past the largest int64_t, so >= is needed: 2^63 itself must
    // saturate. The lower limit, -2^63, is exact as a double.
    if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// Shortest %g-style text that reads back as the same double (or the same float
// for single-precision values).
std::string formatFloat(double v, bool single) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    // 17 significant digits are enough to tell any two doubles apart, and 9 are enough for floats.
    const int maxDigits = single ? 9 : 17;
    const float asSingle = static_cast<float>(v);
    char buf[64];
    std::string best;
    // Tries one digit, then two, and stops at the first text that reads back equal. The float
    // nearest 0.1, held as a double, gives "0.1" when single is set but "0.10000000149011612" when
    // it is not.
    for (int digits = 1; digits <= maxDigits && best.empty(); ++digits) {
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
        double back = 0.0;
        std::from_chars(buf, r.ptr, back);
        // Single values are compared after narrowing, since a short text rarely equals the widened
        // double exactly.
        bool same = single ? static_cast<float>(back) == asSingle : back == v;
        if (same) best.assign(buf, r.ptr);
    }
    if (best.empty()) {
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, maxDigits);
        best.assign(buf, r.ptr);
    }
    // Integral values below 1e6 print in full ("100", not "1e+02"), as plain %g does.
    const double shown = single ? static_cast<double>(asSingle) : v;
    // A round number matches with fewer digits than it has places, which makes general format pick
    // an exponent: 120 matches at two digits as "1.2e+02" and is rewritten as "120". 1000000 is
    // outside the limit and stays "1e+06".
    if (best.find('e') != std::string::npos && shown == std::floor(shown) &&
        std::fabs(shown) < 1e6) {
        auto r = std::to_chars(buf, buf + sizeof buf, shown, std::chars_format::fixed, 0);
        best.assign(buf, r.ptr);
    }
    return best;
}

}  // namespace

// Like the other factories, starts from a None value and sets only the type tag and the fields
// that go with it. Readers must therefore choose the field by m_type, as the unused ones just hold
// their defaults.
Value Value::fromInt(int64_t v) {
    Value r;
    r.m_type = Type::Int;
    r.m_int = v;
    return r;
}

Value Value::fromFloat(double v, bool single) {
    Value r;
    r.m_type = Type::Float;
    r.m_float = v;
    r.m_single = single;
    return r;
}

Value Value::fromString(std::string v) {
    Value r;
    r.m_type = Type::String;
    r.m_string = std::move(v);
    return r;
}

Value Value::fromIntArray(std::vector<int64_t> v) {
    Value r;
    r.m_type = Type::IntArray;
    r.m_ints = std::move(v);
    return r;
}

Value Value::fromFloatArray(std::vector<double> v, bool single) {
    Value r;
    r.m_type = Type::FloatArray;
    r.m_floats = std::move(v);
    r.m_single = single;
    return r;
}

Value Value::fromStringArray(std::vector<std::string> v) {
    Value r;
    r.m_type = Type::StringArray;
    r.m_strings = std::move(v);
    return r;
}

bool Value::isArray() const {
    return m_type == Type::IntArray || m_type == Type::FloatArray || m_type == Type::StringArray;
}

// Strings and arrays are reduced to a simpler value and converted again, so the array {"2.9", "7"}
// goes through the string "2.9" and the float 2.9 to 2.
int64_t Value::asInt() const {
    switch (m_type) {
        case Type::Int:
            return m_int;
        case Type::Float:
            return truncateToInt(m_float);
        case Type::String: {
            Value n;
            if (!parseNumber(m_string, n)) return 0;
            // The recursion ends here, because parseNumber produces only Int or Float values.
            return n.asInt();
        }
        case Type::IntArray:
        case Type::FloatArray:
        case Type::StringArray:
            return size() > 0 ? element(0).asInt() : 0;
        case Type::None:
            break;
    }
    return 0;
}

double Value::asFloat() const {
    switch (m_type) {
        case Type::Int:
            // Integers beyond 2^53 in magnitude may be rounded: 9007199254740993 becomes
            // 9007199254740992.
            return static_cast<double>(m_int);
        case Type::Float:
            return m_float;
        case Type::String: {
            Value n;
            if (!parseNumber(m_string, n)) return 0.0;
            return n.asFloat();
        }
        case Type::IntArray:
        case Type::FloatArray:
        case Type::StringArray:
            return size() > 0 ? element(0).asFloat() : 0.0;
        case Type::None:
            break;
    }
    return 0.0;
}

// Unlike toText, takes only the first element of an array: {1, 2, 3} gives "1" here and "1 2 3"
// there.
std::string Value::asString() const {
    switch (m_type) {
        case Type::Int:
        case Type::Float:
            return toText();
        case Type::String:
            return m_string;
        case Type::IntArray:
        case Type::FloatArray:
        case Type::StringArray:
            return size() > 0 ? element(0).asString() : std::string();
        case Type::None:
            break;
    }
    return std::string();
}

size_t Value::size() const {
    switch (m_type) {
        case Type::None:
            return 0;
        case Type::IntArray:
            return m_ints.size();
        case Type::FloatArray:
            return m_floats.size();
        case Type::StringArray:
            return m_strings.size();
        default:
            return 1;
    }
}

// An index past the end gives a None value instead of failing, and None converts to 0 or an empty
// string.
Value Value::element(size_t i) const {
    switch (m_type) {
        case Type::None:
            return Value();
        case Type::IntArray:
            return i < m_ints.size() ? fromInt(m_ints[i]) : Value();
        case Type::FloatArray:
            // Passes the precision mark on, so an element prints the same alone as within its
            // array.
            return i < m_floats.size() ? fromFloat(m_floats[i], m_single) : Value();
        case Type::StringArray:
            return i < m_strings.size() ? fromString(m_strings[i]) : Value();
        default:
            // A scalar acts as a one-element sequence, matching size(), so callers can loop over
            // either kind.
            return i == 0 ? *this : Value();
    }
}

// The array keeps its type and the new value is converted to fit: storing 2.7 in an int array
// stores 2. Writing index 5 of a two-element array grows it to six, with indices 2 to 4 filled in.
bool Value::setElement(size_t i, const Value& v) {
    switch (m_type) {
        case Type::IntArray:
            if (i >= m_ints.size()) m_ints.resize(i + 1, 0);
            m_ints[i] = v.asInt();
            return true;
        case Type::FloatArray:
            if (i >= m_floats.size()) m_floats.resize(i + 1, 0.0);
            m_floats[i] = v.asFloat();
            return true;
        case Type::StringArray:
            if (i >= m_strings.size()) m_strings.resize(i + 1);
            m_strings[i] = v.asString();
            return true;
        default:
            return false;
    }
}

std::string Value::toText() const {
    switch (m_type) {
        case Type::None:
            return std::string();
        case Type::Int:
            return std::to_string(m_int);
        case Type::Float:
            return formatFloat(m_float, m_single);
        case Type::String:
            return m_string;
        default:
            break;
    }
    std::string out;
    for (size_t i = 0, n = size(); i < n; ++i) {
        if (i > 0) out += ' ';
        // Going through element() gives each item its scalar form. Strings are not quoted, so {"a
        // b", "c"} prints as "a b c".
        out += element(i).toText();
    }
    return out;
}

// Leaves out untouched when the text is not a number.
bool Value::parseNumber(const std::string& text, Value& out) {
    TextNumber n;
    // The qualification is required: a plain parseNumber would find this member function instead.
    if (!zinnor::parseNumber(text, n)) return false;
    out = n.integral ? fromInt(n.integer) : fromFloat(n.real);
    return true;
}

}  // namespace zinnor::lang
