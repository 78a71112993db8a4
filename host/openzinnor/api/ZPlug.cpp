// ZPlug over the graph: names, structure, connections and evaluated values.
#include "HostState.h"
#include "api/SetMembership.h"
#include "api/Support.h"
#include "api/TypedData.h"
#include "dg/Data.h"

#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPlugArray.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Reads, writes and navigates one attribute of one node, with m_index naming an array element or
// -1 for none. Reads resolve the two handles, evaluate the node and then convert the stored bytes.
// Writes resolve, check the kind, ask storable, fetch the storage and store, and only then call
// propagateChange. Navigation builds new plugs on the same node, and connection queries join graph
// connections with shading group membership.
ZStatus nullPlug() {
    return ZStatus(ZS::kInvalidParameter, "the plug is null");
}

bool numberLike(const Attribute* a) {
    return a->kind == AttrKind::Numeric || a->kind == AttrKind::Enum || a->kind == AttrKind::Unit;
}

// Gives the type in which a number attribute's bytes are kept: enums as shorts, units as doubles,
// the rest by their own numericType. readNumber and writeValue must both use it, or a value would
// be stored in one layout and read in another.
ZFnNumericData::Type storageType(const Attribute* a) {
    if (a->kind == AttrKind::Enum) return ZFnNumericData::kShort;
    if (a->kind == AttrKind::Unit) return ZFnNumericData::kDouble;
    return a->numericType;
}

// After resolve, node and attr are either both set or both null, so callers test node alone.
struct Resolved {
    NodeImpl* node = nullptr;
    Attribute* attr = nullptr;
    int element = -1;
};

Resolved resolve(const ZObject& node, const ZObject& attribute, int element) {
    Resolved r;
    r.node = nodeFromObject(node);
    r.attr = attr(attribute);
    r.element = element;
    // An attribute that the node does not own is treated like a null handle. Without this check
    // the later steps would look for the attribute's storage in a node that has none for it.
    if (!r.node || !r.attr || !r.node->owns(r.attr)) return Resolved{};
    return r;
}

/// Reads a single number (evaluating first).
ZStatus readNumber(const ZObject& node, const ZObject& attribute, int element, double& out) {
    Resolved r = resolve(node, attribute, element);
    if (!r.node) return nullPlug();
    // The test is on the leaves, not on the attribute itself: one number leaf is enough, while an
    // attribute made of three numbers is refused because it has no single answer.
    if (r.attr->leaves.size() != 1 || !numberLike(r.attr->leaves[0].attribute))
        return ZStatus(ZS::kInvalidParameter, "'" + r.attr->longName + "' is not a single number");
    // Evaluation has to come before the pointer is fetched and read, or the caller would get the
    // value from before the computation.
    r.node->evaluate(r.attr, element);
    // Reads pass false and writes pass true as the last argument. A read must be ready for null,
    // which here means the element does not exist.
    const unsigned char* p = r.node->valuePtr(r.attr, element, false);
    if (!p) return ZStatus(ZS::kFailure, "'" + r.attr->longName + "' has no such element");
    out =
        zinnor::readNumber(p + r.attr->leaves[0].offset, storageType(r.attr->leaves[0].attribute));
    return ZS::kSuccess;
}

/// The checks setAttr makes before it stores anything: an element of an
/// array, a writable attribute, and no connection feeding it (a connected
/// destination would show the set value only until its source changes).
ZStatus storable(const Resolved& r) {
    if (r.attr->isArray() && r.element < 0)
        return ZStatus(ZS::kInvalidParameter, "'" + r.attr->longName + "' is an array");
    const PlugRef plug{r.node, r.attr, r.element};
    if (!r.attr->flag(kWritable))
        return ZStatus(ZS::kFailure, "'" + plugName(plug) + "' is not writable");
    if (const Connection* c = hostState().graph.incomingTo(plug))
        return ZStatus(ZS::kFailure, "'" + plugName(plug) + "' is connected from '" +
                                         plugName(PlugRef{c->src, c->srcAttr, c->srcIndex}) +
                                         "'; disconnect it first");
    return ZS::kSuccess;
}

