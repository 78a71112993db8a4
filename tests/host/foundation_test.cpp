// Foundation: texts, statuses, arrays, vectors, points, matrices, angles and times.

#include <Foundation/ZAngle.h>
#include <Foundation/ZEulerRotation.h>
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatPoint.h>
#include <Foundation/ZFloatVector.h>
#include <Foundation/ZIntArray.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZStringArray.h>
#include <Foundation/ZTime.h>
#include <Foundation/ZVector.h>

#include "support/Locale.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Written with more digits than a double holds, so it becomes the double nearest to pi.
const double kPi = 3.14159265358979323846;

// Copies to standard strings, so that a whole array can be compared in one check and printed when
// it differs.
std::vector<std::string> pieces(const ZStringArray& array) {
    std::vector<std::string> out;
    for (const ZString& s : array) out.push_back(s.str());
    return out;
}

// Runs `body` with file descriptor 2 redirected to a temporary file and returns
// what was written there. Does not flush stderr itself: output still buffered
// when the descriptor is restored would be missing.
std::string captureStderr(const std::function<void()>& body) {
    // mkstemp overwrites the six X characters in place, which is why the path is a modifiable
    // string passed through data().
    std::string path =
        (std::filesystem::temp_directory_path() / "foundation_test_stderr_XXXXXX").string();
    const int file = mkstemp(path.data());
    // A failure comes back as text that matches no expected output, so the calling check fails and
    // shows the reason.
    if (file < 0) return "<mkstemp failed>";
    // Keeps a second descriptor for the real standard error; without it there would be nothing to
    // restore after the redirection.
    const int saved = dup(2);
    dup2(file, 2);
    // Descriptor 2 is put back only after body returns, so body must not throw.
    body();
    dup2(saved, 2);
    close(saved);
    std::string text;
    char buffer[256];
    // Descriptor 2 and file share one file position, which the writes have left at the end;
    // without the rewind the first read would return nothing.
    lseek(file, 0, SEEK_SET);
    ssize_t n;
    while ((n = read(file, buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(file);
    unlink(path.c_str());
    return text;
}

// A new matrix is the identity, so only row 3 needs writing. Points are rows multiplied from the
// left, which puts the translation in the last row.
ZMatrix translation(double x, double y, double z) {
    ZMatrix m;
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return m;
}

// Element [3][3] keeps the identity's 1, so w is not scaled.
ZMatrix scale(double x, double y, double z) {
    ZMatrix m;
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
    return m;
}

// Needs at least four rows of four numbers; the indexing does not check.
ZMatrix fromRows(const std::vector<std::vector<double>>& rows) {
    ZMatrix m;
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j) m[i][j] = rows[i][j];
    return m;
}

// A dense matrix with rotation, non-uniform scale, shear, translation and a
// projective column: every element of an inverse depends on most of the input.
ZMatrix denseMatrix() {
    return fromRows({{0.8, 0.3, -0.5, 0.1},
                     {-0.2, 1.7, 0.4, 0.0},
                     {0.6, -0.1, 2.5, -0.3},
                     {4.0, -3.0, 7.5, 1.2}});
}

}  // namespace

// ---------------------------------------------------------------------------
// ZString

TEST(ZStringNumbers, ParsesWholeTextOnly) {
    struct Case {
        std::string text;
        bool isInt;
        int intValue;
        bool isDouble;
        double doubleValue;
    };
    // The expected number is 0 wherever the text does not parse, so "1x" must give 0 and not the 1
    // that a prefix parse would find. The two int limits are followed by the first value past the
    // upper one, which only the double reading accepts.
    const Case cases[] = {
        {"12", true, 12, true, 12.0},
        {"-3", true, -3, true, -3.0},
        {"+7", true, 7, true, 7.0},
        {"2147483647", true, INT_MAX, true, 2147483647.0},
        {"-2147483648", true, INT_MIN, true, -2147483648.0},
        {"2147483648", false, 0, true, 2147483648.0},  // not an int, still a number
        {"99999999999999999999", false, 0, true, 1e20},
        {"2.5e-1", false, 0, true, 0.25},
        {".5", false, 0, true, 0.5},
        {"0x10", false, 0, true, 16.0},  // decimal integers only; C hexadecimal double
        {"1x", false, 0, false, 0.0},
        {"", false, 0, false, 0.0},
        {" 1", false, 0, false, 0.0},
        {"\t1", false, 0, false, 0.0},
        {"1 ", false, 0, false, 0.0},
        {"-", false, 0, false, 0.0},
        {"1.5.2", false, 0, false, 0.0},
        {std::string("12\0", 3), false, 0, false, 0.0},  // an embedded NUL is a trailing byte
    };
    for (const Case& c : cases) {
        // Built from a std::string and not from a C string, so that the case with an embedded NUL
        // keeps its third byte.
        const ZString s(c.text);
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(s.isInt(), c.isInt);
        EXPECT_EQ(s.asInt(), c.intValue);
        EXPECT_EQ(s.isDouble(), c.isDouble);
        EXPECT_EQ(s.asDouble(), c.doubleValue);
    }
}

TEST(ZStringNumbers, DoublesWriteSeventeenDigitsAndReadBack) {
    // Seventeen significant digits are enough to tell any two doubles apart, at the price of
    // showing that 0.1 is not exact.
    EXPECT_EQ(ZString().set(0.1), "0.10000000000000001");
    EXPECT_EQ(ZString().set(1.0), "1");
    // Covers a repeating fraction, large and small exponents, the smallest positive double
    // (5e-324), the largest finite one and negative zero.
    for (double value :
         {0.1, 1.0 / 3.0, -123456.789, 1e21, -2.5e-300, 5e-324, 1.7976931348623157e308, -0.0}) {
        char expected[64];
        std::snprintf(expected, sizeof(expected), "%.17g", value);
        const ZString text = ZString().set(value);
        EXPECT_EQ(text.str(), expected);
        EXPECT_TRUE(text.isDouble()) << text;
        // Compared without tolerance. Negative zero equals zero here, so its sign is checked by
        // the text above instead.
        EXPECT_EQ(text.asDouble(), value) << text;
    }

    ZString s("x=");
    // The type of the operand decides the form: a double, a char appended as a character and not
    // as its code, an int, and an unsigned whose largest 32-bit value would read -1 if it passed
    // through int.
    s += 0.5;
    s += ' ';
    s += -42;
    s += ' ';
    s += 4294967295u;
    EXPECT_EQ(s, "x=0.5 -42 4294967295");
    EXPECT_EQ(ZString("old").set(-17), "-17");
}

// Parsing and writing use the C conventions even when the process runs in a
// locale whose decimal separator is a comma.
TEST(ZStringNumbers, IgnoreProcessLocale) {
    ztest::DecimalCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma could be had";
    // The results are gathered while the comma locale is active and checked after restore(), so
    // the checks themselves run in the usual locale. A parser that followed the locale would stop
    // at the point in "2.5".
    const bool isDouble = ZString("2.5").isDouble();
    const double value = ZString("2.5").asDouble();
    const ZString written = ZString().set(0.5);
    comma.restore();
    EXPECT_TRUE(isDouble);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(written, "0.5");
}

// Both ends are indices of characters that belong to the result: [1, 3] of "hello" is "ell", three
// characters. A range that reaches outside the text gives nothing rather than being clipped, so
// [0, 5] is empty although [0, 4] is the whole word.
TEST(ZStringText, SubstringIsInclusiveAndEmptyOutsideTheString) {
    struct Case {
        const char* text;
        int start, end;
        const char* expected;
    };
    const Case cases[] = {
        {"hello", 0, 4, "hello"}, {"hello", 1, 3, "ell"}, {"hello", 2, 2, "l"},
        {"hello", 3, 2, ""},      {"hello", -1, 2, ""},   {"hello", 0, 5, ""},
        {"hello", 5, 5, ""},      {"hello", -3, -1, ""},  {"", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " [" + std::to_string(c.start) + ", " +
                     std::to_string(c.end) + "]");
        EXPECT_EQ(ZString(c.text).substring(c.start, c.end), c.expected);
    }
}

TEST(ZStringText, SplitDropsEmptyPiecesAndReplacesTheOutput) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a,b,,c,", {"a", "b", "c"}}, {",x", {"x"}}, {"abc", {"abc"}}, {",,,", {}}, {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZStringArray out;
        // Something must be in the output beforehand, or the test could not tell replacing from
        // appending.
        out.append("stale");
        ZString(c.text).split(',', out);
        EXPECT_EQ(pieces(out), c.expected);
    }
}

