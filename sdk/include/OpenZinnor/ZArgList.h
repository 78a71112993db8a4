// ZArgList: the arguments of one command invocation.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZVector.h>

#include <string>
#include <vector>

/// The arguments of one command invocation: the words after the command's
/// name, in order, each kept as text with two marks, whether it was written as a
/// flag and whether it is a number.
///
/// - A flag is a bare word starting with '-' that is not a number ("-p",
///   "-radius"); "-3" is a number.
/// - Numbers arrive in a text that reads back to the same value.
/// - Quoted strings arrive without their quotes.
/// - An array value given as one word (a backquoted command's result, an array
///   variable) arrives as one argument per element, none of them a flag.
///
/// Readers take the argument's index (0 is the first word after the name) and,
/// when they fail, return 0, false or "" and set `status` (when not null) to
/// kInvalidParameter with a message naming the index: "argument 3 does not
/// exist" past the end, or the conversion's own message. On success they set
/// kSuccess.
///
/// Lifetime: made by the host for one `doIt` call and valid during it; copy
/// what is needed. Threading: the host's thread.
///
/// Example, "helix -r 2.5 -n 8":
/// \code
///     double radius = 1.0;
///     unsigned i = args.flagIndex("r", "radius");
///     if (i != ZArgList::kInvalidArgIndex) {
///         radius = args.asDouble(i + 1, &status);
///         if (!status) return status;  // "argument 2 ('x') is not a number"
///     }
/// \endcode
class ZAPI ZArgList {
  public:
    /// What flagIndex returns when the flag is not there.
    static const unsigned kInvalidArgIndex = 0xffffffffu;

    /// An empty list.
    ZArgList();

    /// Number of arguments.
    unsigned length() const;
    /// The argument read as a number and truncated toward zero ("2.7" gives 2),
    /// saturating at the limits of int. Fails with "argument N does not exist"
    /// or "argument N ('text') is not an integer" (a text that is not a number,
    /// or "nan").
    int asInt(unsigned index, ZStatus* status = nullptr) const;
    /// The argument read as a number (the whole text, as the C library's strtod
    /// reads it in the process's locale: exponents, "inf" accepted). Fails with "argument N does
    /// not exist" or "argument N ('text') is not a number".
    double asDouble(unsigned index, ZStatus* status = nullptr) const;
    /// The argument read as a boolean: "true", "on", "yes" are true; "false",
    /// "off", "no" are false; a number is true when it is not zero. Fails with
    /// "argument N does not exist" or "argument N is not a boolean".
    bool asBool(unsigned index, ZStatus* status = nullptr) const;
    /// The argument's text as it arrived (a flag with its '-'). Fails only with
    /// "argument N does not exist".
    ZString asString(unsigned index, ZStatus* status = nullptr) const;
    /// The same reads into a variable: `value` receives the argument read as
    /// asString, asInt or asDouble read it, and is left unchanged when that
    /// fails; the status is theirs. A string is asked of an argument that is
    /// one: a number given as a number (not quoted) fails with
    /// kInvalidParameter "argument N is a number, not a string" (asString
    /// gives any argument's text).
    ZStatus get(unsigned index, ZString& value) const;
    ZStatus get(unsigned index, int& value) const;
    ZStatus get(unsigned index, double& value) const;
    /// Reads `count` numbers (at most three) starting at `index`, which is
    /// advanced past each one read, as the components x, y, z of a vector;
    /// components not read are 0. On failure returns the zero vector, `index`
    /// stays past the numbers read before the one that failed, and `status` is
    /// the failing asDouble's.
    ZVector asVector(unsigned& index, unsigned count = 3, ZStatus* status = nullptr) const;
    /// The same as a point (w = 1).
    ZPoint asPoint(unsigned& index, unsigned count = 3, ZStatus* status = nullptr) const;
    /// The index of the first argument whose text is "-" followed by
    /// `shortFlag` or `longFlag` (either may be null, and either may be given
    /// with its leading '-'), or kInvalidArgIndex. The text is compared whatever
    /// the argument's marks, so a quoted "-r" is found too.
    unsigned flagIndex(const char* shortFlag, const char* longFlag = nullptr) const;
    /// Whether the argument was written as a flag; false past the end.
    bool isFlag(unsigned index) const;

    /// Appends an argument, as a plug-in builds a list of its own (a tool
    /// command's record for ZPxToolCommand::doFinalize): a text (a flag when
    /// it starts with '-' and is not a number), a double (kept as its text with
    /// 17 significant digits, so that it reads back exactly) or an integer.
    /// Always succeeds.
    ZStatus addArg(const ZString& text);
    ZStatus addArg(const char* text) { return addArg(ZString(text)); }
    ZStatus addArg(double value);
    ZStatus addArg(int value);

  private:
    friend struct zinnor::ApiAccess;

    /// Host side: builds the list.
    void addArg(const std::string& text, bool isFlag, bool isNumber);

  private:
    struct Arg {
        std::string text;
        bool isFlag;
        bool isNumber;
    };
    std::vector<Arg> m_args;
};