/// A double as a short or an int: fractions dropped toward zero, saturating
/// at the limits, NaN as 0 (what writeNumber stores into such attributes).
template <class I>
I saturated(double v) {
    // NaN is caught first because each comparison below is false for it, and it would reach the
    // cast.
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    if (v >= static_cast<double>(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    return static_cast<I>(v);
}

// Stores one number for the numeric setValue overloads. It makes the same leaf test as readNumber,
// so an attribute that can be written as a number can be read as one too.
ZStatus writeValue(const ZObject& node, const ZObject& attribute, int element, double value) {
    Resolved r = resolve(node, attribute, element);
    if (!r.node) return nullPlug();
    if (r.attr->leaves.size() != 1 || !numberLike(r.attr->leaves[0].attribute))
        return ZStatus(ZS::kInvalidParameter, "'" + r.attr->longName + "' is not a single number");
    // This runs before valuePtr is called with true, so a refused write never gets as far as the
    // node's storage.
    if (ZStatus s = storable(r); !s) return s;
    unsigned char* p = r.node->valuePtr(r.attr, element, true);
    if (!p) return ZStatus(ZS::kFailure, "no storage");
    zinnor::writeNumber(p + r.attr->leaves[0].offset, storageType(r.attr->leaves[0].attribute),
                        value);
    // The change is announced after the bytes are in place, so that whatever reacts to it finds
    // the new value.
    propagateChange(r.node, r.attr, element);
    return ZS::kSuccess;
}

}  // namespace

// Nothing is checked here. A node and attribute that do not belong together make a plug whose
// reads and writes fail later, in resolve.
ZPlug::ZPlug(const ZObject& node, const ZObject& attribute, int elementIndex)
    : m_node(node), m_attribute(attribute), m_index(elementIndex) {}
ZPlug& ZPlug::operator=(const ZPlug& other) {
    // Without this return, a borrowed plug assigned to itself would run forget on the very handles
    // it is about to copy.
    if (this == &other) return *this;
    // Assigning to a ZObject drops a reference on the object it held. A borrowed plug therefore
    // passes its handles to ApiAccess::forget first, and the flag is cleared because the copies
    // made below are counted.
    if (m_borrowed) {
        ApiAccess::forget(m_node);
        ApiAccess::forget(m_attribute);
        m_borrowed = false;
    }
    m_node = other.m_node;
    m_attribute = other.m_attribute;
    m_index = other.m_index;
    return *this;
}

bool ZPlug::isNull() const {
    return m_node.isNull() || m_attribute.isNull();
}

ZObject ZPlug::node(ZStatus* status) const {
    setStatus(status, isNull() ? nullPlug() : ZStatus(ZS::kSuccess));
    return m_node;
}

ZObject ZPlug::attribute(ZStatus* status) const {
    setStatus(status, isNull() ? nullPlug() : ZStatus(ZS::kSuccess));
    return m_attribute;
}

// Needs only that both handles lead to live types: it neither evaluates nor checks that the node
// owns the attribute. A null plug gives an empty string.
ZString ZPlug::name() const {
    NodeImpl* n = objectAs<NodeImpl>(m_node);
    Attribute* a = attr(m_attribute);
    if (!n || !a) return ZString();
    return ZString(plugName(PlugRef{n, a, m_index}));
}

ZString ZPlug::partialName(bool useLongNames) const {
    Attribute* a = attr(m_attribute);
    if (!a) return ZString();
    std::vector<Attribute*> chain;
    // The chain is gathered from this attribute up to its outermost parent, so the loop below runs
    // backwards to print the outermost name first.
    for (Attribute* x = a; x; x = x->parent) chain.push_back(x);
    std::string out;
    for (size_t i = chain.size(); i-- > 0;) {
        if (!out.empty()) out += '.';
        // An attribute without a short name is shown by its long name even when short names were
        // asked for.
        out += (useLongNames || chain[i]->shortName.empty()) ? chain[i]->longName
                                                             : chain[i]->shortName;
        // The index is printed after the array attribute, not at the end of the text: child b of
        // element 2 of array a reads a[2].b.
        if (chain[i]->isArray() && m_index >= 0) {
            out += '[';
            out += std::to_string(m_index);
            out += ']';
        }
    }
    return ZString(out);
}

// The index takes part in the comparison, so an array plug, at -1, differs from its own element 0.
bool ZPlug::operator==(const ZPlug& other) const {
    return m_node == other.m_node && m_attribute == other.m_attribute && m_index == other.m_index;
}

// The same array attribute serves for the whole array and for its elements, and m_index tells them
// apart. isArray and isElement are therefore never both true.
bool ZPlug::isArray() const {
    Attribute* a = attr(m_attribute);
    return a && a->isArray() && m_index < 0;
}

bool ZPlug::isElement() const {
    Attribute* a = attr(m_attribute);
    return a && a->isArray() && m_index >= 0;
}

bool ZPlug::isCompound() const {
    Attribute* a = attr(m_attribute);
    return a && a->isCompound();
}

bool ZPlug::isChild() const {
    Attribute* a = attr(m_attribute);
    return a && a->parent;
}

unsigned ZPlug::numChildren() const {
    Attribute* a = attr(m_attribute);
    return a ? static_cast<unsigned>(a->children.size()) : 0;
}

ZPlug ZPlug::child(unsigned index, ZStatus* status) const {
    Attribute* a = attr(m_attribute);
    if (!a || index >= a->children.size()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "no child " + std::to_string(index)));
        return ZPlug();
    }
    setStatus(status, ZS::kSuccess);
    Attribute* c = a->children[index].get();
    // A child lies inside the element its parent names, so it keeps the index: child b of a[3] is
    // a[3].b. If the child is an array itself, the index would pick one of its own elements, so it
    // starts at -1 as the whole array.
    return ZPlug(m_node, handleOf(c), c->isArray() ? -1 : m_index);
}