// index finds the first match and rindex the last, both counting from 0; -1 means that the
// character is not there.
TEST(ZStringText, IndexCaseAndBytes) {
    const ZString s("abcabc");
    EXPECT_EQ(s.index('b'), 1);
    EXPECT_EQ(s.rindex('b'), 4);
    EXPECT_EQ(s.index('z'), -1);
    EXPECT_EQ(s.rindex('z'), -1);
    EXPECT_EQ(ZString().index('a'), -1);

    // ASCII letters only; other bytes pass through.
    EXPECT_EQ(ZString("MiXeD 1_\xC9").toLowerCase(), "mixed 1_\xC9");
    // Bytes 0xC9 and 0xE9 are the upper and lower case of one letter in Latin-1, so a conversion
    // that followed such a character set would change them.
    EXPECT_EQ(ZString("MiXeD 1_\xE9").toUpperCase(), "MIXED 1_\xE9");

    // Byte order, with bytes above 0x7F after ASCII.
    EXPECT_TRUE(ZString("a") < ZString("b"));
    EXPECT_TRUE(ZString("a") < ZString("ab"));
    // Where char is signed, 0x80 is negative and a plain char comparison would put it before "z";
    // the order has to treat bytes as unsigned.
    EXPECT_TRUE(ZString("z") < ZString("\x80"));

    // The length must be given, since a C string would end at the NUL. The stream check below
    // needs all three bytes written, not just the "a".
    const ZString withNul("a\0b", 3);
    EXPECT_EQ(withNul.length(), 3u);
    std::ostringstream out;
    out << withNul;
    EXPECT_EQ(out.str(), std::string("a\0b", 3));
}

// Goes through construction, comparison, appending, assignment and joining with a null pointer. It
// counts as empty in each, even when a length of 4 comes with it.
TEST(ZStringText, NullTextsActAsEmpty) {
    // A typed variable selects the const char* overloads, which a bare nullptr might not do
    // unambiguously.
    const char* none = nullptr;
    ZString s(none);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(s == none);
    EXPECT_TRUE(ZString(none, 4).isEmpty());
    s = "x";
    s += none;
    EXPECT_EQ(s, "x");
    // A null equals an empty string but not one with text in it.
    EXPECT_FALSE(s == none);
    s = none;
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(none + ZString("y") + none, "y");
}

// ---------------------------------------------------------------------------
// ZStatus

TEST(ZStatusTest, MessagesFallBackToTheCodesText) {
    // Pairs each code with the text shown when a status carries no message. The cast value 9
    // stands outside the named codes and must still give a text.
    const std::pair<ZS::StatusCode, const char*> generic[] = {
        {ZS::kSuccess, "success"},
        {ZS::kFailure, "failure"},
        {ZS::kInsufficientMemory, "insufficient memory"},
        {ZS::kInvalidParameter, "invalid parameter"},
        {ZS::kLicenseFailure, "licence failure"},
        {ZS::kUnknownParameter, "unknown parameter"},
        {ZS::kNotImplemented, "not implemented"},
        {ZS::kNotFound, "not found"},
        {ZS::kEndOfFile, "end of file"},
        {static_cast<ZS::StatusCode>(9), "unknown status"},  // a code no status uses
    };
    for (const auto& [code, text] : generic) {
        EXPECT_EQ(ZStatus(code).errorString(), text);
        std::ostringstream out;
        out << ZStatus(code);
        // Streaming a status writes the same text as errorString().
        EXPECT_EQ(out.str(), text);
    }

    // A message given with the code takes the place of the generic text, and a copy carries it
    // along.
    ZStatus s(ZS::kFailure, "attribute 'uBias' added twice");
    EXPECT_EQ(s.errorString(), "attribute 'uBias' added twice");
    ZStatus copy(s);
    EXPECT_EQ(copy.errorString(), "attribute 'uBias' added twice");
    // Setting a code without a message must drop the old one; otherwise a "not found" would still
    // speak of the attribute.
    s.set(ZS::kNotFound);  // no message: the generic text again
    EXPECT_EQ(s.errorString(), "not found");
    EXPECT_EQ(s.statusCode(), ZS::kNotFound);
}

TEST(ZStatusTest, ClearForgetsTheMessage) {
    ZStatus s(ZS::kInvalidParameter, "no transform above 'pCube1'");
    // A status converts to true on success, the opposite of error().
    EXPECT_FALSE(static_cast<bool>(s));
    EXPECT_TRUE(s.error());
    s.clear();
    EXPECT_TRUE(static_cast<bool>(s));
    EXPECT_FALSE(s.error());
    EXPECT_EQ(s.statusCode(), ZS::kSuccess);
    EXPECT_EQ(s.errorString(), "success");
    // Failing again without a message shows that clear() discarded the old text and did not merely
    // hide it behind success.
    s.set(ZS::kFailure);
    EXPECT_EQ(s.errorString(), "failure");
}

TEST(ZStatusTest, PerrorWritesOneLineToStandardError) {
    struct Case {
        ZStatus status;
        const char* prefix;
        const char* expected;
    };
    // The form is prefix, colon, space, text and newline; an empty prefix still leaves the colon
    // and the space.
    const Case cases[] = {
        {ZStatus(ZS::kFailure, "attribute 'uBias' added twice"), "addAttribute",
         "addAttribute: attribute 'uBias' added twice\n"},
        {ZStatus(ZS::kNotFound), "lookup", "lookup: not found\n"},
        {ZStatus(), "", ": success\n"},
    };
    for (const Case& c : cases) {
        // captureStderr does not flush, so this also shows that perror's text has reached
        // descriptor 2 by the time it returns.
        EXPECT_EQ(captureStderr([&] { c.status.perror(c.prefix); }), c.expected);
    }
}

