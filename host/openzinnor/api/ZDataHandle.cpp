// ZDataHandle: typed access to one value of a node's storage.
#include "api/Support.h"
#include "api/TypedData.h"
#include "base/Diagnostics.h"
#include "dg/Data.h"
#include "dg/Node.h"

#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>

#include <cstring>

using namespace zinnor;
using namespace zinnor::api;

namespace {

Attribute* attrOf(const AttributeHead* head) {
    return attributeFrom(head);
}

// Counts the access as well as warning about it. A missing attribute is printed as "?", so this
// can be called with null.
void typeWarning(const Attribute* a, const char* reader) {
    diagnostics().count("wrongTypeAccess");
    diagnostics().warn(std::string(reader) + " on attribute '" +
                       (a ? a->longName : std::string("?")) + "' of type " +
                       (a ? a->typeName() : std::string("?")));
}

}  // namespace

ZObject ZDataHandle::attribute() const {
    return handleOf(attrOf(m_attr));
}

// A handle without an attribute answers kInvalid instead of reading through null.
ZFnNumericData::Type ZDataHandle::numericType() const {
    return attrOf(m_attr) ? attrOf(m_attr)->numericType : ZFnNumericData::kInvalid;
}

namespace {

/// The zeroed scratch value of a reader, re-zeroed on each wrong read.
template <class T>
void* zeroed() {
    // There is one static value per type, so two wrong reads of the same type return the same
    // address. Whatever a caller wrote there is wiped by the next wrong read.
    static T value;
    std::memset(static_cast<void*>(&value), 0, sizeof(value));
    return &value;
}

// Matrices fall back to identity instead of zeros, so a wrong read acts as no transform and does
// not collapse points to the origin.
template <class T>
void* identity() {
    static T value;
    value.setToIdentity();
    return &value;
}

}  // namespace

// Turns a reader code into a method name for the warning and a scratch value of the type that
// method returns. The caller can therefore dereference the result as usual: kFloat3 warns about
// "asFloat3" and gives the address of a zeroed float3.
void* ZDataHandle::misread(const AttributeHead* attribute, unsigned char reader) {
    struct Name {
        const char* text;
        void* (*scratch)();
    };
    // Reader codes not listed below keep this pair, so the function always has a scratch value to
    // return.
    Name n{"as", &zeroed<double>};
    switch (reader) {
        case kBool:
            n = {"asBool", &zeroed<bool>};
            break;
        case k8Bit:
            n = {"asChar", &zeroed<char>};
            break;
        case kShort:
            n = {"asShort", &zeroed<short>};
            break;
        case kLong:
            n = {"asLong", &zeroed<int>};
            break;
        case kFloat:
            n = {"asFloat", &zeroed<float>};
            break;
        case kDouble:
            n = {"asDouble", &zeroed<double>};
            break;
        // The vector readers have codes of their own, apart from kFloat3 and kDouble3, so that the
        // scratch value has the class type the caller casts to.
        case kAsFloatVector:
            n = {"asFloatVector", &zeroed<ZFloatVector>};
            break;
        case kAsVector:
            n = {"asVector", &zeroed<ZVector>};
            break;
        case kFloat2:
            n = {"asFloat2", &zeroed<float2>};
            break;
        case kFloat3:
            n = {"asFloat3", &zeroed<float3>};
            break;
        case kDouble2:
            n = {"asDouble2", &zeroed<double2>};
            break;
        case kDouble3:
            n = {"asDouble3", &zeroed<double3>};
            break;
        // The name is that of the method the caller used, asInt2, even though the code is called
        // kLong2.
        case kLong2:
            n = {"asInt2", &zeroed<int2>};
            break;
        case kLong3:
            n = {"asInt3", &zeroed<int3>};
            break;
        case kShort2:
            n = {"asShort2", &zeroed<short2>};
            break;
        case kShort3:
            n = {"asShort3", &zeroed<short3>};
            break;
        case kFloatMatrix:
            n = {"asFloatMatrix", &identity<ZFloatMatrix>};
            break;
        case kDoubleMatrix:
            n = {"asMatrix", &identity<ZMatrix>};
            break;
        default:
            break;
    }
    // The warning comes from the attribute, but the scratch value comes from the reader: its size
    // must match what the caller will read, not what is stored.
    typeWarning(attrOf(attribute), n.text);
    return n.scratch();
}

// Serves matrices held in a data object. Any other reader or data kind, and a value with no matrix
// stored, ends in misread with a warning and a scratch identity.
ZMatrix& ZDataHandle::matrixData(const AttributeHead* attribute, unsigned char* data,
                                 unsigned char reader) {
    if (reader == kTyped && attrOf(attribute)->dataKind == DataKind::Matrix) {
        // The reference is writable: the value's own matrix data, never one shared.
        auto* d = dynamic_cast<MatrixData*>(storedData(data));
        // The stored object is only used for the test. The reference comes from ownData, since
        // writing through the object found above could change a value that others share.
        if (d) return static_cast<MatrixData*>(ownData(data))->value;
    }
    return *static_cast<ZMatrix*>(misread(attribute, kDoubleMatrix));
}

// A typed value that is empty or holds something other than a string gives an empty string without
// a warning. Only an attribute that is not typed is reported.
ZString ZDataHandle::asString() const {
    if (m_reader == kTyped) {
        if (auto* s = dynamic_cast<StringData*>(storedData(m_data))) return ZString(s->value);
        return ZString();
    }
    typeWarning(attrOf(m_attr), "asString");
    return ZString();
}

