// ZDataHandle: access to one value of a node during compute.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/ZFnNumericData.h>
#include <OpenZinnor/ZObject.h>

class ZPlug;

namespace zinnor {
class NodeImpl;
class Attribute;
}  // namespace zinnor

typedef float float2[2];
typedef float float3[3];
typedef double double2[2];
typedef double double3[3];
typedef int int2[2];
typedef int int3[3];
typedef short short2[2];
typedef short short3[3];

/// A handle to a value in a node's data block, made by ZDataBlock (or by
/// `child` on another handle). It is valid during the `compute` call that made it.
///
/// The `as...` readers return references into the node's storage: a compound and
/// its children share storage, so `asFloatVector()` of "outColor" and the value
/// of "outColorG" are the same float. On an output handle the references are
/// writable; write, then call `setClean`. Reading with the wrong type (asFloat on
/// a double) gives a reference to a zero scratch value and is counted as a host
/// warning.
class ZAPI ZDataHandle {
  public:
    ZDataHandle();

    bool isNull() const { return m_data == nullptr; }
    ZObject attribute() const;
    ZFnNumericData::Type numericType() const;

    bool& asBool() const;
    char& asChar() const;
    short& asShort() const;
    int& asLong() const;
    int& asInt() const;
    float& asFloat() const;
    double& asDouble() const;
    /// A three-float compound as a vector (a colour, a normal, a point).
    ZFloatVector& asFloatVector() const;
    /// A three-double compound as a vector.
    ZVector& asVector() const;
    float2& asFloat2() const;
    float3& asFloat3() const;
    double2& asDouble2() const;
    double3& asDouble3() const;
    int2& asInt2() const;
    int3& asInt3() const;
    short2& asShort2() const;
    short3& asShort3() const;
    /// A float matrix attribute (identity by default).
    ZFloatMatrix& asFloatMatrix() const;
    /// A double matrix attribute, or the matrix of typed matrix data.
    ZMatrix& asMatrix() const;
    /// Typed string data ("" when none).
    ZString asString() const;
    /// Typed data of any kind (mesh, curve, plug-in data, ...); null when none.
    ZObject data() const;

    void set(bool value) const;
    void set(short value) const;
    void set(int value) const;
    void set(float value) const;
    void set(double value) const;
    void set(float a, float b, float c) const;
    void set(double a, double b, double c) const;
    void set(const ZFloatVector& value) const;
    void set(const ZVector& value) const;
    void set(const ZFloatMatrix& value) const;
    void set(const ZMatrix& value) const;
    void set(const ZString& value) const;
    /// Stores a typed data object; the value is shared copy-on-write with whoever
    /// else holds it.
    ZStatus set(const ZObject& data) const;

    /// The handle of a child of this compound (or of this array element).
    ZDataHandle child(const ZObject& attribute) const;
    ZDataHandle child(const ZPlug& plug) const;

    /// Marks the value (and every child of it) clean.
    void setClean() const;

  private:
    friend struct zinnor::ApiAccess;

    /// Host side.
    ZDataHandle(zinnor::NodeImpl* node, zinnor::Attribute* attribute, int elementIndex,
                unsigned char* data, bool output)
        : m_node(node),
          m_attr(attribute),
          m_element(elementIndex),
          m_data(data),
          m_output(output) {}
    unsigned char* rawData() const { return m_data; }

  private:
    zinnor::NodeImpl* m_node;
    zinnor::Attribute* m_attr;
    int m_element;  ///< logical index of the array element the value lives in, or -1
    unsigned char* m_data;
    bool m_output;
};
