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

#include <cstdint>

class ZPlug;

namespace zinnor {

struct ArrayHead;

/// How a node finds one of its type's attributes when a value is read or
/// cleaned: where the value lives and where its clean state is kept. One per
/// attribute of a node type, in the order the attributes were added.
/// Host-owned layout, read by the inline members of ZDataBlock and
/// ZDataHandle (see AttributeHead).
struct ValueEntry {
    enum Flag : uint8_t {
        kInArray = 1,     ///< stored in array elements (an array or inside one)
        kArrayBelow = 2,  ///< an array attribute lies below it (stored on its own)
        kComputed = 4,    ///< computed: it and everything below it
        kDynamic = 8,     ///< a dynamic attribute: `slot` counts the node's dynamic storage
        kValue = 16,      ///< a value outside arrays: `state`, `stateCount` and `root` apply
        kTop = 32,        ///< the top of its storage (a value outside arrays)
        kArray = 64,      ///< an array attribute (its storage's top)
        kTyped = 128,     ///< holds a data object (read through the host)
    };
    const AttributeHead* attr = nullptr;  ///< the attribute (null: none of the type here)
    uint32_t offset = 0;      ///< bytes from the start of its storage (or array element)
    uint32_t state = 0;       ///< outside arrays: its clean stamp among the node's
    uint32_t stateCount = 0;  ///< stamps of it and what lies below it, from `state` on
    uint32_t root = 0;        ///< outside arrays: the stamp of the top of its storage
    uint32_t slot = 0;        ///< its storage among the node's
    uint8_t flags = 0;
    unsigned char reader = 0;  ///< as AttributeHead::reader
    /// A value outside arrays with no array below it: cleaned as one range.
    bool plain() const { return (flags & (kValue | kArrayBelow)) == kValue; }
};

/// The fields of a host node that the SDK's inline members read: its
/// attributes' entries and their clean state. A value outside arrays is clean
/// when its stamp, or the stamp of the top of its storage, has reached the
/// node's epoch. Host-owned layout (see AttributeHead).
struct NodeHead {
    const void* type = nullptr;  ///< the node's type (AttributeHead::owner of its attributes)
    const ValueEntry* table = nullptr;         ///< the type's entries, by attribute index
    const uint32_t* stamps = nullptr;          ///< by ValueEntry::state
    uint32_t* rootStamps = nullptr;            ///< by ValueEntry::root: cleaned as a whole
    const uint8_t* rootVolatile = nullptr;     ///< by ValueEntry::root: may be cleaned as a whole
    unsigned char* const* rootData = nullptr;  ///< by ValueEntry::root: the storage's bytes
    const uint8_t* arrayDirty = nullptr;       ///< by attribute index: an array is dirty
    ArrayHead* const* arrays = nullptr;        ///< by ValueEntry::slot: the type's arrays
    uint32_t epoch = 1;                        ///< the sample epoch
};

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
/// Cost: the handle is checked once, when it is made; the number and matrix
/// readers are inline and compare one type code kept in the handle before
/// returning the reference (only a wrong read calls into the host). They are
/// meant to be called freely on the per-sample path.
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
    ZDataHandle()
        : m_node(nullptr),
          m_attr(nullptr),
          m_data(nullptr),
          m_element(-1),
          m_output(false),
          m_reader(kNone) {}

    /// Whether the handle refers to no value (a failed ZDataBlock call).
    bool isNull() const { return m_data == nullptr; }
    /// The attribute whose value this is; null for a null handle.
    ZObject attribute() const;
    /// The attribute's numeric type: a single number's type (kDouble for a unit
    /// attribute), a compound's k2/k3 type; kInvalid for other attributes and for
    /// a null handle.
    ZFnNumericData::Type numericType() const;

