// ZVectorArray: an array of double-precision vectors.
#pragma once

#include <Foundation/ZArrayOf.h>
#include <Foundation/ZVector.h>

/// an array of double-precision vectors. (see ZArrayOf for the operations).
class ZVectorArray : public ZArrayOf<ZVector> {
  public:
    using ZArrayOf<ZVector>::ZArrayOf;
};