ZPlug ZPlug::child(const ZObject& attribute, ZStatus* status) const {
    Attribute* a = attr(m_attribute);
    Attribute* c = attr(attribute);
    // Only direct children are accepted; an attribute two levels down is refused.
    if (!a || !c || c->parent != a) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not a child of this plug"));
        return ZPlug();
    }
    setStatus(status, ZS::kSuccess);
    return ZPlug(m_node, attribute, c->isArray() ? -1 : m_index);
}

ZPlug ZPlug::parent(ZStatus* status) const {
    Attribute* a = attr(m_attribute);
    if (!a || !a->parent) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "the plug has no parent"));
        return ZPlug();
    }
    setStatus(status, ZS::kSuccess);
    // This undoes what child does with the index. If this attribute is an array, m_index counted
    // its own elements and means nothing to the parent, so it is dropped. Otherwise it belongs to
    // an enclosing array and is kept: the parent of a[3].b is a[3].
    const bool crossed = a->isArray();
    return ZPlug(m_node, handleOf(a->parent), crossed ? -1 : m_index);
}

ZPlug ZPlug::array(ZStatus* status) const {
    Attribute* a = attr(m_attribute);
    if (!a || !a->isArray() || m_index < 0) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "the plug is not an array element"));
        return ZPlug();
    }
    setStatus(status, ZS::kSuccess);
    return ZPlug(m_node, m_attribute, -1);
}

// Looks at m_index alone, so a child that kept its parent's index answers as well: a[3].b gives 3.
unsigned ZPlug::logicalIndex(ZStatus* status) const {
    if (m_index < 0) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "the plug is not an array element"));
        return 0;
    }
    setStatus(status, ZS::kSuccess);
    return static_cast<unsigned>(m_index);
}

// Makes the plug without checking that the element exists. Reading a number through a plug whose
// element is missing fails later, in readNumber.
ZPlug ZPlug::elementByLogicalIndex(unsigned index, ZStatus* status) const {
    Attribute* a = attr(m_attribute);
    if (!a || !a->isArray()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "the plug is not an array"));
        return ZPlug();
    }
    setStatus(status, ZS::kSuccess);
    return ZPlug(m_node, m_attribute, static_cast<int>(index));
}