    /// A boolean attribute (kBoolean).
    bool& asBool() const { return read<bool>(kBool); }
    /// An 8-bit attribute (kChar or kByte).
    char& asChar() const { return read<char>(k8Bit); }
    /// A 16-bit integer attribute (kShort) or an enum attribute (ZFnEnumAttribute).
    short& asShort() const { return read<short>(kShort); }
    /// A 32-bit integer attribute (kLong, also called kInt).
    int& asLong() const { return read<int>(kLong); }
    /// The same as asLong.
    int& asInt() const { return read<int>(kLong); }
    /// A float attribute (kFloat).
    float& asFloat() const { return read<float>(kFloat); }
    /// A double attribute (kDouble) or a unit attribute (ZFnUnitAttribute; angles
    /// in radians).
    double& asDouble() const { return read<double>(kDouble); }
    /// A compound of three floats (k3Float: a colour, a normal, a point) as a
    /// vector; x, y, z are the three children in order.
    ZFloatVector& asFloatVector() const { return read<ZFloatVector>(kFloat3, kAsFloatVector); }
    /// A compound of three doubles (k3Double, three unit attributes included) as
    /// a vector.
    ZVector& asVector() const { return read<ZVector>(kDouble3, kAsVector); }
    /// A compound of two floats (k2Float).
    float2& asFloat2() const { return read<float2>(kFloat2); }
    /// A compound of three floats (k3Float).
    float3& asFloat3() const { return read<float3>(kFloat3); }
    /// A compound of two doubles (k2Double).
    double2& asDouble2() const { return read<double2>(kDouble2); }
    /// A compound of three doubles (k3Double).
    double3& asDouble3() const { return read<double3>(kDouble3); }
    /// A compound of two 32-bit integers (k2Long).
    int2& asInt2() const { return read<int2>(kLong2); }
    /// A compound of three 32-bit integers (k3Long).
    int3& asInt3() const { return read<int3>(kLong3); }
    /// A compound of two 16-bit integers (k2Short).
    short2& asShort2() const { return read<short2>(kShort2); }
    /// A compound of three 16-bit integers (k3Short).
    short3& asShort3() const { return read<short3>(kShort3); }
    /// A float matrix attribute (ZFnMatrixAttribute::kFloat; identity by
    /// default). A wrong read gives a scratch identity.
    ZFloatMatrix& asFloatMatrix() const { return read<ZFloatMatrix>(kFloatMatrix); }
    /// A double matrix attribute (ZFnMatrixAttribute::kDouble), or the matrix of
    /// the matrix data held by a typed attribute. In the data case the value's
    /// data object is first made its own when it is shared (copy on write, on
    /// input and output handles alike), so writing through the reference never
    /// changes another plug's matrix. A wrong read (also a typed attribute
    /// holding no matrix data) gives a scratch identity.
    ZMatrix& asMatrix() const {
        if (m_reader == kDoubleMatrix) return *reinterpret_cast<ZMatrix*>(m_data);
        return matrixData(m_attr, m_data, m_reader);
    }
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
    /// Inline when the value's type is the attribute's.
    void set(bool value) const {
        if (m_reader == kBool)
            *reinterpret_cast<bool*>(m_data) = value;
        else
            setNumber(value ? 1.0 : 0.0);
    }
    void set(short value) const {
        if (m_reader == kShort)
            *reinterpret_cast<short*>(m_data) = value;
        else
            setNumber(value);
    }
    void set(int value) const {
        if (m_reader == kLong)
            *reinterpret_cast<int*>(m_data) = value;
        else
            setNumber(value);
    }
    void set(float value) const {
        if (m_reader == kFloat)
            *reinterpret_cast<float*>(m_data) = value;
        else
            setNumber(value);
    }
    void set(double value) const {
        if (m_reader == kDouble)
            *reinterpret_cast<double*>(m_data) = value;
        else
            setNumber(value);
    }
    /// Store three numbers in a compound of three numeric children, each
    /// converted to its child's type. Anything else: nothing is stored and a
    /// warning is counted, as for one number. Inline for three floats into a
    /// compound of three floats.
    void set(float a, float b, float c) const {
        if (m_reader == kFloat3) {
            float* f = reinterpret_cast<float*>(m_data);
            f[0] = a;
            f[1] = b;
            f[2] = c;
        } else {
            setNumbers(a, b, c);
        }
    }
    void set(double a, double b, double c) const { setNumbers(a, b, c); }
    /// The same as set(x, y, z).
    void set(const ZFloatVector& value) const { set(value.x, value.y, value.z); }
    void set(const ZVector& value) const { setNumbers(value.x, value.y, value.z); }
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
    /// Inline: a range test on positions the host fixed when it laid the type out.
    ZDataHandle child(const ZObject& attribute) const { return childOf(attribute.m_impl); }
    /// The same with the plug's attribute.
    ZDataHandle child(const ZPlug& plug) const;

