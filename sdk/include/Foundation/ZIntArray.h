// ZIntArray: an array of 32-bit integers.
#pragma once

#include <Foundation/ZArrayOf.h>

/// an array of 32-bit integers. (see ZArrayOf for the operations).
class ZIntArray : public ZArrayOf<int> {
  public:
    using ZArrayOf<int>::ZArrayOf;
};