// The position counts stored elements in order, whatever their indices are: with elements 2, 5 and
// 9 stored, position 1 gives the plug with index 5. Nothing is evaluated here, so call numElements
// first when the elements may be out of date.
ZPlug ZPlug::elementByPhysicalIndex(unsigned position, ZStatus* status) const {
    Resolved r = resolve(m_node, m_attribute, -1);
    Slot* slot = r.node && r.attr->isArray() ? r.node->slotFor(r.attr) : nullptr;
    if (!slot || position >= slot->elements.size()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter,
                                  "no element at position " + std::to_string(position)));
        return ZPlug();
    }
    setStatus(status, ZS::kSuccess);
    return ZPlug(m_node, m_attribute, static_cast<int>(slot->elements[position].index));
}

unsigned ZPlug::numElements(ZStatus* status) const {
    Resolved r = resolve(m_node, m_attribute, -1);
    if (!r.node || !r.attr->isArray()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "the plug is not an array"));
        return 0;
    }
    // The array is evaluated before its slot is looked at, so the count reflects the elements as
    // they stand after the computation.
    r.node->evaluateArray(r.attr);
    Slot* slot = r.node->slotFor(r.attr);
    setStatus(status, ZS::kSuccess);
    return slot ? static_cast<unsigned>(slot->elements.size()) : 0;
}

bool ZPlug::isDestination() const {
    Resolved r = resolve(m_node, m_attribute, m_index);
    if (!r.node) return false;
    // An array plug counts a connection to any of its elements, while an element plug needs its
    // own index. The attribute must match exactly, so a connection to a child does not make its
    // parent a destination.
    for (Connection* c : r.node->incoming)
        if (c->dstAttr == r.attr && (m_index < 0 || c->dstIndex == m_index)) return true;
    // Membership links are not among the node's connections and have to be asked for separately.
    // The two flags choose the destination side and the source side, in that order.
    return !membershipLinks(r.node, r.attr, m_index, true, false).empty();
}

bool ZPlug::isSource() const {
    Resolved r = resolve(m_node, m_attribute, m_index);
    if (!r.node) return false;
    for (Connection* c : r.node->outgoing)
        if (c->srcAttr == r.attr && (m_index < 0 || c->srcIndex == m_index)) return true;
    return !membershipLinks(r.node, r.attr, m_index, false, true).empty();
}

bool ZPlug::isConnected() const {
    return isSource() || isDestination();
}

// Fills plugs with the far ends: the sources feeding this plug for asDestination, the plugs it
// feeds for asSource. With both flags the sources come first, and membership links follow at the
// end. The array is cleared before anything is checked, so a null plug leaves it empty. Finding no
// connection is a success that returns 0.
unsigned ZPlug::connectedTo(ZPlugArray& plugs, bool asDestination, bool asSource,
                            ZStatus* status) const {
    plugs.clear();
    Resolved r = resolve(m_node, m_attribute, m_index);
    if (!r.node) {
        setStatus(status, nullPlug());
        return 0;
    }
    if (asDestination)
        for (Connection* c : r.node->incoming)
            if (c->dstAttr == r.attr && (m_index < 0 || c->dstIndex == m_index))
                plugs.append(ZPlug(handleOf(c->src), handleOf(c->srcAttr), c->srcIndex));
    if (asSource)
        for (Connection* c : r.node->outgoing)
            if (c->srcAttr == r.attr && (m_index < 0 || c->srcIndex == m_index))
                plugs.append(ZPlug(handleOf(c->dst), handleOf(c->dstAttr), c->dstIndex));
    // Shading group membership shows as a connection too.
    for (const MemberPlug& m : membershipLinks(r.node, r.attr, m_index, asDestination, asSource))
        plugs.append(ZPlug(handleOf(m.node), handleOf(m.attribute), m.element));
    setStatus(status, ZS::kSuccess);
    return plugs.length();
}

