// ZDataHandle: access to one value of a node during compute.
#pragma once

#include <Foundation/ZAngle.h>
#include <Foundation/ZApi.h>
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZTime.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/ZFnNumericData.h>
#include <OpenZinnor/ZObject.h>

class ZPlug;

namespace zinnor {
class NodeImpl;
class Attribute;
}  // namespace zinnor

/// Two or three numbers of one type, as the `as...2` and `as...3` readers of
/// ZDataHandle return them (references to the stored numbers).
typedef float float2[2];
typedef float float3[3];
typedef double double2[2];
typedef double double3[3];
typedef int int2[2];
typedef int int3[3];
typedef short short2[2];
typedef short short3[3];

/// A handle to one value in a node's data block: an attribute of the node, or
/// of one array element. Made by ZDataBlock (`inputValue`, `outputValue`), by
/// ZArrayDataHandle, or by `child` on another handle; a default-constructed
/// handle is null.
///
/// Lifetime: valid during the `compute` call that made it, and for an element
/// of an array only until that array's elements are added or removed
/// (ZArrayDataHandle::addElement, `truncate`). Do not keep handles between calls.
///
/// Reading: the `as...` readers return references into the node's storage. A
/// compound and its children share storage, so `asFloatVector()` of "outColor"
/// and the value of "outColorG" are the same float. Each reader accepts exactly
/// the attribute types it names (listed with each call). Reading with another
/// type, or from a null handle, gives a reference to a scratch value (zero, or
/// the identity for matrices) shared by every wrong read of that type and reset
/// on each, and counts a host warning ("asFloat on attribute 'x' of type
/// double"); the readers have no status of their own.
///
/// Writing: on an output handle the references are writable and the `set`
/// calls store values; write, then call `setClean`. The host does not stop
/// writes through an input handle, but such a write changes the stored value
/// without dirtying what depends on it: write only through output handles.
///
/// Threading: the host's thread, inside `compute`.
///
/// Example:
/// \code
///     ZDataHandle in = block.inputValue(color);       // a three-float compound
///     const ZFloatVector c = in.asFloatVector();
///     ZDataHandle out = block.outputValue(outColor);
///     out.set(c * 0.5f);                              // or out.asFloatVector() = ...
///     out.setClean();
/// \endcode
class ZAPI ZDataHandle {
  public:
    /// A null handle: the readers give scratch values (`data` gives null), the
    /// `set` calls store nothing.
    ZDataHandle();

    /// Whether the handle refers to no value (a failed ZDataBlock call).
    bool isNull() const { return m_data == nullptr; }
    /// The attribute whose value this is; null for a null handle.
    ZObject attribute() const;
    /// The attribute's numeric type: a single number's type (kDouble for a unit
    /// attribute), a compound's k2/k3 type; kInvalid for other attributes and for
    /// a null handle.
    ZFnNumericData::Type numericType() const;

    /// A boolean attribute (kBoolean).
    bool& asBool() const;
    /// An 8-bit attribute (kChar or kByte).
    char& asChar() const;
    /// A 16-bit integer attribute (kShort) or an enum attribute (ZFnEnumAttribute).
    short& asShort() const;
    /// A 32-bit integer attribute (kLong, also called kInt).
    int& asLong() const;
    /// The same as asLong.
    int& asInt() const;
    /// A float attribute (kFloat).
    float& asFloat() const;
    /// A double attribute (kDouble) or a unit attribute (ZFnUnitAttribute; angles
    /// in radians).
    double& asDouble() const;
    /// A compound of three floats (k3Float: a colour, a normal, a point) as a
    /// vector; x, y, z are the three children in order.
    ZFloatVector& asFloatVector() const;
    /// A compound of three doubles (k3Double, three unit attributes included) as
    /// a vector.
    ZVector& asVector() const;
    /// A compound of two floats (k2Float).
    float2& asFloat2() const;
    /// A compound of three floats (k3Float).
    float3& asFloat3() const;
    /// A compound of two doubles (k2Double).
    double2& asDouble2() const;
    /// A compound of three doubles (k3Double).
    double3& asDouble3() const;
    /// A compound of two 32-bit integers (k2Long).
    int2& asInt2() const;
    /// A compound of three 32-bit integers (k3Long).
    int3& asInt3() const;
    /// A compound of two 16-bit integers (k2Short).
    short2& asShort2() const;
    /// A compound of three 16-bit integers (k3Short).
    short3& asShort3() const;
    /// A float matrix attribute (ZFnMatrixAttribute::kFloat; identity by
    /// default). A wrong read gives a scratch identity.
    ZFloatMatrix& asFloatMatrix() const;
    /// A double matrix attribute (ZFnMatrixAttribute::kDouble), or the matrix of
    /// the matrix data held by a typed attribute. In the data case the value's
    /// data object is first made its own when it is shared (copy on write, on
    /// input and output handles alike), so writing through the reference never
    /// changes another plug's matrix. A wrong read (also a typed attribute
    /// holding no matrix data) gives a scratch identity.
    ZMatrix& asMatrix() const;
    /// The text of the string data held by a typed attribute; "" when it holds
    /// no data or other data (no warning then). Any other attribute gives "" and
    /// counts a warning. Returned by value.
    ZString asString() const;
    /// The data object held by a typed attribute (mesh, curve, string, plug-in
    /// data, ...), as a new handle to the same object; null when it holds none
    /// and for every other attribute (no warning). On an output handle the
    /// object is first made the value's own when anyone else holds it (copy on
    /// write; see the geometry readers below), so it may be edited in place.
    ZObject data() const;

