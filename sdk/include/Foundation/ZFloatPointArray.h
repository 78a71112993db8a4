// ZFloatPointArray: an array of single-precision points.
#pragma once

#include <Foundation/ZArrayOf.h>
#include <Foundation/ZFloatPoint.h>

/// an array of single-precision points. (see ZArrayOf for the operations).
class ZFloatPointArray : public ZArrayOf<ZFloatPoint> {
  public:
    using ZArrayOf<ZFloatPoint>::ZArrayOf;
};
