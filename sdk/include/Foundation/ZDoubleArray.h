// ZDoubleArray: an array of doubles.
#pragma once

#include <Foundation/ZArrayOf.h>

/// An array of doubles: the type of number lists in the API (command results,
/// ZGlobal::executeCommand results).
///
/// A value type: copies are deep and independent, and an array owns its
/// elements. Every operation is ZArrayOf's (indexing, `append`, `insert`,
/// `remove`, `setLength`, ...), with the same checks and statuses.
///
/// Example:
/// \code
///     ZDoubleArray weights(3, 0.5);  // 0.5 0.5 0.5
///     weights.append(1.0);           // 0.5 0.5 0.5 1
///     double sum = 0.0;
///     for (double w : weights) sum += w;
/// \endcode
class ZDoubleArray : public ZArrayOf<double> {
  public:
    using ZArrayOf<double>::ZArrayOf;
};
