// ZPlugArray: an array of plugs.
#pragma once

#include <Foundation/ZArrayOf.h>
#include <OpenZinnor/ZPlug.h>

/// An array of plugs (see ZArrayOf for the operations).
class ZPlugArray : public ZArrayOf<ZPlug> {
  public:
    using ZArrayOf<ZPlug>::ZArrayOf;
};
