// ZUintArray: an array of unsigned 32-bit integers.
#pragma once

#include <Foundation/ZArrayOf.h>

/// an array of unsigned 32-bit integers. (see ZArrayOf for the operations).
class ZUintArray : public ZArrayOf<unsigned> {
  public:
    using ZArrayOf<unsigned>::ZArrayOf;
};
