// ZFloatArray: an array of floats.
#pragma once

#include <Foundation/ZArrayOf.h>

/// an array of floats. (see ZArrayOf for the operations).
class ZFloatArray : public ZArrayOf<float> {
  public:
    using ZArrayOf<float>::ZArrayOf;
};
