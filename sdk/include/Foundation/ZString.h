// ZString: the host's text type.
#pragma once

#include <Foundation/ZApi.h>

#include <iosfwd>
#include <string>

class ZStringArray;

/// A byte string. Texts cross the plug-in boundary as ZString; the host never
/// interprets the bytes except where a call says so (number parsing, splitting).
///
/// A default-constructed ZString is empty. All operations are value operations:
/// a ZString never refers to storage owned by somebody else.
class ZAPI ZString {
  public:
    ZString();
    ZString(const char* text);  // NOLINT: implicit by design, texts are written as literals
    ZString(const char* text, unsigned length);
    ZString(const std::string& text);  // NOLINT
    ZString(const ZString& other);
    ZString(ZString&& other) noexcept;
    ~ZString();

    ZString& operator=(const ZString& other);
    ZString& operator=(ZString&& other) noexcept;
    ZString& operator=(const char* text);

    /// Appends text, a single character, or the decimal form of a number.
    ZString& operator+=(const ZString& other);
    ZString& operator+=(const char* text);
    ZString& operator+=(char c);
    ZString& operator+=(int value);
    ZString& operator+=(unsigned value);
    /// Appends a double with 17 significant digits, so that it reads back exactly.
    ZString& operator+=(double value);

    /// Sets the text to the decimal form of a number (a double with 17 significant digits).
    ZString& set(int value);
    ZString& set(double value);

    /// The bytes, NUL-terminated; valid until the string is next changed.
    const char* asChar() const;
    /// Number of bytes.
    unsigned length() const;
    unsigned numChars() const { return length(); }
    bool isEmpty() const { return length() == 0; }

    bool operator==(const ZString& other) const;
    bool operator==(const char* other) const;
    bool operator!=(const ZString& other) const { return !(*this == other); }
    bool operator!=(const char* other) const { return !(*this == other); }
    bool operator<(const ZString& other) const;

    /// The bytes from `start` to `end`, both inclusive; empty when the range is empty
    /// or outside the string.
    ZString substring(int start, int end) const;
    /// Position of the first (last) occurrence of `c`, or -1.
    int index(char c) const;
    int rindex(char c) const;
    /// Splits at every occurrence of `c`; empty pieces are dropped.
    void split(char c, ZStringArray& pieces) const;
    ZString toLowerCase() const;
    ZString toUpperCase() const;

    /// True when the whole text is a decimal integer (or a number) in C syntax.
    bool isInt() const;
    bool isDouble() const;
    /// The text read as an integer or double; 0 when it is not one.
    int asInt() const;
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }

    /// The same bytes as a standard string.
    const std::string& str() const { return m_text; }

  private:
    std::string m_text;
};

ZAPI ZString operator+(const ZString& a, const ZString& b);
ZAPI ZString operator+(const ZString& a, const char* b);
ZAPI ZString operator+(const char* a, const ZString& b);
ZAPI std::ostream& operator<<(std::ostream& out, const ZString& text);
