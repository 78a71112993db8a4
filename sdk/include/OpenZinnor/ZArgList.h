// ZArgList: the arguments of one command invocation.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZVector.h>

#include <string>
#include <vector>

/// The words after a command's name, in order: flags ("-p"), numbers and
/// texts. An array value given as one word (a backquoted command's result)
/// arrives as one argument per element.
///
/// Readers take the argument's index and fail (kInvalidParameter, with a message
/// naming the index) when it is out of range or does not convert; they then
/// return 0 or "".
class ZAPI ZArgList {
  public:
    static const unsigned kInvalidArgIndex = 0xffffffffu;

    ZArgList();

    unsigned length() const;
    int asInt(unsigned index, ZStatus* status = nullptr) const;
    double asDouble(unsigned index, ZStatus* status = nullptr) const;
    bool asBool(unsigned index, ZStatus* status = nullptr) const;
    ZString asString(unsigned index, ZStatus* status = nullptr) const;
    /// Reads `count` numbers starting at `index` (advanced past them) as a vector;
    /// missing components are 0.
    ZVector asVector(unsigned& index, unsigned count = 3, ZStatus* status = nullptr) const;
    ZPoint asPoint(unsigned& index, unsigned count = 3, ZStatus* status = nullptr) const;
    /// The index of the flag "-short" or "-long" (either may be null), or kInvalidArgIndex.
    unsigned flagIndex(const char* shortFlag, const char* longFlag = nullptr) const;
    /// Whether the argument was written as a flag (a bare word starting with '-').
    bool isFlag(unsigned index) const;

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