// An output handle gets the value's own object because the caller may modify it; an input handle
// gets the stored one, which may be shared and is to be read only.
ZObject ZDataHandle::data() const {
    if (m_reader == kTyped) return handleOf(m_output ? ownData(m_data) : storedData(m_data));
    return ZObject();
}

namespace {

// Writes one number to each leaf of the attribute, in order. Both checks run before the first
// write, so a refused call leaves the whole value as it was.
void writeLeaves(Attribute* a, unsigned char* p, std::initializer_list<double> values) {
    if (!a || !p) return;
    // The counts must match exactly: three numbers for an attribute with two leaves are refused,
    // not cut short.
    if (a->leaves.size() != values.size()) {
        typeWarning(a, "set");
        return;
    }
    for (const Leaf& l : a->leaves)
        if (l.attribute->kind != AttrKind::Numeric && l.attribute->kind != AttrKind::Enum &&
            l.attribute->kind != AttrKind::Unit) {
            typeWarning(a, "set");  // a matrix or data: no number goes there
            return;
        }
    size_t i = 0;
    for (double v : values) {
        const Leaf& l = a->leaves[i++];
        // Enum and unit leaves do not go by numericType: an enum is written as a short and a unit
        // as a double. Only plain numeric leaves use their own type.
        ZFnNumericData::Type t = l.attribute->kind == AttrKind::Enum   ? ZFnNumericData::kShort
                                 : l.attribute->kind == AttrKind::Unit ? ZFnNumericData::kDouble
                                                                       : l.attribute->numericType;
        // Offsets count bytes from the start of this handle's value. For leaves at offsets 0, 8
        // and 16, the values 1, 2 and 3 go to p, p + 8 and p + 16.
        writeNumber(p + l.offset, t, v);
    }
}

}  // namespace

// Fits only attributes with exactly one leaf; on a compound with more, writeLeaves warns and
// writes nothing.
void ZDataHandle::setNumber(double v) const {
    writeLeaves(attrOf(m_attr), m_data, {v});
}

void ZDataHandle::setNumbers(double a, double b, double c) const {
    writeLeaves(attrOf(m_attr), m_data, {a, b, c});
}

void ZDataHandle::set(const ZFloatMatrix& v) const {
    if (!m_data || attrOf(m_attr)->kind != AttrKind::Matrix)
        return typeWarning(attrOf(m_attr), "set(matrix)");
    // A matrixType of 0 means the storage holds floats, otherwise doubles. The value is converted
    // to match, because a double matrix written over float storage would run past its end.
    if (attrOf(m_attr)->matrixType == 0)
        *reinterpret_cast<ZFloatMatrix*>(m_data) = v;
    else
        *reinterpret_cast<ZMatrix*>(m_data) = ZMatrix(v);
}

void ZDataHandle::set(const ZMatrix& v) const {
    if (!m_data) return typeWarning(attrOf(m_attr), "set(matrix)");
    if (attrOf(m_attr)->kind == AttrKind::Matrix) {
        if (attrOf(m_attr)->matrixType == 0)
            *reinterpret_cast<ZFloatMatrix*>(m_data) = ZFloatMatrix(v);
        else
            *reinterpret_cast<ZMatrix*>(m_data) = v;
        return;
    }
    // Typed attributes keep their matrix in a data object, so the bytes at m_data must not be
    // overwritten with the matrix itself.
    if (attrOf(m_attr)->kind == AttrKind::Typed && attrOf(m_attr)->dataKind == DataKind::Matrix) {
        // A new object replaces the stored one instead of being written into it, so anyone still
        // sharing the old object keeps the old matrix.
        auto* d = new MatrixData;
        d->value = v;
        storeData(m_data, d);
        return;
    }
    typeWarning(attrOf(m_attr), "set(matrix)");
}

// An attribute whose data kind is None takes strings as well as one declared for strings.
void ZDataHandle::set(const ZString& v) const {
    if (!m_data || attrOf(m_attr)->kind != AttrKind::Typed ||
        (attrOf(m_attr)->dataKind != DataKind::String &&
         attrOf(m_attr)->dataKind != DataKind::None))
        return typeWarning(attrOf(m_attr), "set(string)");
    storeData(m_data, new StringData(v.str()));
}

ZStatus ZDataHandle::set(const ZObject& d) const {
    if (!m_data || attrOf(m_attr)->kind != AttrKind::Typed) {
        typeWarning(attrOf(m_attr), "set(data)");
        return ZStatus(ZS::kInvalidParameter, "not a typed attribute");
    }
    auto* data = objectAs<DataObject>(d);
    // A null object is let through as null data for dataFits to judge; only an object of some
    // other sort is refused here.
    if (!d.isNull() && !data) return ZStatus(ZS::kInvalidParameter, "not a data object");
    std::string why;
    // dataFits puts its reason into the string, which becomes the text of the returned status.
    // Nothing is stored until it agrees.
    if (!dataFits(attrOf(m_attr), data, why)) {
        typeWarning(attrOf(m_attr), "set(data)");
        return ZStatus(ZS::kInvalidParameter, why);
    }
    // The caller's object is handed over itself; no copy is made in this method.
    storeData(m_data, data);
    return ZS::kSuccess;
}

// Only the plug's attribute is used. Its node and element index are ignored, since this handle
// already fixes the place in storage.
ZDataHandle ZDataHandle::child(const ZPlug& plug) const {
    return childOf(ApiAccess::plugAttribute(plug));
}

// Marks just the element this handle was made for, which makeHandleSlow may have filled in for a
// child of an array. A handle without a node or attribute does nothing.
void ZDataHandle::clean() const {
    if (m_node && attrOf(m_attr))
        static_cast<NodeImpl*>(m_node)->markClean(attrOf(attrOf(m_attr)), m_element);
}
