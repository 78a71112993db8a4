// Values of the command language: what commands return and expressions compute.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zinnor::lang {

/// A value: nothing, an integer, a float (held as a double), a string, or an
/// array of one of those.
class Value {
  public:
    enum class Type { None, Int, Float, String, IntArray, FloatArray, StringArray };

    Value() = default;
    static Value fromInt(int64_t v);
    /// `single` marks a value read from single-precision storage: it prints with
    /// the shortest form that reads back the same float (at most 9 digits).
    static Value fromFloat(double v, bool single = false);
    static Value fromString(std::string v);
    static Value fromIntArray(std::vector<int64_t> v);
    static Value fromFloatArray(std::vector<double> v, bool single = false);
    static Value fromStringArray(std::vector<std::string> v);

    Type type() const { return m_type; }
    bool isNone() const { return m_type == Type::None; }
    bool isNumber() const { return m_type == Type::Int || m_type == Type::Float; }
    bool isArray() const;
    bool isSinglePrecision() const { return m_single; }

    /// Conversions used where a context wants one kind: numbers from strings
    /// that parse fully as numbers, 0 otherwise; a string from a number in its
    /// printed form; an array's first element for a scalar.
    int64_t asInt() const;
    double asFloat() const;
    std::string asString() const;
    /// Element count of an array (1 for a scalar, 0 for none).
    size_t size() const;
    /// Element i of an array as a scalar value.
    Value element(size_t i) const;
    /// Stores `v`, converted to the element type, at index i of an array,
    /// growing it with zeros or empty strings as needed. False for a non-array.
    bool setElement(size_t i, const Value& v);

    const std::vector<int64_t>& ints() const { return m_ints; }
    const std::vector<double>& floats() const { return m_floats; }
    const std::vector<std::string>& strings() const { return m_strings; }

    /// The printed form: integers in decimal; floats in the shortest form that
    /// reads back the same value (at most 17 significant digits for doubles, 9
    /// for single-precision values); strings as they are; arrays space-separated.
    std::string toText() const;

    /// Whether `text` parses fully as a number (so "-3" and "2.5e-1" do, "-p" does not).
    static bool parseNumber(const std::string& text, Value& out);

  private:
    Type m_type = Type::None;
    int64_t m_int = 0;
    double m_float = 0.0;
    bool m_single = false;
    std::string m_string;
    std::vector<int64_t> m_ints;
    std::vector<double> m_floats;
    std::vector<std::string> m_strings;
};

}  // namespace zinnor::lang
