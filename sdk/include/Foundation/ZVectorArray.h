// ZVectorArray: an array of double-precision vectors.
#pragma once

#include <Foundation/ZArrayOf.h>
#include <Foundation/ZVector.h>

/// An array of double-precision vectors (ZVector; new elements made by
/// `setLength` are zero).
///
/// A value type: copies are deep and independent, and an array owns its
/// elements. Every operation is ZArrayOf's (indexing, `append`, `insert`,
/// `remove`, `setLength`, ...), with the same checks and statuses.
///
/// Example:
/// \code
///     ZVectorArray offsets(3);       // three zero vectors
///     offsets.insert(ZVector::xAxis, 0);  // (1, 0, 0) first
/// \endcode
class ZVectorArray : public ZArrayOf<ZVector> {
  public:
    using ZArrayOf<ZVector>::ZArrayOf;
};