ZStatus ZPlug::getValue(bool& value) const {
    double d = 0;
    ZStatus s = readNumber(m_node, m_attribute, m_index, d);
    // Every value other than zero is true, so 0.25 reads as true although the integer reads give 0
    // for it. The caller's variable is assigned only on success.
    if (s) value = d != 0.0;
    return s;
}
ZStatus ZPlug::getValue(short& value) const {
    double d = 0;
    ZStatus s = readNumber(m_node, m_attribute, m_index, d);
    if (s) value = saturated<short>(d);
    return s;
}
ZStatus ZPlug::getValue(int& value) const {
    double d = 0;
    ZStatus s = readNumber(m_node, m_attribute, m_index, d);
    if (s) value = saturated<int>(d);
    return s;
}
ZStatus ZPlug::getValue(float& value) const {
    double d = 0;
    ZStatus s = readNumber(m_node, m_attribute, m_index, d);
    if (s) value = static_cast<float>(d);
    return s;
}
ZStatus ZPlug::getValue(double& value) const {
    return readNumber(m_node, m_attribute, m_index, value);
}

ZStatus ZPlug::getValue(ZString& value) const {
    ZObject d;
    ZStatus s = getValue(d);
    if (!s) return s;
    auto* str = objectAs<StringData>(d);
    // Data that is not a string, or no data at all, reads as an empty string with success. Only a
    // failure of the data read itself is reported.
    value = str ? ZString(str->value) : ZString();
    return ZS::kSuccess;
}

ZStatus ZPlug::getValue(ZObject& data) const {
    Resolved r = resolve(m_node, m_attribute, m_index);
    if (!r.node) return nullPlug();
    if (r.attr->kind != AttrKind::Typed)
        return ZStatus(ZS::kInvalidParameter, "'" + r.attr->longName + "' is not typed data");
    r.node->evaluate(r.attr, m_index);
    const unsigned char* p = r.node->valuePtr(r.attr, m_index, false);
    // A missing element gives a null object with success, unlike the number and matrix reads,
    // which report a failure.
    data = p ? handleOf(storedData(p)) : ZObject();
    return ZS::kSuccess;
}

ZStatus ZPlug::getValue(ZFloatMatrix& value) const {
    ZMatrix m;
    ZStatus s = getValue(m);
    if (s) value = ZFloatMatrix(m);
    return s;
}

ZStatus ZPlug::getValue(ZMatrix& value) const {
    Resolved r = resolve(m_node, m_attribute, m_index);
    if (!r.node) return nullPlug();
    r.node->evaluate(r.attr, m_index);
    const unsigned char* p = r.node->valuePtr(r.attr, m_index, false);
    if (!p) return ZStatus(ZS::kFailure, "no such element");
    if (r.attr->kind == AttrKind::Matrix) {
        // A matrixType of 0 means the bytes are a float matrix, any other value a double one. The
        // copy must follow the stored type, since the two differ in size.
        if (r.attr->matrixType == 0) {
            ZFloatMatrix f;
            std::memcpy(f.matrix, p, sizeof(f.matrix));
            value = ZMatrix(f);
        } else {
            std::memcpy(value.matrix, p, sizeof(value.matrix));
        }
        return ZS::kSuccess;
    }
    if (r.attr->kind == AttrKind::Typed) {
        // The cast gives null both for other data and for none, and both cases fall through to the
        // error below.
        if (auto* m = dynamic_cast<MatrixData*>(storedData(p))) {
            value = m->value;
            return ZS::kSuccess;
        }
    }
    return ZStatus(ZS::kInvalidParameter, "'" + r.attr->longName + "' is not a matrix");
}

ZStatus ZPlug::setValue(bool value) {
    return writeValue(m_node, m_attribute, m_index, value ? 1.0 : 0.0);
}
// Shorts, ints and floats all fit a double exactly, so passing through writeValue loses nothing;
// any rounding or clamping comes from the type of the attribute.
ZStatus ZPlug::setValue(short value) {
    return writeValue(m_node, m_attribute, m_index, value);
}
ZStatus ZPlug::setValue(int value) {
    return writeValue(m_node, m_attribute, m_index, value);
}
ZStatus ZPlug::setValue(float value) {
    return writeValue(m_node, m_attribute, m_index, value);
}
ZStatus ZPlug::setValue(double value) {
    return writeValue(m_node, m_attribute, m_index, value);
}

