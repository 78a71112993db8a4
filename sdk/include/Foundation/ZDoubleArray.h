// ZDoubleArray: an array of doubles.
#pragma once

#include <Foundation/ZArrayOf.h>

/// an array of doubles. (see ZArrayOf for the operations).
class ZDoubleArray : public ZArrayOf<double> {
  public:
    using ZArrayOf<double>::ZArrayOf;
};