// ---------------------------------------------------------------------------
// Arrays

TEST(ZArrayOfTest, IndexChecksLeaveTheArrayUnchanged) {
    ZIntArray a;
    // insert takes the value first and the index second. The array grows as {2}, {1, 2}, {1, 2,
    // 3}, the last insert being at an index equal to the length, and then {1, 2, 3, 4}.
    EXPECT_TRUE(static_cast<bool>(a.insert(2, 0)));  // at the end of an empty array
    EXPECT_TRUE(static_cast<bool>(a.insert(1, 0)));
    EXPECT_TRUE(static_cast<bool>(a.insert(3, 2)));
    a.append(4);
    // The temporary vector is gone after this statement, so the array must have copied the four
    // numbers.
    const ZIntArray expected(std::vector<int>{1, 2, 3, 4}.data(), 4);
    EXPECT_EQ(a, expected);

    // With four elements, 4 is the last index insert accepts, while set and remove stop at 3; each
    // call goes one step too far. The comparison after them shows that nothing moved.
    EXPECT_EQ(a.insert(9, 5), ZS::kFailure);
    EXPECT_EQ(a.set(9, 4), ZS::kFailure);
    EXPECT_EQ(a.remove(4), ZS::kFailure);
    EXPECT_EQ(a, expected);

    // Removing index 0 gives {2, 3, 4}, so the index 2 in the next call means the 4 and not the 3.
    EXPECT_TRUE(static_cast<bool>(a.remove(0)));
    EXPECT_TRUE(static_cast<bool>(a.remove(2)));
    EXPECT_EQ(a, ZIntArray(std::vector<int>{2, 3}.data(), 2));
}

// ---------------------------------------------------------------------------
// Vectors

TEST(VectorArithmetic, NormalizeLeavesZeroUnchanged) {
    // A zero vector has no direction; it stays zero and the call still succeeds, so no division by
    // a zero length may show up as NaN.
    ZFloatVector fz;
    EXPECT_TRUE(static_cast<bool>(fz.normalize()));
    EXPECT_EQ(fz, ZFloatVector::zero);
    EXPECT_EQ(ZVector::zero.normal(), ZVector::zero);

    // A 3-4-5 triangle: the length is 5, which gives 0.6 and -0.8.
    EXPECT_TRUE(ZVector(3.0, 0.0, -4.0).normal().isEquivalent(ZVector(0.6, 0.0, -0.8), 1e-15));
    EXPECT_TRUE(ZFloatVector(0.0f, 5.0f, 0.0f).normal() == ZFloatVector::yAxis);
}

// The dot product rounds each term and adds from the left. In float 1e8 + 1 is
// 1e8, so (1e8 + 1) - 1e8 is 0 where another order would give 1.
TEST(VectorArithmetic, DotAndTransformAddInTheOrderWritten) {
    // Floats near 1e8 are 8 apart, which is why adding 1 changes nothing there.
    const ZFloatVector a(1e8f, 1.0f, -1e8f);
    EXPECT_EQ(a * ZFloatVector::one, 0.0f);

    // x·m00 + y·m10 with x = m00 = 1 + 2⁻¹²: the product rounds to 1 + 2⁻¹¹ and the
    // sum is exactly 0. A fused multiply-add would keep the 2⁻²⁴ and give it back.
    const float e = 1.0f + std::ldexp(1.0f, -12);
    // The other elements are the identity's, so x is e * e + 1 * m[1][0] and the remaining terms
    // are 0. The point is given w = 0 to keep row 3 out of the sum as well.
    ZFloatMatrix m;
    m[0][0] = e;
    m[1][0] = -(1.0f + std::ldexp(1.0f, -11));
    EXPECT_EQ((ZFloatVector(e, 1.0f, 0.0f) * m).x, 0.0f);
    EXPECT_EQ((ZFloatPoint(e, 1.0f, 0.0f, 0.0f) * m).x, 0.0f);
}

TEST(VectorArithmetic, CrossProductIsRightHanded) {
    // ^ is the cross product. In a plain expression it binds more loosely than == and would need
    // parentheses; as a macro argument of its own it does not.
    EXPECT_EQ(ZVector::xAxis ^ ZVector::yAxis, ZVector::zAxis);
    EXPECT_EQ(ZVector::yAxis ^ ZVector::xAxis, ZVector::zNegAxis);
    EXPECT_EQ(ZFloatVector::yAxis ^ ZFloatVector::zAxis, ZFloatVector::xAxis);
}

TEST(VectorArithmetic, AngleUsesBothCrossAndDot) {
    struct Case {
        ZVector a, b;
        double expected;
    };
    // In the near-opposite case the cosine differs from -1 by about 5e-19, far less than a double
    // can show, so acos would return pi. The cross product still holds the 1e-9. A zero vector
    // gives the angle 0.
    const Case cases[] = {
        {ZVector(1, 2, 3), ZVector(2, 4, 6), 0.0},      // parallel
        {ZVector(1, 0, 0), ZVector(0, 0, 5), kPi / 2},  // perpendicular
        {ZVector(1, 2, 3), ZVector(-1, -2, -3), kPi},   // antiparallel
        {ZVector(1, 0, 0), ZVector(1, 1, 0), kPi / 4},
        {ZVector(1, 0, 0), ZVector(-1, 1e-9, 0), kPi - 1e-9},  // acos would lose this
        {ZVector(0, 0, 0), ZVector(1, 2, 3), 0.0},             // no direction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        EXPECT_NEAR(c.a.angle(c.b), c.expected, 1e-15);
        // The expected angle is narrowed to float first, and the tolerance widened to what float
        // arithmetic can reach.
        EXPECT_NEAR(ZFloatVector(c.a).angle(ZFloatVector(c.b)), static_cast<float>(c.expected),
                    1e-6f);
    }
}

TEST(VectorArithmetic, ParallelIncludesOppositeDirections) {
    EXPECT_TRUE(ZVector(1, 2, 3).isParallel(ZVector(-2, -4, -6)));
    EXPECT_TRUE(ZVector(0, 0, 2).isParallel(ZVector::zAxis));
    // The directions are about 0.001 radian apart: too much for the default tolerance, but
    // accepted when 0.01 is passed.
    EXPECT_FALSE(ZVector(1, 0, 0).isParallel(ZVector(1, 1e-3, 0)));
    EXPECT_TRUE(ZVector(1, 0, 0).isParallel(ZVector(1, 1e-3, 0), 1e-2));
}

