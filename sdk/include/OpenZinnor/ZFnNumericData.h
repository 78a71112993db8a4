// ZFnNumericData: numeric type codes.
#pragma once

#include <Foundation/ZApi.h>

/// Numeric types of attributes and numeric data. The codes are part of the API
/// (code 4 is the 16-bit integer).
class ZAPI ZFnNumericData {
  public:
    enum Type {
        kInvalid = 0,
        kBoolean = 1,
        kByte = 2,
        kChar = 3,
        kShort = 4,  ///< 16-bit signed integer
        k2Short = 5,
        k3Short = 6,
        kLong = 7,  ///< 32-bit signed integer
        kInt = kLong,
        k2Long = 8,
        k2Int = k2Long,
        k3Long = 9,
        k3Int = k3Long,
        kFloat = 10,
        k2Float = 11,
        k3Float = 12,
        kDouble = 13,
        k2Double = 14,
        k3Double = 15,
        k4Double = 16,
        kAddr = 17,
        kLast = 18
    };
};
