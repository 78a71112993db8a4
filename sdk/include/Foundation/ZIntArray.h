// ZIntArray: an array of 32-bit integers.
#pragma once

#include <Foundation/ZArrayOf.h>

/// An array of 32-bit signed integers: the type of integer lists in the API
/// (command results, ZGlobal::executeCommand results).
///
/// A value type: copies are deep and independent, and an array owns its
/// elements. Every operation is ZArrayOf's (indexing, `append`, `insert`,
/// `remove`, `setLength`, ...), with the same checks and statuses.
///
/// Example:
/// \code
///     ZIntArray counts(3, 0);        // 0 0 0
///     counts.append(4);              // 0 0 0 4
///     ZStatus status = counts.set(7, 9);  // kFailure "array index out of range"
/// \endcode
class ZIntArray : public ZArrayOf<int> {
  public:
    using ZArrayOf<int>::ZArrayOf;
};