TEST(VectorArithmetic, EquivalenceIsInclusiveAndRejectsNaN) {
    // Components are compared one by one: two of them differ by exactly 0.5, the tolerance, and
    // pass, although the length of the difference is about 0.71.
    EXPECT_TRUE(ZVector(1, 1, 1).isEquivalent(ZVector(1.5, 1, 0.5), 0.5));
    EXPECT_FALSE(ZVector(1, 1, 1).isEquivalent(ZVector(1.5, 1, 1), 0.25));
    // A difference with NaN compares false with everything, so a NaN must make the answer false,
    // even for two vectors that look the same.
    EXPECT_FALSE(ZVector(NAN, 0, 0).isEquivalent(ZVector(NAN, 0, 0), 1.0));
    // w takes part in a point's comparison: a difference of 0.5 is within the tolerance and one of
    // 1 is not.
    EXPECT_TRUE(ZFloatPoint(1, 2, 3, 1).isEquivalent(ZFloatPoint(1, 2, 3, 1.5f), 0.5f));
    EXPECT_FALSE(ZFloatPoint(1, 2, 3, 1).isEquivalent(ZFloatPoint(1, 2, 3, 2), 0.5f));
}

TEST(VectorArithmetic, PrecisionConversions) {
    // One component for each thing narrowing can do: round (0.1), underflow to zero (-1e-50) and
    // overflow to infinity (1e40, beyond the largest float of about 3.4e38).
    const ZVector d(0.1, -1e-50, 1e40);
    const ZFloatVector f(d);
    EXPECT_EQ(f, ZFloatVector(0.1f, -0.0f, std::numeric_limits<float>::infinity()));
    // Widening is exact, so the result is the float nearest 0.1 and not the double 0.1.
    EXPECT_EQ(ZVector(ZFloatVector(0.1f, 2, 3)), ZVector(static_cast<double>(0.1f), 2, 3));

    const ZFloatPoint fp(ZPoint(1.5, 2.5, 3.5, 2.0));
    EXPECT_EQ(fp, ZFloatPoint(1.5f, 2.5f, 3.5f, 2.0f));
    EXPECT_EQ(ZPoint(fp), ZPoint(1.5, 2.5, 3.5, 2.0));
    EXPECT_EQ(ZVector(ZPoint(1, 2, 3, 2)), ZVector(1, 2, 3));  // w is not divided out
}

TEST(VectorArithmetic, CartesianizeDividesByW) {
    EXPECT_EQ(ZPoint(2, 4, 6, 2).cartesianize(), ZPoint(1, 2, 3, 1));
    // With w = 0 there is nothing to divide by: the coordinates stay and w becomes 1.
    EXPECT_EQ(ZPoint(2, 4, 6, 0).cartesianize(), ZPoint(2, 4, 6, 1));
    // A negative w flips the signs: -3 / -3 = 1, 6 / -3 = -2 and 1.5 / -3 = -0.5.
    EXPECT_EQ(ZFloatPoint(-3, 6, 1.5f, -3).cartesianize(), ZFloatPoint(1, -2, -0.5f, 1));
}

TEST(VectorArithmetic, PrintsAsTuples) {
    std::ostringstream out;
    // The point is built from three numbers and prints four, because w defaults to 1.
    out << ZVector(1, 2.5, -3) << ' ' << ZFloatPoint(0, 1, 2) << ' ' << ZFloatVector(1, 1, 1);
    EXPECT_EQ(out.str(), "(1, 2.5, -3) (0, 1, 2, 1) (1, 1, 1)");

    // The stream's format applies to every number, its width to the whole text.
    std::ostringstream formatted;
    // The point's text is 16 characters long, so a width of 24 puts 8 spaces before the
    // parenthesis and none inside. 0.25 lies halfway between two one-digit values and prints as
    // 0.2.
    formatted << std::setprecision(3) << std::setw(24) << ZPoint(1.0 / 3.0, 2, 3, 1) << '|'
              << std::fixed << std::setprecision(1) << ZFloatVector(0.25f, 2, -1);
    EXPECT_EQ(formatted.str(), "        (0.333, 2, 3, 1)|(0.2, 2.0, -1.0)");
}

// ---------------------------------------------------------------------------
// Matrices

TEST(MatrixTransform, TranslationRowMovesPointsNotDirections) {
    const ZMatrix t = translation(5, 6, 7);
    EXPECT_EQ(ZPoint(1, 2, 3) * t, ZPoint(6, 8, 10, 1));
    // A vector has no w, so row 3 never enters its product.
    EXPECT_EQ(ZVector(1, 2, 3) * t, ZVector(1, 2, 3));
    // w scales the translation; nothing is divided by w.
    EXPECT_EQ(ZPoint(1, 2, 3, 2) * t, ZPoint(11, 14, 17, 2));

    const ZFloatMatrix ft(t);
    // The float types follow the same rules, with numbers small enough to be exact in both
    // precisions.
    EXPECT_EQ(ZFloatPoint(1, 2, 3) * ft, ZFloatPoint(6, 8, 10, 1));
    EXPECT_EQ(ZFloatVector(1, 2, 3) * ft, ZFloatVector(1, 2, 3));

    ZPoint p(1, 2, 3);
    p *= t;
    EXPECT_EQ(p, ZPoint(6, 8, 10, 1));
}

// Rows are vectors: element [0][1] carries x into y (a column convention would
// carry y into x).
TEST(MatrixTransform, RowVectorTimesMatrix) {
    ZMatrix shear;
    shear[0][1] = 2.0;
    EXPECT_EQ(ZVector(1, 0, 0) * shear, ZVector(1, 2, 0));
    EXPECT_EQ(ZVector(0, 1, 0) * shear, ZVector(0, 1, 0));

    ZMatrix projective;
    // w becomes 1 + 4 * 0.5 = 3, while x, y and z stay as they were; the product does not divide
    // by w.
    projective[2][3] = 0.5;  // z contributes to w
    EXPECT_EQ(ZPoint(0, 0, 4) * projective, ZPoint(0, 0, 4, 3));

    ZFloatVector v(1, 0, 0);
    v *= ZFloatMatrix(shear);
    EXPECT_EQ(v, ZFloatVector(1, 2, 0));
}

TEST(MatrixTransform, ProductAppliesTheLeftMatrixFirst) {
    const ZMatrix move = translation(1, 0, 0);
    const ZMatrix twice = scale(2, 2, 2);
    // Moving first takes the origin to 1 and doubling makes it 2; doubling first leaves it at 0,
    // and the move then gives 1.
    EXPECT_EQ(ZPoint::origin * (move * twice), ZPoint(2, 0, 0));
    EXPECT_EQ(ZPoint::origin * (twice * move), ZPoint(1, 0, 0));

    // Dense integer matrices keep every sum exact: p·(A·B) == (p·A)·B exactly.
    const ZMatrix a = fromRows({{1, 2, 0, -1}, {3, -1, 2, 0}, {0, 4, 1, 2}, {-2, 1, 3, 1}});
    const ZMatrix b = fromRows({{2, 0, 1, 3}, {-1, 2, 0, 1}, {1, 1, -3, 0}, {0, -2, 1, 2}});
    const ZPoint p(1, -2, 3, 1);
    EXPECT_EQ(p * (a * b), (p * a) * b);
    // The integers are small enough for float to hold each product and sum exactly, so the
    // comparison needs no tolerance either.
    EXPECT_EQ(ZFloatPoint(p) * (ZFloatMatrix(a) * ZFloatMatrix(b)),
              (ZFloatPoint(p) * ZFloatMatrix(a)) * ZFloatMatrix(b));
    // Transposing a product reverses its factors.
    EXPECT_EQ((a * b).transpose(), b.transpose() * a.transpose());

    ZMatrix c = a;
    c *= c;  // in place, reading its own elements
    EXPECT_EQ(c, a * a);
}

