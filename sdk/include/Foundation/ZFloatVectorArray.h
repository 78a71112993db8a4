// ZFloatVectorArray: an array of single-precision vectors.
#pragma once

#include <Foundation/ZArrayOf.h>
#include <Foundation/ZFloatVector.h>

/// an array of single-precision vectors. (see ZArrayOf for the operations).
class ZFloatVectorArray : public ZArrayOf<ZFloatVector> {
  public:
    using ZArrayOf<ZFloatVector>::ZArrayOf;
};
