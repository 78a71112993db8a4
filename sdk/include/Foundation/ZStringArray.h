// ZStringArray: an array of texts.
#pragma once

#include <Foundation/ZArrayOf.h>
#include <Foundation/ZString.h>

/// an array of texts. (see ZArrayOf for the operations).
class ZStringArray : public ZArrayOf<ZString> {
  public:
    using ZArrayOf<ZString>::ZArrayOf;
};
