// ZUintArray: an array of unsigned 32-bit integers.
#pragma once

#include <Foundation/ZArrayOf.h>

/// An array of unsigned 32-bit integers (indices, for example).
///
/// A value type: copies are deep and independent, and an array owns its
/// elements. Every operation is ZArrayOf's (indexing, `append`, `insert`,
/// `remove`, `setLength`, ...), with the same checks and statuses.
///
/// Example:
/// \code
///     ZUintArray indices;
///     for (unsigned i = 0; i < 3; ++i) indices.append(i * 2);  // 0 2 4
/// \endcode
class ZUintArray : public ZArrayOf<unsigned> {
  public:
    using ZArrayOf<unsigned>::ZArrayOf;
};