TEST(MatrixTransform, InverseOfDenseMatrix) {
    const ZMatrix m = denseMatrix();
    const ZMatrix inv = m.inverse();
    // Both orders are checked, since rounding errors differ between the product with the inverse
    // on the right and the one with it on the left.
    EXPECT_TRUE((m * inv).isIdentity(1e-12)) << m * inv;
    EXPECT_TRUE((inv * m).isIdentity(1e-12)) << inv * m;

    const ZFloatMatrix fm(m);
    const ZFloatMatrix finv = fm.inverse();
    EXPECT_TRUE((fm * finv).isEquivalent(ZFloatMatrix::identity, 1e-5f)) << fm * finv;
    EXPECT_TRUE((finv * fm).isEquivalent(ZFloatMatrix::identity, 1e-5f)) << finv * fm;

    // A known inverse: scale then translate is undone by the opposite moves.
    const ZMatrix st = scale(2, 4, 0.5) * translation(1, -2, 3);
    // Undoing a product takes the inverses in reverse order: first the opposite move, then the
    // reciprocal scale (1/2, 1/4, 1/0.5).
    const ZMatrix expected = translation(-1, 2, -3) * scale(0.5, 0.25, 2);
    EXPECT_TRUE(st.inverse().isEquivalent(expected, 1e-15)) << st.inverse();
}

// Tiny scales are not singular: rows and columns are judged on their own
// magnitude, not against an absolute threshold. Powers of two keep the inverses
// exact.
TEST(MatrixTransform, InverseOfTinyScale) {
    // The determinant is 2^-124, so a test of its size against a fixed limit would call this
    // matrix singular.
    const ZMatrix tiny = scale(1.0, std::ldexp(1.0, -24), std::ldexp(1.0, -100));
    EXPECT_EQ(tiny.inverse(), scale(1.0, std::ldexp(1.0, 24), std::ldexp(1.0, 100)));
    const ZFloatMatrix ftiny(scale(std::ldexp(1.0, -30), 1.0, 1.0));
    EXPECT_EQ(ftiny.inverse(), ZFloatMatrix(scale(std::ldexp(1.0, 30), 1.0, 1.0)));

    // Squashed along y after or before a rotation: dense, and still invertible in
    // float. Each is checked in the order of multiplication in which the inverse's
    // 1e7-sized elements meet the squashed ones rather than cancel each other.
    ZMatrix rotate;
    // 0.6 and 0.8 are the cosine and sine of one angle, as 0.36 + 0.64 = 1. The matrix is a true
    // rotation that mixes x and y, so the squashing below is spread over several elements.
    rotate[0][0] = rotate[1][1] = 0.6;
    rotate[0][1] = 0.8;
    rotate[1][0] = -0.8;
    // Scaling on the right shrinks column y; the scaling on the left further down shrinks row y.
    // The two together cover small columns and small rows.
    const ZFloatMatrix squashedAfter(rotate * scale(1.0, 1e-7, 1.0));
    EXPECT_TRUE(
        (squashedAfter * squashedAfter.inverse()).isEquivalent(ZFloatMatrix::identity, 1e-5f))
        << squashedAfter * squashedAfter.inverse();
    const ZFloatMatrix squashedBefore(scale(1.0, 1e-7, 1.0) * rotate);
    EXPECT_TRUE(
        (squashedBefore.inverse() * squashedBefore).isEquivalent(ZFloatMatrix::identity, 1e-5f))
        << squashedBefore.inverse() * squashedBefore;
}

// Nearly parallel rows, still well inside the precision: the inverses are exact.
TEST(MatrixTransform, InverseOfNearlyParallelRows) {
    const double d = std::ldexp(1.0, -40);
    // The upper 2 x 2 block has determinant d, so its inverse is the block (1 + d, -1; -1, 1)
    // divided by d. With k = 1/d = 2^40 that gives k + 1, -k and k, which a double holds exactly.
    const ZMatrix m = fromRows({{1, 1, 0, 0}, {1, 1 + d, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    const double k = std::ldexp(1.0, 40);
    EXPECT_EQ(m.inverse(),
              fromRows({{k + 1, -k, 0, 0}, {-k, k, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}));

    // The float case is the same with d = 2^-12, so k is 4096 and k + 1 is 4097.
    const float fd = std::ldexp(1.0f, -12);
    ZFloatMatrix f;
    f[0][1] = 1.0f;
    f[1][0] = 1.0f;
    f[1][1] = 1.0f + fd;
    ZFloatMatrix expected;
    expected[0][0] = 4097.0f;
    expected[0][1] = expected[1][0] = -4096.0f;
    expected[1][1] = 4096.0f;
    EXPECT_EQ(f.inverse(), expected);
}

TEST(MatrixTransform, SingularInverseIsIdentity) {
    struct Case {
        const char* name;
        ZMatrix m;
    };
    ZMatrix zero = scale(0, 0, 0);
    // scale() leaves the corner at 1, which must be cleared too for the matrix to be all zeros.
    zero[3][3] = 0;
    ZMatrix flat = denseMatrix();
    // The sums are rounded, so row 2 may match rows 0 and 1 only to within the last digits. The
    // inverse must treat what elimination leaves over as zero and not divide by it.
    for (unsigned j = 0; j < 4; ++j) flat[2][j] = flat[0][j] + flat[1][j];
    ZMatrix notANumber = denseMatrix();
    // NaN fails every ordinary comparison, so a check written as "pivot is too small" would let it
    // through; this element makes sure that it is caught.
    notANumber[1][2] = NAN;
    ZMatrix infinite = denseMatrix();
    infinite[0][0] = INFINITY;
    const Case cases[] = {
        {"zero", zero},
        {"flattened z", scale(1, 1, 0)},
        {"repeated row", fromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 3, 4}, {0, 0, 0, 1}})},
        {"rows 1..16", fromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}})},
        {"row sum of others", flat},
        // Row 3 = 2·row 0 − row 1 − 2·row 2; elimination leaves some 20 ε of noise.
        {"integer combination",
         fromRows({{9, 5, -4, -8}, {-7, 3, -4, -6}, {7, 2, -7, 2}, {11, 3, 10, -14}})},
        {"NaN element", notANumber},
        {"infinite element", infinite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison is exact, so a single NaN, infinity or stray digit in the result fails
        // it.
        EXPECT_EQ(c.m.inverse(), ZMatrix::identity) << c.m.inverse();
        // Narrowing rounds the elements afresh, so rows that depend on one another in double may
        // do so less closely in float; the answer must be the same.
        EXPECT_EQ(ZFloatMatrix(c.m).inverse(), ZFloatMatrix::identity)
            << ZFloatMatrix(c.m).inverse();
    }
}

