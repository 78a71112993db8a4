// ZPointArray: an array of double-precision points.
#pragma once

#include <Foundation/ZArrayOf.h>
#include <Foundation/ZPoint.h>

/// an array of double-precision points. (see ZArrayOf for the operations).
class ZPointArray : public ZArrayOf<ZPoint> {
  public:
    using ZArrayOf<ZPoint>::ZArrayOf;
};
