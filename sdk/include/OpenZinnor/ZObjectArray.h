// ZObjectArray: an array of object handles.
#pragma once

#include <Foundation/ZArrayOf.h>
#include <OpenZinnor/ZObject.h>

/// An array of ZObject handles (see ZArrayOf for the operations).
class ZObjectArray : public ZArrayOf<ZObject> {
  public:
    using ZArrayOf<ZObject>::ZArrayOf;
};