TEST(MatrixTransform, Determinants) {
    // In the first column only rows 0 and 2 are not zero. Their minors are 3 * 4 + 10 = 22 and 1 -
    // 15 = -14, and both count with a plus sign.
    const ZMatrix m = fromRows({{2, 1, 0, 3}, {0, 3, 1, 0}, {1, 0, 4, 2}, {0, 5, 0, 1}});
    // Along the first column: 2·22 + 1·(−14).
    EXPECT_EQ(m.det4x4(), 30.0);
    EXPECT_EQ(ZFloatMatrix(m).det4x4(), 30.0f);
    // Rows and columns 0..2 only: 2·(12 − 0) − 1·(0 − 1) + 0 = 25.
    EXPECT_EQ(m.det3x3(), 25.0);
    EXPECT_EQ(ZFloatMatrix(m).det3x3(), 25.0f);
    EXPECT_EQ(m.transpose().det4x4(), 30.0);

    // Exchanging two rows of the identity turns its determinant from 1 to -1, so this checks the
    // sign.
    ZMatrix swapXY;
    swapXY[0][0] = swapXY[1][1] = 0;
    swapXY[0][1] = swapXY[1][0] = 1;
    EXPECT_EQ(swapXY.det4x4(), -1.0);
}

TEST(MatrixTransform, ElementwiseOperationsAndPrinting) {
    const ZMatrix a = denseMatrix();
    // Doubling a binary number is exact, so taking a away again returns the very same elements.
    EXPECT_EQ((a + a) - a, a);
    EXPECT_EQ(a * 2.0, a + a);
    EXPECT_EQ(a.transpose()[3][0], a[0][3]);
    EXPECT_EQ(a.transpose().transpose(), a);
    EXPECT_FALSE(a.isIdentity());
    // With a tolerance of 0 this demands exact ones and zeros from the default constructor.
    EXPECT_TRUE(ZMatrix().isIdentity(0.0));

    // Passing through a plain array and back must keep rows and columns in place; a swap would
    // show, because the matrix is not symmetric.
    double raw[4][4];
    a.get(raw);
    EXPECT_EQ(ZMatrix(raw), a);
    // 0.5, 2 and 8 are exact in float, so going down to float and back loses nothing.
    EXPECT_EQ(ZMatrix(ZFloatMatrix(translation(0.5, 2, 8))), translation(0.5, 2, 8));

    const ZFloatMatrix f(a);
    EXPECT_EQ(f.transpose()[3][0], f[0][3]);
    EXPECT_EQ(f.transpose().transpose(), f);

    std::ostringstream out;
    // The format is changed between the two matrices, so the first prints in the stream's default
    // form and the second with one decimal in each element.
    out << translation(1, 2.5, -3) << ' ' << std::fixed << std::setprecision(1)
        << ZFloatMatrix(scale(0.5, 2, 1));
    EXPECT_EQ(
        out.str(),
        "[(1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (1, 2.5, -3, 1)] "
        "[(0.5, 0.0, 0.0, 0.0), (0.0, 2.0, 0.0, 0.0), (0.0, 0.0, 1.0, 0.0), (0.0, 0.0, 0.0, 1.0)]");
}

// ---------------------------------------------------------------------------
// Euler rotations

const ZEulerRotation::RotationOrder kOrders[] = {ZEulerRotation::kXYZ, ZEulerRotation::kYZX,
                                                 ZEulerRotation::kZXY, ZEulerRotation::kXZY,
                                                 ZEulerRotation::kYXZ, ZEulerRotation::kZYX};

/// The angle about the axis an order applies first, second or third.
double& angleAt(ZEulerRotation& e, int place) {
    // Indexed by the enum's value, so the strings must keep the enum's order, with the first valid
    // one at 1. Entry 0 has no axes, and a rotation with that order must not be passed in.
    static const char* const axes[] = {"", "xyz", "yzx", "zxy", "xzy", "yxz", "zyx"};
    const char axis = axes[e.order][place];
    // Returns a reference to the member, so callers can set an angle by its place in the order as
    // well as read it.
    return axis == 'x' ? e.x : (axis == 'y' ? e.y : e.z);
}

// Compares matrices and not angles, because different angles can describe the same rotation, as at
// gimbal lock.
void expectSameRotation(const ZMatrix& a, const ZMatrix& b, const std::string& why) {
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_NEAR(a[r][c], b[r][c], 1e-12) << why << " [" << r << "][" << c << "]";
}

// Quarter turns about two axes, followed by hand: the order decides where the
// point ends up.
TEST(ZEulerRotationTest, TheOrderSaysWhichTurnComesFirst) {
    const struct {
        ZEulerRotation::RotationOrder order;
        ZPoint expected;  // (0, 1, 0) turned a quarter about x and a quarter about y
    } cases[] = {
        // x first takes +y to +z, then y takes +z to +x.
        {ZEulerRotation::kXYZ, ZPoint(1, 0, 0)},
        {ZEulerRotation::kXZY, ZPoint(1, 0, 0)},
        {ZEulerRotation::kZXY, ZPoint(1, 0, 0)},
        // y first leaves +y alone, then x takes it to +z.
        {ZEulerRotation::kYXZ, ZPoint(0, 0, 1)},
        {ZEulerRotation::kYZX, ZPoint(0, 0, 1)},
        {ZEulerRotation::kZYX, ZPoint(0, 0, 1)},
    };
    for (const auto& c : cases) {
        // The turn about z is 0, so its place in the order makes no difference and only whether x
        // comes before y counts. The tolerance is there because the cosine of the double nearest
        // pi/2 is about 6e-17 and not 0.
        const ZPoint p = ZPoint(0, 1, 0) * ZEulerRotation(kPi / 2, kPi / 2, 0, c.order).asMatrix();
        EXPECT_NEAR(p.x, c.expected.x, 1e-15) << c.order;
        EXPECT_NEAR(p.y, c.expected.y, 1e-15) << c.order;
        EXPECT_NEAR(p.z, c.expected.z, 1e-15) << c.order;
    }
    // A quarter turn about z takes +x to +y.
    const ZPoint q = ZPoint(1, 0, 0) * ZEulerRotation(0, 0, kPi / 2).asMatrix();
    EXPECT_NEAR(q.x, 0, 1e-15);
    EXPECT_NEAR(q.y, 1, 1e-15);
    // An invalid order ignores its angles and gives exactly the identity.
    EXPECT_TRUE(ZEulerRotation(1, 2, 3, ZEulerRotation::kInvalid).asMatrix().isIdentity(0.0));
}

// Angles inside their ranges come back as they were, in every order.
TEST(ZEulerRotationTest, DecomposeGivesBackTheAngles) {
    // The first and last angles stay within plus or minus pi and the middle one within plus or
    // minus pi/2. Beyond that, another set of three angles gives the same rotation, and decompose
    // could not be expected to return the one put in.
    const double outer[] = {-3.0, -1.7, -0.4, 0.0, 0.25, 1.3, 2.9};
    const double middle[] = {-1.5, -0.8, 0.0, 0.6, 1.45};
    for (ZEulerRotation::RotationOrder order : kOrders)
        for (double first : outer)
            for (double second : middle)
                for (double third : outer) {
                    ZEulerRotation e(0, 0, 0, order);
                    // The values are assigned by place of application and not by axis, since it is
                    // the second turn, whichever axis it is about, that has the narrower range.
                    angleAt(e, 0) = first;
                    angleAt(e, 1) = second;
                    angleAt(e, 2) = third;
                    const ZEulerRotation back = ZEulerRotation::decompose(e.asMatrix(), order);
                    SCOPED_TRACE(testing::Message()
                                 << "order " << order << ": " << e.x << " " << e.y << " " << e.z);
                    EXPECT_EQ(back.order, order);
                    EXPECT_NEAR(back.x, e.x, 1e-12);
                    EXPECT_NEAR(back.y, e.y, 1e-12);
                    EXPECT_NEAR(back.z, e.z, 1e-12);
                }
}

