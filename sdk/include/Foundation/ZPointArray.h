// ZPointArray: an array of double-precision points.
#pragma once

#include <Foundation/ZArrayOf.h>
#include <Foundation/ZPoint.h>

/// An array of double-precision points (ZPoint, w = 1 for new elements made by
/// `setLength`): control vertices, vertex positions.
///
/// A value type: copies are deep and independent, and an array owns its
/// elements. Every operation is ZArrayOf's (indexing, `append`, `insert`,
/// `remove`, `setLength`, ...), with the same checks and statuses.
///
/// Example:
/// \code
///     ZPointArray cvs;
///     for (int i = 0; i < 4; ++i) cvs.append(ZPoint(i, 0.0, 0.0));
///     cvs.remove(0);                 // (1, 0, 0, 1) (2, 0, 0, 1) (3, 0, 0, 1)
/// \endcode
class ZPointArray : public ZArrayOf<ZPoint> {
  public:
    using ZArrayOf<ZPoint>::ZArrayOf;
};
