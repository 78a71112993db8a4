// ZFloatPointArray: an array of single-precision points.
#pragma once

#include <Foundation/ZArrayOf.h>
#include <Foundation/ZFloatPoint.h>

/// An array of single-precision points (ZFloatPoint, w = 1 for new elements
/// made by `setLength`).
///
/// A value type: copies are deep and independent, and an array owns its
/// elements. Every operation is ZArrayOf's (indexing, `append`, `insert`,
/// `remove`, `setLength`, ...), with the same checks and statuses.
///
/// Example:
/// \code
///     ZFloatPointArray corners(4);   // four times (0, 0, 0, 1)
///     corners[1] = ZFloatPoint(1.0f, 0.0f, 0.0f);
/// \endcode
class ZFloatPointArray : public ZArrayOf<ZFloatPoint> {
  public:
    using ZArrayOf<ZFloatPoint>::ZArrayOf;
};
