// ZString: the host's text type.
#pragma once

#include <Foundation/ZApi.h>

#include <iosfwd>
#include <string>

class ZStringArray;

/// A byte string. Texts cross the plug-in boundary as ZString; the host never
/// interprets the bytes except where a call says so (number parsing, splitting,
/// case changes, which touch ASCII letters only). Lengths and positions count
/// bytes, not characters.
///
/// A default-constructed ZString is empty. All operations are value operations:
/// a ZString owns its bytes and never refers to storage owned by somebody else,
/// so copies are independent. Any embedded byte, NUL included, is kept.
///
/// Numbers: a double is written with 17 significant digits, in the C locale's
/// form whatever the process locale ("0.10000000000000001", "1e+20", "inf"),
/// so that it reads back exactly; integers in plain decimal. Reading (`isInt`,
/// `asDouble`, ...) also uses the C locale, whatever the process locale.
///
/// Printed on a stream (operator<< below) as its bytes, unchanged.
///
/// Example:
/// \code
///     ZString name("checker");
///     name += 2;                              // "checker2"
///     const ZString plug = name + ".outColor";  // "checker2.outColor"
///     const int dot = plug.index('.');        // 8
///     const ZString attr = plug.substring(dot + 1, static_cast<int>(plug.length()) - 1);
/// \endcode
class ZAPI ZString {
  public:
    /// The empty text.
    ZString();
    /// A copy of the NUL-terminated `text`; null gives the empty text.
    ZString(const char* text);  // NOLINT: implicit by design, texts are written as literals
    /// A copy of the first `length` bytes at `text` (NULs included); null gives
    /// the empty text.
    ZString(const char* text, unsigned length);
    /// A copy of `text`'s bytes.
    ZString(const std::string& text);  // NOLINT
    ZString(const ZString& other);
    /// Takes `other`'s bytes; `other` becomes empty.
    ZString(ZString&& other) noexcept;
    ~ZString();

    ZString& operator=(const ZString& other);
    /// Takes `other`'s bytes; `other` becomes empty.
    ZString& operator=(ZString&& other) noexcept;
    /// A copy of the NUL-terminated `text`; null gives the empty text.
    ZString& operator=(const char* text);

    /// Appends text, a single character, or the decimal form of a number (a
    /// null `text` appends nothing).
    ZString& operator+=(const ZString& other);
    ZString& operator+=(const char* text);
    ZString& operator+=(char c);
    ZString& operator+=(int value);
    ZString& operator+=(unsigned value);
    /// Appends a double with 17 significant digits, so that it reads back exactly
    /// ("0.5", "0.10000000000000001", "1e+20").
    ZString& operator+=(double value);

    /// Replaces the text with the decimal form of an integer.
    ZString& set(int value);
    /// Replaces the text with a double written with 17 significant digits.
    ZString& set(double value);

    /// The bytes, NUL-terminated; valid until the string is next changed or
    /// destroyed.
    const char* asChar() const;
    /// Number of bytes.
    unsigned length() const;
    /// The same as length(): bytes, not characters.
    unsigned numChars() const { return length(); }
    /// Whether the text has no bytes.
    bool isEmpty() const { return length() == 0; }

    /// Byte-for-byte equality.
    bool operator==(const ZString& other) const;
    /// Byte-for-byte equality with a C text; a null `other` equals the empty text.
    bool operator==(const char* other) const;
    bool operator!=(const ZString& other) const { return !(*this == other); }
    bool operator!=(const char* other) const { return !(*this == other); }
    /// Byte-wise order (bytes compared as unsigned values; a prefix comes first).
    bool operator<(const ZString& other) const;

    /// The bytes from `start` to `end`, both inclusive; empty when `start` is
    /// negative, `end` is before `start`, or `end` is past the last byte.
    ZString substring(int start, int end) const;
    /// Position of the first occurrence of byte `c`, or -1.
    int index(char c) const;
    /// Position of the last occurrence of byte `c`, or -1.
    int rindex(char c) const;
    /// Replaces `pieces` with the texts between occurrences of `c`, in order;
    /// empty pieces are dropped ("a,,b," gives "a", "b"; "" gives none).
    void split(char c, ZStringArray& pieces) const;
    /// A copy with ASCII letters A–Z in lower case; other bytes unchanged.
    ZString toLowerCase() const;
    /// A copy with ASCII letters a–z in upper case; other bytes unchanged.
    ZString toUpperCase() const;

    /// Whether the whole text is a decimal integer within int's range: an
    /// optional sign and digits ("-12", "+7"), no blanks or other bytes around.
    bool isInt() const;
    /// Whether the whole text is a number as the C library reads a double in the
    /// C locale: decimal or hexadecimal, exponents, "inf", "nan"; no leading
    /// blanks, no trailing bytes. A number too large for a double counts (it
    /// reads as an infinity).
    bool isDouble() const;
    /// The text read as an integer, as isInt accepts it; 0 when it is not one.
    int asInt() const;
    /// The text read as a double, as isDouble accepts it; 0 when it is not one.
    double asDouble() const;
    /// asDouble() rounded to float.
    float asFloat() const { return static_cast<float>(asDouble()); }

    /// The same bytes as a standard string; the reference is valid until the
    /// string is next changed or destroyed.
    const std::string& str() const { return m_text; }

  private:
    std::string m_text;
};

/// The two texts joined.
ZAPI ZString operator+(const ZString& a, const ZString& b);
/// The two texts joined (a null `b` adds nothing).
ZAPI ZString operator+(const ZString& a, const char* b);
/// The two texts joined (a null `a` counts as empty).
ZAPI ZString operator+(const char* a, const ZString& b);
/// Writes the bytes unchanged (embedded NULs included); the stream's field width
/// is not applied.
ZAPI std::ostream& operator<<(std::ostream& out, const ZString& text);
