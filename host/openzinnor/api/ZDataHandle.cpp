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

/// Where wrong-typed reads land: a zeroed scratch value per type, re-zeroed on each use.
template <class T>
T& scratch() {
    static T value;
    value = T();
    return value;
}

void typeWarning(const Attribute* a, const char* reader) {
    diagnostics().count("wrongTypeAccess");
    diagnostics().warn(std::string(reader) + " on attribute '" +
                       (a ? a->longName : std::string("?")) + "' of type " +
                       (a ? a->typeName() : std::string("?")));
}

bool leafIs(const Attribute* a, ZFnNumericData::Type t) {
    return a && a->kind == AttrKind::Numeric && a->children.empty() && a->numericType == t;
}

bool compoundIs(const Attribute* a, ZFnNumericData::Type t) {
    return a && a->kind == AttrKind::Compound && a->numericType == t;
}

}  // namespace

ZDataHandle::ZDataHandle()
    : m_node(nullptr), m_attr(nullptr), m_element(-1), m_data(nullptr), m_output(false) {}

ZObject ZDataHandle::attribute() const {
    return handleOf(m_attr);
}

ZFnNumericData::Type ZDataHandle::numericType() const {
    return m_attr ? m_attr->numericType : ZFnNumericData::kInvalid;
}

#define Z_LEAF_READER(fn, T, code)                                                \
    T& ZDataHandle::fn() const {                                                  \
        if (m_data && leafIs(m_attr, code)) return *reinterpret_cast<T*>(m_data); \
        typeWarning(m_attr, #fn);                                                 \
        return scratch<T>();                                                      \
    }
Z_LEAF_READER(asBool, bool, ZFnNumericData::kBoolean)
Z_LEAF_READER(asFloat, float, ZFnNumericData::kFloat)
#undef Z_LEAF_READER

short& ZDataHandle::asShort() const {
    if (m_data &&
        (leafIs(m_attr, ZFnNumericData::kShort) || (m_attr && m_attr->kind == AttrKind::Enum)))
        return *reinterpret_cast<short*>(m_data);
    typeWarning(m_attr, "asShort");
    return scratch<short>();
}

char& ZDataHandle::asChar() const {
    if (m_data && (leafIs(m_attr, ZFnNumericData::kChar) || leafIs(m_attr, ZFnNumericData::kByte)))
        return *reinterpret_cast<char*>(m_data);
    typeWarning(m_attr, "asChar");
    return scratch<char>();
}

int& ZDataHandle::asLong() const {
    if (m_data && leafIs(m_attr, ZFnNumericData::kLong)) return *reinterpret_cast<int*>(m_data);
    typeWarning(m_attr, "asLong");
    return scratch<int>();
}

int& ZDataHandle::asInt() const {
    return asLong();
}

double& ZDataHandle::asDouble() const {
    if (m_data &&
        (leafIs(m_attr, ZFnNumericData::kDouble) || (m_attr && m_attr->kind == AttrKind::Unit)))
        return *reinterpret_cast<double*>(m_data);
    typeWarning(m_attr, "asDouble");
    return scratch<double>();
}

ZFloatVector& ZDataHandle::asFloatVector() const {
    if (m_data && compoundIs(m_attr, ZFnNumericData::k3Float))
        return *reinterpret_cast<ZFloatVector*>(m_data);
    typeWarning(m_attr, "asFloatVector");
    return scratch<ZFloatVector>();
}

ZVector& ZDataHandle::asVector() const {
    if (m_data && compoundIs(m_attr, ZFnNumericData::k3Double))
        return *reinterpret_cast<ZVector*>(m_data);
    typeWarning(m_attr, "asVector");
    return scratch<ZVector>();
}

#define Z_ARRAY_READER(fn, T, code)                                                   \
    T& ZDataHandle::fn() const {                                                      \
        if (m_data && compoundIs(m_attr, code)) return *reinterpret_cast<T*>(m_data); \
        typeWarning(m_attr, #fn);                                                     \
        static T zero;                                                                \
        std::memset(&zero, 0, sizeof(zero));                                          \
        return zero;                                                                  \
    }
Z_ARRAY_READER(asFloat2, float2, ZFnNumericData::k2Float)
Z_ARRAY_READER(asFloat3, float3, ZFnNumericData::k3Float)
Z_ARRAY_READER(asDouble2, double2, ZFnNumericData::k2Double)
Z_ARRAY_READER(asDouble3, double3, ZFnNumericData::k3Double)
Z_ARRAY_READER(asInt2, int2, ZFnNumericData::k2Long)
Z_ARRAY_READER(asInt3, int3, ZFnNumericData::k3Long)
Z_ARRAY_READER(asShort2, short2, ZFnNumericData::k2Short)
Z_ARRAY_READER(asShort3, short3, ZFnNumericData::k3Short)
#undef Z_ARRAY_READER

ZFloatMatrix& ZDataHandle::asFloatMatrix() const {
    if (m_data && m_attr->kind == AttrKind::Matrix && m_attr->matrixType == 0)
        return *reinterpret_cast<ZFloatMatrix*>(m_data);
    typeWarning(m_attr, "asFloatMatrix");
    static ZFloatMatrix identity;
    identity.setToIdentity();
    return identity;
}

ZMatrix& ZDataHandle::asMatrix() const {
    if (m_data && m_attr->kind == AttrKind::Matrix && m_attr->matrixType == 1)
        return *reinterpret_cast<ZMatrix*>(m_data);
    if (m_data && m_attr->kind == AttrKind::Typed && m_attr->dataKind == DataKind::Matrix) {
        // The reference is writable: the value's own matrix data, never one shared.
        auto* d = dynamic_cast<MatrixData*>(storedData(m_data));
        if (d) return static_cast<MatrixData*>(ownData(m_data))->value;
    }
    typeWarning(m_attr, "asMatrix");
    static ZMatrix identity;
    identity.setToIdentity();
    return identity;
}

ZString ZDataHandle::asString() const {
    if (m_data && m_attr->kind == AttrKind::Typed) {
        if (auto* s = dynamic_cast<StringData*>(storedData(m_data))) return ZString(s->value);
        return ZString();
    }
    typeWarning(m_attr, "asString");
    return ZString();
}

ZObject ZDataHandle::data() const {
    if (m_data && m_attr->kind == AttrKind::Typed)
        return handleOf(m_output ? ownData(m_data) : storedData(m_data));
    return ZObject();
}

namespace {

void writeLeaves(Attribute* a, unsigned char* p, std::initializer_list<double> values) {
    if (!a || !p) return;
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
        ZFnNumericData::Type t = l.attribute->kind == AttrKind::Enum   ? ZFnNumericData::kShort
                                 : l.attribute->kind == AttrKind::Unit ? ZFnNumericData::kDouble
                                                                       : l.attribute->numericType;
        writeNumber(p + l.offset, t, v);
    }
}

}  // namespace

void ZDataHandle::set(bool v) const {
    writeLeaves(m_attr, m_data, {v ? 1.0 : 0.0});
}
void ZDataHandle::set(short v) const {
    writeLeaves(m_attr, m_data, {static_cast<double>(v)});
}
void ZDataHandle::set(int v) const {
    writeLeaves(m_attr, m_data, {static_cast<double>(v)});
}
void ZDataHandle::set(float v) const {
    if (m_data && leafIs(m_attr, ZFnNumericData::kFloat)) {
        *reinterpret_cast<float*>(m_data) = v;
        return;
    }
    writeLeaves(m_attr, m_data, {static_cast<double>(v)});
}
void ZDataHandle::set(double v) const {
    writeLeaves(m_attr, m_data, {v});
}
void ZDataHandle::set(float a, float b, float c) const {
    if (m_data && compoundIs(m_attr, ZFnNumericData::k3Float)) {
        *reinterpret_cast<ZFloatVector*>(m_data) = ZFloatVector(a, b, c);
        return;
    }
    writeLeaves(m_attr, m_data,
                {static_cast<double>(a), static_cast<double>(b), static_cast<double>(c)});
}
void ZDataHandle::set(double a, double b, double c) const {
    writeLeaves(m_attr, m_data, {a, b, c});
}
void ZDataHandle::set(const ZFloatVector& v) const {
    set(v.x, v.y, v.z);
}
void ZDataHandle::set(const ZVector& v) const {
    set(v.x, v.y, v.z);
}

void ZDataHandle::set(const ZFloatMatrix& v) const {
    if (!m_data || m_attr->kind != AttrKind::Matrix) return typeWarning(m_attr, "set(matrix)");
    if (m_attr->matrixType == 0)
        *reinterpret_cast<ZFloatMatrix*>(m_data) = v;
    else
        *reinterpret_cast<ZMatrix*>(m_data) = ZMatrix(v);
}

void ZDataHandle::set(const ZMatrix& v) const {
    if (!m_data) return typeWarning(m_attr, "set(matrix)");
    if (m_attr->kind == AttrKind::Matrix) {
        if (m_attr->matrixType == 0)
            *reinterpret_cast<ZFloatMatrix*>(m_data) = ZFloatMatrix(v);
        else
            *reinterpret_cast<ZMatrix*>(m_data) = v;
        return;
    }
    if (m_attr->kind == AttrKind::Typed && m_attr->dataKind == DataKind::Matrix) {
        auto* d = new MatrixData;
        d->value = v;
        storeData(m_data, d);
        return;
    }
    typeWarning(m_attr, "set(matrix)");
}

void ZDataHandle::set(const ZString& v) const {
    if (!m_data || m_attr->kind != AttrKind::Typed ||
        (m_attr->dataKind != DataKind::String && m_attr->dataKind != DataKind::None))
        return typeWarning(m_attr, "set(string)");
    storeData(m_data, new StringData(v.str()));
}

ZStatus ZDataHandle::set(const ZObject& d) const {
    if (!m_data || m_attr->kind != AttrKind::Typed) {
        typeWarning(m_attr, "set(data)");
        return ZStatus(ZS::kInvalidParameter, "not a typed attribute");
    }
    auto* data = objectAs<DataObject>(d);
    if (!d.isNull() && !data) return ZStatus(ZS::kInvalidParameter, "not a data object");
    std::string why;
    if (!dataFits(m_attr, data, why)) {
        typeWarning(m_attr, "set(data)");
        return ZStatus(ZS::kInvalidParameter, why);
    }
    storeData(m_data, data);
    return ZS::kSuccess;
}

ZDataHandle ZDataHandle::child(const ZObject& attribute) const {
    Attribute* c = attr(attribute);
    if (!m_data || !c || !c->isDescendantOf(m_attr) || c->storageRoot != m_attr->storageRoot)
        return ZDataHandle();
    return ZDataHandle(m_node, c, m_element, m_data + (c->offset - m_attr->offset), m_output);
}

ZDataHandle ZDataHandle::child(const ZPlug& plug) const {
    return child(plug.attribute());
}

void ZDataHandle::setClean() const {
    if (m_node && m_attr) m_node->markClean(m_attr, m_element);
}