// At gimbal lock the first and last axes line up: the last angle is 0, the
// first takes the whole turn, and the rotation is the same.
TEST(ZEulerRotationTest, DecomposeIsSafeAtGimbalLock) {
    for (ZEulerRotation::RotationOrder order : kOrders)
        for (double second : {kPi / 2, -kPi / 2})
            for (double first : {-2.0, 0.0, 0.7})
                for (double third : {-0.3, 0.0, 1.9}) {
                    ZEulerRotation e(0, 0, 0, order);
                    angleAt(e, 0) = first;
                    angleAt(e, 1) = second;
                    angleAt(e, 2) = third;
                    ZEulerRotation back = ZEulerRotation::decompose(e.asMatrix(), order);
                    const std::string why = "order " + std::to_string(order) + ", " +
                                            std::to_string(first) + " " + std::to_string(second) +
                                            " " + std::to_string(third);
                    // Checked before the angles themselves, since NaN or infinity is what a
                    // division by a vanishing cosine would give.
                    EXPECT_TRUE(std::isfinite(back.x) && std::isfinite(back.y) &&
                                std::isfinite(back.z))
                        << why;
                    // Compared exactly: the last angle has to be a plain 0, not a small computed
                    // remainder.
                    EXPECT_EQ(angleAt(back, 2), 0.0) << why;
                    // The sine is flat near a quarter turn: an error of about 1e-16 in it moves
                    // the angle by about 1e-8. That is why 1e-7 is allowed here against 1e-12
                    // elsewhere.
                    EXPECT_NEAR(angleAt(back, 1), second, 1e-7) << why;
                    // The angles themselves differ from those put in whenever the third was not 0,
                    // so the proof is that both sets give the same matrix.
                    expectSameRotation(back.asMatrix(), e.asMatrix(), why);
                }
    const ZEulerRotation none = ZEulerRotation::decompose(ZMatrix(), ZEulerRotation::kInvalid);
    EXPECT_EQ(none.asVector(), ZVector(0, 0, 0));
}

// A camera looks down its local -z with +y up.
TEST(ZEulerRotationTest, LookAtTurnsTheCameraTowardTheTarget) {
    const ZVector up(0, 1, 0);
    const struct {
        ZVector eye;
        ZVector expected;  // xyz angles
        const char* why;
    } cases[] = {
        {ZVector(0, 0, 5), ZVector(0, 0, 0), "already looking down -z"},
        {ZVector(5, 0, 0), ZVector(0, kPi / 2, 0), "a quarter turn about y looks down -x"},
        {ZVector(0, 10, 0), ZVector(-kPi / 2, 0, 0),
         "straight down: up is along the view, so world -z is up"},
    };
    for (const auto& c : cases) {
        // The target is the origin, so the view direction is the opposite of the eye's position.
        const ZEulerRotation e = ZEulerRotation::lookAt(c.eye, ZVector(), up);
        EXPECT_NEAR(e.x, c.expected.x, 1e-12) << c.why;
        EXPECT_NEAR(e.y, c.expected.y, 1e-12) << c.why;
        EXPECT_NEAR(e.z, c.expected.z, 1e-12) << c.why;
    }
    // In every order the view direction points at the target and stays level.
    const ZVector eye(3, 4, 5), target(1, -1, 0);
    ZVector toTarget = target - eye;
    // Made unit length so that it can be compared directly with the camera's forward axis, which a
    // rotation leaves at length 1.
    toTarget.normalize();
    for (ZEulerRotation::RotationOrder order : kOrders) {
        const ZMatrix m = ZEulerRotation::lookAt(eye, target, up, order).asMatrix();
        // Turns the camera's own axes into world space: -z is where it looks and +x is its
        // right-hand side.
        const ZVector forward = ZVector(0, 0, -1) * m, right = ZVector(1, 0, 0) * m;
        EXPECT_LT((forward - toTarget).length(), 1e-12) << order;
        // A right-hand axis with no height means that the camera does not roll; the forward check
        // alone would not notice a roll.
        EXPECT_NEAR(right.y, 0.0, 1e-12) << order;
    }
    // With the eye at the target there is no direction to look in, and the angles are 0.
    EXPECT_EQ(ZEulerRotation::lookAt(eye, eye, up).asVector(), ZVector(0, 0, 0));
}

// ---------------------------------------------------------------------------
// Angles and times

