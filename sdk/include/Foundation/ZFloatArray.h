// ZFloatArray: an array of floats.
#pragma once

#include <Foundation/ZArrayOf.h>

/// An array of single-precision floats.
///
/// A value type: copies are deep and independent, and an array owns its
/// elements. Every operation is ZArrayOf's (indexing, `append`, `insert`,
/// `remove`, `setLength`, ...), with the same checks and statuses.
///
/// Example:
/// \code
///     ZFloatArray samples;
///     samples.setLength(4);          // 0 0 0 0
///     samples[2] = 0.25f;            // unchecked: the index must be below length()
/// \endcode
class ZFloatArray : public ZArrayOf<float> {
  public:
    using ZArrayOf<float>::ZArrayOf;
};