    /// Store a number in a single-number attribute (numeric, enum or unit),
    /// converted to its type: integers are truncated toward zero and saturate,
    /// booleans become 0 or 1. On any other attribute (a compound, a matrix, a
    /// typed attribute) nothing is stored and a host warning is counted ("set
    /// on attribute 'x' of type float3"). On a null handle nothing happens.
    void set(bool value) const;
    void set(short value) const;
    void set(int value) const;
    void set(float value) const;
    void set(double value) const;
    /// Store three numbers in a compound of three numeric children, each
    /// converted to its child's type. Anything else: nothing is stored and a
    /// warning is counted, as for one number.
    void set(float a, float b, float c) const;
    void set(double a, double b, double c) const;
    /// The same as set(x, y, z).
    void set(const ZFloatVector& value) const;
    void set(const ZVector& value) const;
    /// Store a matrix in a matrix attribute of either precision (converted).
    /// Anything else (a null handle included): nothing is stored and a warning is
    /// counted.
    void set(const ZFloatMatrix& value) const;
    /// Store a matrix in a matrix attribute of either precision, or as new matrix
    /// data in a typed attribute of matrix data (whoever shared the old data
    /// keeps it). Anything else: nothing is stored and a warning is counted.
    void set(const ZMatrix& value) const;
    /// Store new string data holding `value` in a typed attribute of string
    /// data (or of any data). Anything else, a typed attribute of another kind
    /// included: nothing is stored and a warning is counted.
    void set(const ZString& value) const;
    /// Stores the data object `data` in a typed attribute; null clears it. The
    /// object is shared, not copied: the attribute takes a reference, and whoever
    /// else holds the object sees the same one. Fails, storing nothing, with
    /// kInvalidParameter:
    /// - "not a typed attribute" (and a counted warning) for any other
    ///   attribute or a null handle;
    /// - "not a data object" when `data` is some other kind of object;
    /// - "'x' holds mesh data, not string data" (and a counted warning) when
    ///   the data is of another kind than the attribute's (ZFnTypedAttribute).
    ZStatus set(const ZObject& data) const;

    /// A handle on a descendant of this compound (a child, or a child's child)
    /// in the same value: the same element, input or output as this handle. Null
    /// when `attribute` is not below this handle's attribute, or lies in an array
    /// of its own below it (reach that one with ZDataBlock::inputArrayValue).
    ZDataHandle child(const ZObject& attribute) const;
    /// The same with the plug's attribute.
    ZDataHandle child(const ZPlug& plug) const;

    /// Marks the value, and everything below it, clean at this handle's element.
    /// When the value lies in an array element and no element of the array is
    /// dirty any more, the array becomes clean too. Does nothing on a null handle.
    void setClean() const;

    // --- units and geometry ---------------------------------------------------
    // The calls of this block are implemented apart from the readers above
    // (see ZFnUnitAttribute for the unit rules and ZFnTypedAttribute for data
    // objects).
    //
    // Copy on write: on an output handle, the geometry readers first make the
    // value the node's own when anyone else holds the same data object (a
    // node downstream that was handed it, the attribute's default): a copy then
    // replaces it in this value, so editing what they return changes nothing
    // handed on before. Get the object once per compute and keep that handle
    // for the edits. On an input handle they return the shared object itself:
    // read it, do not edit it.

    /// A time attribute's value (kTime of ZFnUnitAttribute), in film frames
    /// (ZTime::kFilm). Any other attribute, or a null handle, gives frame 0 and
    /// counts a host warning, as the other readers do.
    ZTime asTime() const;
    /// An angle attribute's value (kAngle), in radians; as asTime otherwise.
    ZAngle asAngle() const;
    /// Stores a time in a time attribute, converted to film frames. Anything
    /// else: nothing is stored and a warning is counted.
    void set(const ZTime& value) const;
    /// Stores an angle in an angle attribute, converted to radians. Anything
    /// else: nothing is stored and a warning is counted.
    void set(const ZAngle& value) const;

    /// The mesh the value holds (a mesh data object, for ZFnMesh and
    /// ZItMeshVertex); null when it holds none (no data object yet, or an empty
    /// one). A value of another kind also gives null; an attribute that is not
    /// typed gives null and counts a warning.
    ZObject asMesh() const;
    /// The NURBS curve the value holds, in its own space (a curve shape's
    /// world-space data without its matrix applied); null as for asMesh.
    ZObject asNurbsCurve() const;
    /// The NURBS curve with the world matrix it carries applied (a curve
    /// shape's world-space output): a new data object whose CVs are the world
    /// positions and which carries no matrix, so a copy of it keeps them. A
    /// value without a matrix gives its own data object, as asNurbsCurve. Null
    /// as for asMesh, and also when the matrix takes a CV out of the finite
    /// range.
    ZObject asNurbsCurveTransformed() const;
    /// The NURBS surface the value holds, in its own space; null as for asMesh.
    ZObject asNurbsSurface() const;
    /// The NURBS surface with its world matrix applied, as asNurbsCurveTransformed.
    ZObject asNurbsSurfaceTransformed() const;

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