TEST(ZEulerRotationTest, RotationAboutAnAxisIsCounterClockwiseSeenFromItsTip) {
    const double q = 3.14159265358979323846 / 2;
    // The fourth row's angle, 4 * q / 3, is 120 degrees, a third of a full turn. The zero and NaN
    // axes must leave the point where it is instead of spreading NaN through the matrix.
    const struct {
        const char* why;
        ZVector axis;
        double angle;
        ZVector from, to;
    } rows[] = {
        {"a quarter turn about z takes x to y", {0, 0, 1}, q, {1, 0, 0}, {0, 1, 0}},
        {"about -z the other way", {0, 0, -1}, q, {1, 0, 0}, {0, -1, 0}},
        {"the axis need not be of unit length", {0, 5, 0}, q, {0, 0, 1}, {1, 0, 0}},
        {"a third of a turn about the diagonal cycles the axes",
         {1, 1, 1},
         4 * q / 3,
         {1, 0, 0},
         {0, 1, 0}},
        {"a point on the axis stays", {1, 2, 3}, 1.0, {2, 4, 6}, {2, 4, 6}},
        {"a zero axis is no turn", {0, 0, 0}, 2.0, {1, 2, 3}, {1, 2, 3}},
        {"nor is an axis that is not a number", {NAN, 0, 0}, 2.0, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        const ZMatrix m = ZEulerRotation::rotationAboutAxis(r.axis, r.angle);
        EXPECT_TRUE((r.from * m).isEquivalent(r.to, 1e-12)) << r.from * m;
        // A determinant of 1 shows that the axis was brought to unit length and that the matrix
        // neither scales nor mirrors, which one turned point could not show.
        EXPECT_NEAR(m.det3x3(), 1.0, 1e-12);
    }
    // It agrees with the Euler turns about the axes.
    for (double a : {0.3, -1.2, 2.5})
        EXPECT_TRUE(ZEulerRotation::rotationAboutAxis(ZVector::yAxis, a)
                        .isEquivalent(ZEulerRotation(0, a, 0).asMatrix(), 1e-15));
}

TEST(MatrixTransform, MatrixOnTheLeftIsTheTransposedProduct) {
    // m · v as a column is v · mᵀ as a row: for a rotation, the inverse turn.
    const ZMatrix m = ZEulerRotation(0.3, -0.7, 1.1).asMatrix();
    const ZVector v(0.5, -2, 3);
    // With the matrix on the left its rows are dotted with the vector, which equals the row
    // product with the transpose.
    EXPECT_TRUE((m * v).isEquivalent(v * m.transpose(), 1e-15));
    // A rotation's transpose is its inverse, so turning by m and then by the transpose brings v
    // back; the next check does the same with m on the left.
    EXPECT_TRUE(((v * m) * m.transpose()).isEquivalent(v, 1e-12));
    EXPECT_TRUE((m * (v * m)).isEquivalent(v, 1e-12));
    ZMatrix t;
    t[3][0] = 7;
    EXPECT_EQ(t * v, v) << "a translation does not move a direction";
}

TEST(ZAngleTest, ConvertsBetweenUnits) {
    struct Case {
        double value;
        ZAngle::Unit from, to;
        double expected;
    };
    // The values follow from 60 minutes to a degree and 60 seconds to a minute: 10800 minutes are
    // 180 degrees, and pi radians are 180 * 3600 = 648000 seconds. An invalid unit on either side
    // gives 0.
    const Case cases[] = {
        {180.0, ZAngle::kDegrees, ZAngle::kRadians, kPi},
        {kPi / 2, ZAngle::kRadians, ZAngle::kDegrees, 90.0},
        {1.0, ZAngle::kDegrees, ZAngle::kAngMinutes, 60.0},
        {1.0, ZAngle::kDegrees, ZAngle::kAngSeconds, 3600.0},
        {90.0, ZAngle::kAngMinutes, ZAngle::kDegrees, 1.5},
        {30.0, ZAngle::kAngSeconds, ZAngle::kAngMinutes, 0.5},
        {10800.0, ZAngle::kAngMinutes, ZAngle::kRadians, kPi},
        {kPi, ZAngle::kRadians, ZAngle::kAngSeconds, 648000.0},
        {1.0, ZAngle::kInvalid, ZAngle::kDegrees, 0.0},
        {1.0, ZAngle::kDegrees, ZAngle::kInvalid, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " from unit " << c.from << " to " << c.to);
        EXPECT_NEAR(ZAngle(c.value, c.from).as(c.to), c.expected, 1e-9);
    }
    ZAngle a(45.0, ZAngle::kDegrees);
    // Changing the unit converts the number rather than relabelling it: 45 degrees become pi/4,
    // and the angle still reads as 45 degrees.
    a.setUnit(ZAngle::kRadians);
    EXPECT_EQ(a.unit(), ZAngle::kRadians);
    EXPECT_DOUBLE_EQ(a.value(), kPi / 4);
    EXPECT_DOUBLE_EQ(a.asDegrees(), 45.0);
}

TEST(ZTimeTest, UnitsPerSecond) {
    // Units longer than a second have rates below 1, such as 1/60 for minutes. The invalid unit
    // and a value cast from outside the named units both give 0, so a caller must not divide by
    // the rate unchecked.
    const std::pair<ZTime::Unit, double> rates[] = {
        {ZTime::kHours, 1.0 / 3600.0},
        {ZTime::kMinutes, 1.0 / 60.0},
        {ZTime::kSeconds, 1.0},
        {ZTime::kMilliseconds, 1000.0},
        {ZTime::kGames, 15.0},
        {ZTime::kFilm, 24.0},
        {ZTime::kPALFrame, 25.0},
        {ZTime::kNTSCFrame, 30.0},
        {ZTime::kShowScan, 48.0},
        {ZTime::kPALField, 50.0},
        {ZTime::kNTSCField, 60.0},
        {ZTime::kInvalid, 0.0},
        {static_cast<ZTime::Unit>(15), 0.0},
    };
    for (const auto& [unit, perSecond] : rates) {
        EXPECT_EQ(ZTime::unitsPerSecond(unit), perSecond) << "unit " << unit;
    }
}

// Each conversion rounds once: 100 ms is the double nearest 2.4 film frames, where
// going through a rounded frames-per-second factor would land an ulp away.
TEST(ZTimeTest, ConvertsThroughSeconds) {
    struct Case {
        double value;
        ZTime::Unit from, to;
        double expected;
    };
    // A value is divided by its own rate and multiplied by the target's: 3 game frames are 3 / 15
    // s, and times 24 that is 4.8 film frames. An invalid unit on either side gives 0.
    const Case cases[] = {
        {48.0, ZTime::kFilm, ZTime::kSeconds, 2.0},
        {2.0, ZTime::kSeconds, ZTime::kFilm, 48.0},
        {2.0, ZTime::kHours, ZTime::kSeconds, 7200.0},
        {7200.0, ZTime::kSeconds, ZTime::kHours, 2.0},
        {90.0, ZTime::kMinutes, ZTime::kHours, 1.5},
        {1.0, ZTime::kMilliseconds, ZTime::kSeconds, 0.001},
        {3.0, ZTime::kPALFrame, ZTime::kSeconds, 0.12},
        {1.0, ZTime::kFilm, ZTime::kNTSCFrame, 1.25},
        {24.0, ZTime::kFilm, ZTime::kPALFrame, 25.0},
        {100.0, ZTime::kMilliseconds, ZTime::kFilm, 2.4},
        {3.0, ZTime::kGames, ZTime::kFilm, 4.8},
        {0.1, ZTime::kFilm, ZTime::kShowScan, 0.2},
        {1.0, ZTime::kHours, ZTime::kNTSCField, 216000.0},
        {5.0, ZTime::kInvalid, ZTime::kSeconds, 0.0},
        {5.0, ZTime::kSeconds, ZTime::kInvalid, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " from unit " << c.from << " to " << c.to);
        // Compared exactly, so an extra rounding on the way, even in the last bit, makes the case
        // fail.
        EXPECT_EQ(ZTime(c.value, c.from).as(c.to), c.expected);
    }
}

TEST(ZTimeTest, SetUnitConvertsTheValue) {
    ZTime t(48.0);  // film frames by default
    EXPECT_EQ(t.unit(), ZTime::kFilm);
    t.setUnit(ZTime::kSeconds);
    // Pins the number behind kSeconds, so that renumbering the enum would be noticed.
    EXPECT_EQ(static_cast<int>(t.unit()), 3);
    EXPECT_EQ(t.value(), 2.0);
    // Equality looks at the moment and not at the stored pair: 2 seconds equal 48 film frames.
    EXPECT_TRUE(t == ZTime(48.0, ZTime::kFilm));
    // Ordering converts as well: 25 film frames last 25/24 of a second, a little more than one
    // second, although comparing 1 with 25 alone could not show that.
    EXPECT_TRUE(ZTime(1.0, ZTime::kSeconds) < ZTime(25.0, ZTime::kFilm));

    t.setUnit(ZTime::kInvalid);  // refused: the time keeps its unit and value
    EXPECT_EQ(t.unit(), ZTime::kSeconds);
    EXPECT_EQ(t.value(), 2.0);
}
