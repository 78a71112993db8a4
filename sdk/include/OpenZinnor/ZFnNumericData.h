// ZFnNumericData: numeric type codes.
#pragma once

#include <Foundation/ZApi.h>

/// Numeric types of attributes and numeric data. The codes are part of the API
/// and never change (code 4 is the 16-bit integer).
///
/// The single types are what ZFnNumericAttribute::create takes; the two- and
/// three-element types are what a compound of such children is
/// (ZFnNumericAttribute::unitType, ZDataHandle::numericType), never created
/// directly. Every integer is signed unless said otherwise.
///
/// The class has no members of its own here: it is the home of the codes, used
/// as `ZFnNumericData::kFloat`.
class ZAPI ZFnNumericData {
  public:
    enum Type {
        /// No numeric type: not a number, or a compound of mixed children.
        kInvalid = 0,
        /// A boolean, stored as 0 or 1 (ZDataHandle::asBool).
        kBoolean = 1,
        /// An unsigned 8-bit integer (ZDataHandle::asChar).
        kByte = 2,
        /// A signed 8-bit integer (ZDataHandle::asChar).
        kChar = 3,
        /// A 16-bit signed integer (ZDataHandle::asShort).
        kShort = 4,
        /// Two 16-bit integers (asShort2).
        k2Short = 5,
        /// Three 16-bit integers (asShort3).
        k3Short = 6,
        /// A 32-bit signed integer (ZDataHandle::asLong, asInt).
        kLong = 7,
        /// The same as kLong.
        kInt = kLong,
        /// Two 32-bit integers (asInt2).
        k2Long = 8,
        /// The same as k2Long.
        k2Int = k2Long,
        /// Three 32-bit integers (asInt3).
        k3Long = 9,
        /// The same as k3Long.
        k3Int = k3Long,
        /// A single-precision float (ZDataHandle::asFloat).
        kFloat = 10,
        /// Two floats (asFloat2): uv coordinates, for example.
        k2Float = 11,
        /// Three floats (asFloat3, asFloatVector): colours, points, normals.
        k3Float = 12,
        /// A double (ZDataHandle::asDouble).
        kDouble = 13,
        /// Two doubles (asDouble2).
        k2Double = 14,
        /// Three doubles (asDouble3, asVector).
        k3Double = 15,
        /// Four doubles; no attribute has this type.
        k4Double = 16,
        /// A 64-bit integer (an address); accepted by ZFnNumericAttribute::create,
        /// with no reader of its own in ZDataHandle.
        kAddr = 17,
        /// One past the last code.
        kLast = 18
    };
};
