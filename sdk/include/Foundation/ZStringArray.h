// ZStringArray: an array of texts.
#pragma once

#include <Foundation/ZArrayOf.h>
#include <Foundation/ZString.h>

/// An array of texts: the type of text lists in the API (command results,
/// ZGlobal::executeCommand results, ZString::split).
///
/// A value type: copies are deep and independent, and an array owns its
/// elements. Every operation is ZArrayOf's (indexing, `append`, `insert`,
/// `remove`, `setLength`, ...), with the same checks and statuses.
///
/// Example:
/// \code
///     ZStringArray words;
///     ZString("a b  c").split(' ', words);  // "a" "b" "c"
///     words.append("d");
/// \endcode
class ZStringArray : public ZArrayOf<ZString> {
  public:
    using ZArrayOf<ZString>::ZArrayOf;
};