ZStatus ZPlug::setValue(const ZString& value) {
    // The text is wrapped in a data object so that strings get the same type check, storing and
    // change propagation as other data.
    return setValue(handleOf(new StringData(value.str())));
}

ZStatus ZPlug::setValue(const ZObject& data) {
    Resolved r = resolve(m_node, m_attribute, m_index);
    if (!r.node) return nullPlug();
    if (r.attr->kind != AttrKind::Typed)
        return ZStatus(ZS::kInvalidParameter, "'" + r.attr->longName + "' is not typed data");
    auto* d = objectAs<DataObject>(data);
    // A null handle passes with d null and is left for dataFits to judge; only a real object that
    // is not data is refused here.
    if (!data.isNull() && !d) return ZStatus(ZS::kInvalidParameter, "not a data object");
    std::string why;
    if (!dataFits(r.attr, d, why)) return ZStatus(ZS::kInvalidParameter, why);
    if (ZStatus s = storable(r); !s) return s;
    unsigned char* p = r.node->valuePtr(r.attr, m_index, true);
    if (!p) return ZStatus(ZS::kFailure, "no storage");
    storeData(p, d);
    propagateChange(r.node, r.attr, m_index);
    return ZS::kSuccess;
}

ZStatus ZPlug::setValue(const ZFloatMatrix& value) {
    return setValue(ZMatrix(value));
}

ZStatus ZPlug::setValue(const ZMatrix& value) {
    Resolved r = resolve(m_node, m_attribute, m_index);
    if (!r.node) return nullPlug();
    // A matrix may be kept in two ways: as numbers directly in the node's storage, or as a data
    // object that the storage refers to. The store below differs to match, though both pass the
    // same storable check.
    const bool matrixData = r.attr->kind == AttrKind::Typed && r.attr->dataKind == DataKind::Matrix;
    if (r.attr->kind != AttrKind::Matrix && !matrixData)
        return ZStatus(ZS::kInvalidParameter, "'" + r.attr->longName + "' is not a matrix");
    if (ZStatus s = storable(r); !s) return s;
    unsigned char* p = r.node->valuePtr(r.attr, m_index, true);
    if (!p) return ZStatus(ZS::kFailure, "no storage");
    if (r.attr->kind == AttrKind::Matrix) {
        if (r.attr->matrixType == 0) {
            ZFloatMatrix f(value);
            std::memcpy(p, f.matrix, sizeof(f.matrix));
        } else {
            std::memcpy(p, value.matrix, sizeof(value.matrix));
        }
    } else {
        // A fresh object is stored instead of changing the present one, because getValue hands out
        // handles to the stored object and their holders would see it change.
        auto* m = new MatrixData;
        m->value = value;
        storeData(p, m);
    }
    propagateChange(r.node, r.attr, m_index);
    return ZS::kSuccess;
}

// The as... methods begin with a zero, false or empty value and return it when the read fails,
// which works because getValue leaves its output alone on failure. A caller who must tell a real
// zero from a failure has to pass a status.
bool ZPlug::asBool(ZStatus* status) const {
    bool v = false;
    setStatus(status, getValue(v));
    return v;
}
short ZPlug::asShort(ZStatus* status) const {
    short v = 0;
    setStatus(status, getValue(v));
    return v;
}
int ZPlug::asInt(ZStatus* status) const {
    int v = 0;
    setStatus(status, getValue(v));
    return v;
}
float ZPlug::asFloat(ZStatus* status) const {
    float v = 0;
    setStatus(status, getValue(v));
    return v;
}
double ZPlug::asDouble(ZStatus* status) const {
    double v = 0;
    setStatus(status, getValue(v));
    return v;
}
ZString ZPlug::asString(ZStatus* status) const {
    ZString v;
    setStatus(status, getValue(v));
    return v;
}