    /// Marks the value, and everything below it, clean at this handle's element.
    /// When the value lies in an array element and no element of the array is
    /// dirty any more, the array becomes clean too. Does nothing on a null handle.
    /// Inline for an output that is reset per sample (one store); anything else
    /// calls into the host.
    void setClean() const {
        const zinnor::NodeHead* n = m_node;
        if (m_attr && n && m_attr->owner == n->type) {
            const zinnor::ValueEntry& e = n->table[m_attr->index];
            constexpr uint8_t kWhole = zinnor::ValueEntry::kValue | zinnor::ValueEntry::kTop;
            if ((e.flags & (kWhole | zinnor::ValueEntry::kArrayBelow)) == kWhole &&
                n->rootVolatile[e.state]) {
                n->rootStamps[e.state] = n->epoch;
                return;
            }
        }
        clean();
    }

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

    /// Which readers accept the value: fixed by the host for each attribute
    /// when its type is laid out, and copied into the handle.
    enum Reader : unsigned char {
        kNone = 0,  ///< a null handle
        kBool,
        k8Bit,  ///< kChar and kByte
        kShort,
        kLong,
        kFloat,
        kDouble,  ///< kDouble and unit attributes
        kFloat2,
        kFloat3,
        kDouble2,
        kDouble3,
        kLong2,
        kLong3,
        kShort2,
        kShort3,
        kFloatMatrix,
        kDoubleMatrix,
        kTyped,
        kOther  ///< no number or matrix reader accepts it
    };
    /// Which reader was used, for a wrong read's warning (the Reader, or one
    /// of these where two readers share a code).
    enum ReaderName : unsigned char { kAsFloatVector = 100, kAsVector };

    friend class ZDataBlock;
    friend class ZArrayDataHandle;

    /// Host side.
    ZDataHandle(zinnor::NodeHead* node, const zinnor::AttributeHead* attribute, int elementIndex,
                unsigned char* data, bool output, unsigned char reader)
        : m_node(node),
          m_attr(attribute),
          m_data(data),
          m_element(elementIndex),
          m_output(output),
          m_reader(reader) {}
    unsigned char* rawData() const { return m_data; }

    /// The reader for values of `code`: the stored value, or a wrong read
    /// reported under `name`.
    template <class T>
    T& read(unsigned char code, unsigned char name) const {
        if (m_reader == code) return *reinterpret_cast<T*>(m_data);
        return *static_cast<T*>(misread(m_attr, name));
    }
    template <class T>
    T& read(unsigned char code) const {
        return read<T>(code, code);
    }
    /// A wrong read of `attribute` (null for a null handle): counts the
    /// warning and returns the scratch value for the reader named. Static, so
    /// that a handle made inline can live in registers.
    static void* misread(const zinnor::AttributeHead* attribute, unsigned char reader);
    /// asMatrix of anything but a double matrix: matrix data, or a wrong read.
    static ZMatrix& matrixData(const zinnor::AttributeHead* attribute, unsigned char* data,
                               unsigned char reader);
    ZDataHandle childOf(const zinnor::ObjectHead* object) const {
        const zinnor::AttributeHead* c = object ? object->m_attribute : nullptr;
        const zinnor::AttributeHead* p = m_attr;
        if (m_data && c && c->root == p->root && c->subIndex > p->subIndex &&
            c->subIndex < p->subIndex + p->subtreeSize)
            return ZDataHandle(m_node, c, m_element, m_data + (c->offset - p->offset), m_output,
                               c->reader);
        return ZDataHandle();
    }
    /// setClean in the host.
    void clean() const;
    /// The number writers in the host: converted to each leaf's type.
    void setNumber(double value) const;
    void setNumbers(double a, double b, double c) const;

  private:
    zinnor::NodeHead* m_node;
    const zinnor::AttributeHead* m_attr;
    unsigned char* m_data;
    int m_element;  ///< logical index of the array element the value lives in, or -1
    bool m_output;
    unsigned char m_reader;  ///< a Reader
};
