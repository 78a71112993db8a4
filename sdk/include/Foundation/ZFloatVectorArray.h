// ZFloatVectorArray: an array of single-precision vectors.
#pragma once

#include <Foundation/ZArrayOf.h>
#include <Foundation/ZFloatVector.h>

/// An array of single-precision vectors (ZFloatVector; new elements made by
/// `setLength` are zero).
///
/// A value type: copies are deep and independent, and an array owns its
/// elements. Every operation is ZArrayOf's (indexing, `append`, `insert`,
/// `remove`, `setLength`, ...), with the same checks and statuses.
///
/// Example:
/// \code
///     ZFloatVectorArray normals(2, ZFloatVector::zAxis);
///     normals.append(-ZFloatVector::zAxis);  // (0, 0, 1) (0, 0, 1) (0, 0, -1)
/// \endcode
class ZFloatVectorArray : public ZArrayOf<ZFloatVector> {
  public:
    using ZArrayOf<ZFloatVector>::ZArrayOf;
};
