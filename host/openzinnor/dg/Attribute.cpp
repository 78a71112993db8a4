/*
 * Turns a tree of attributes into a byte layout and moves values in and out of it. Layout runs in
 * a fixed order: sizes are measured bottom-up, then turned into offsets and pre-order numbers,
 * then the leaves are listed, and last the default bytes are written from that list. An array
 * attribute becomes a storage root of its own, so its parent's bytes hold nothing of it.
 * Comparing, copying and planning work from the leaf lists alone, so both attributes must be laid
 * out first. Typed leaves are stored as counted object pointers, whose counts the copy, release
 * and retain functions maintain.
 */
#include "dg/Attribute.h"

#include "base/ApiAccess.h"

#include <Foundation/ZFloatMatrix.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zinnor {

// Construction does no layout: size stays 0 and laidOut false until layoutAsRoot() runs on the
// storage root, after the children and types are set.
Attribute::Attribute(AttrKind k, std::string ln, std::string sn)
    : ObjectImpl(Category::Attribute), kind(k), longName(std::move(ln)), shortName(std::move(sn)) {
    m_attribute = this;
}

// The test against `this` leaves alone a child whose parent pointer already names another
// attribute.
Attribute::~Attribute() {
    // A child may outlive its compound (a handle to it alone); it then has no parent.
    for (auto& c : children)
        if (c->parent == this) c->parent = nullptr;
}

ZFn::Type Attribute::apiType() const {
    switch (kind) {
        case AttrKind::Numeric:
            return ZFn::kNumericAttribute;
        case AttrKind::Compound:
            return lightData ? ZFn::kLightDataAttribute : ZFn::kCompoundAttribute;
        case AttrKind::Matrix:
            return ZFn::kMatrixAttribute;
        case AttrKind::Typed:
            return ZFn::kTypedAttribute;
        case AttrKind::Enum:
            return ZFn::kEnumAttribute;
        case AttrKind::Unit:
            return ZFn::kUnitAttribute;
        case AttrKind::Message:
            return ZFn::kMessageAttribute;
    }
    // Reached only if kind holds a value outside the enum; each listed kind returns above.
    return ZFn::kAttribute;
}

namespace {

// The kinds dataKindOfWord() can return. Plugin is left out because its word, "data", does not say
// which plug-in type is meant. A new host kind needs an entry here as well as a word in
// dataKindWord(), or its word will not be recognised.
const DataKind kHostDataKinds[] = {
    DataKind::None,        DataKind::String,       DataKind::Matrix,      DataKind::Mesh,
    DataKind::NurbsCurve,  DataKind::NurbsSurface, DataKind::Lattice,     DataKind::PointArray,
    DataKind::DoubleArray, DataKind::IntArray,     DataKind::StringArray, DataKind::VectorArray,
};

}  // namespace

const char* dataKindWord(DataKind kind) {
    switch (kind) {
        case DataKind::None:
            return "generic";
        case DataKind::String:
            return "string";
        case DataKind::Matrix:
            return "matrix";
        case DataKind::Mesh:
            return "mesh";
        case DataKind::NurbsCurve:
            return "nurbsCurve";
        case DataKind::NurbsSurface:
            return "nurbsSurface";
        case DataKind::Lattice:
            return "lattice";
        case DataKind::PointArray:
            return "pointArray";
        case DataKind::DoubleArray:
            return "doubleArray";
        case DataKind::IntArray:
            return "Int32Array";
        case DataKind::StringArray:
            return "stringArray";
        case DataKind::VectorArray:
            return "vectorArray";
        case DataKind::Plugin:
            return "data";
    }
    return "typed";
}

// Searches by calling dataKindWord() on each kind, so the two directions share one spelling. The
// match is case-sensitive, and `kind` is left untouched when false is returned.
bool dataKindOfWord(const std::string& word, DataKind& kind) {
    for (DataKind k : kHostDataKinds)
        if (word == dataKindWord(k)) {
            kind = k;
            return true;
        }
    return false;
}

// A float3 compound answers yes to kCompoundAttribute through apiType() and yes to
// kNumericAttribute through the last test. A plain compound, whose numericType is kInvalid, and
// light data both answer no to kNumericAttribute.
bool Attribute::hasFn(ZFn::Type type) const {
    if (type == ZFn::kAttribute || type == ZFn::kBase) return true;
    if (type == apiType()) return true;
    // Numeric compounds answer as numeric attributes too.
    return type == ZFn::kNumericAttribute && kind == AttrKind::Compound && !lightData &&
           numericType != ZFnNumericData::kInvalid;
}

// The walk starts at the parent, so an attribute is not its own descendant, and a null `other`
// gives false.
bool Attribute::isDescendantOf(const Attribute* other) const {
    for (const Attribute* p = parent; p; p = p->parent)
        if (p == other) return true;
    return false;
}

std::string Attribute::path() const {
    return parent ? parent->path() + "." + longName : longName;
}

// Follows parents straight through array attributes, so the result can lie above storageRoot,
// which stops at the nearest array.
Attribute* Attribute::top() {
    Attribute* a = this;
    while (a->parent) a = a->parent;
    return a;
}

std::string Attribute::typeName() const {
    switch (kind) {
        case AttrKind::Numeric:
            switch (numericType) {
                case ZFnNumericData::kBoolean:
                    return "bool";
                case ZFnNumericData::kByte:
                    return "byte";
                case ZFnNumericData::kChar:
                    return "char";
                case ZFnNumericData::kShort:
                    return "short";
                case ZFnNumericData::kLong:
                    return "long";
                case ZFnNumericData::kFloat:
                    return "float";
                case ZFnNumericData::kDouble:
                    return "double";
                default:
                    return "number";
            }
        case AttrKind::Compound:
            // Tested before numericType, so light data keeps this name whatever numeric type is
            // set on it.
            if (lightData) return "lightData";
            switch (numericType) {
                case ZFnNumericData::k2Short:
                    return "short2";
                case ZFnNumericData::k3Short:
                    return "short3";
                case ZFnNumericData::k2Long:
                    return "long2";
                case ZFnNumericData::k3Long:
                    return "long3";
                case ZFnNumericData::k2Float:
                    return "float2";
                case ZFnNumericData::k3Float:
                    return "float3";
                case ZFnNumericData::k2Double:
                    return "double2";
                case ZFnNumericData::k3Double:
                    return "double3";
                default:
                    return "compound";
            }
        case AttrKind::Matrix:
            return matrixType == 0 ? "fltMatrix" : "matrix";
        case AttrKind::Typed:
            return dataKindWord(dataKind);
        case AttrKind::Enum:
            return "enum";
        case AttrKind::Unit:
            // Any unitKind other than 1 or 2 is named "time", the unset value 0 included.
            return unitKind == 1 ? "doubleLinear" : unitKind == 2 ? "doubleAngle" : "time";
        case AttrKind::Message:
            return "message";
    }
    return "unknown";
}

// The result serves as both the size and the alignment of a numeric leaf in measure(), and as the
// byte count for same-type copies.
uint32_t numericSize(ZFnNumericData::Type type) {
    switch (type) {
        case ZFnNumericData::kBoolean:
        case ZFnNumericData::kByte:
        case ZFnNumericData::kChar:
            return 1;
        case ZFnNumericData::kShort:
            return 2;
        case ZFnNumericData::kLong:
        case ZFnNumericData::kFloat:
            return 4;
        case ZFnNumericData::kDouble:
        case ZFnNumericData::kAddr:
            return 8;
        default:
            return 0;
    }
}

namespace {

// Rounds v up to a multiple of a: 5 with a = 4 gives 8 / 4 * 4 = 8, while 8 stays 8. It divides by
// a, so a must not be 0; measure() keeps each alignment at 1 or more.
uint32_t alignUp(uint32_t v, uint32_t a) {
    return (v + a - 1) / a * a;
}

// Converts to an integer type without leaving its range, since casting an out-of-range or NaN
// double to an integer is undefined in C++. For unsigned char, 300.0 gives 255, -4.0 gives 0 and
// 2.7 is cut to 2.
template <class I>
I saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    // The test must be >= and not >. For int64_t the maximum rounds up to 2^63 as a double, which
    // is itself too large to cast, so equality has to be caught here too.
    if (v >= static_cast<double>(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    return static_cast<I>(v);
}

// The kinds whose leaves hold one number and can be converted into each other through a double.
bool numberLike(const Attribute* a) {
    return a->kind == AttrKind::Numeric || a->kind == AttrKind::Enum || a->kind == AttrKind::Unit;
}

// The numeric type a leaf's bytes really have. It must agree with the sizes set in measure(): 2
// bytes for an enum, 8 for a unit. The answer is meaningful only where numberLike() is true.
ZFnNumericData::Type storageType(const Attribute* a) {
    if (a->kind == AttrKind::Enum) return ZFnNumericData::kShort;
    if (a->kind == AttrKind::Unit) return ZFnNumericData::kDouble;
    return a->numericType;
}

}  // namespace

// Reads through a cast pointer, so p must be aligned for the type. Types without a single-number
// form read as 0.
double readNumber(const unsigned char* p, ZFnNumericData::Type type) {
    switch (type) {
        case ZFnNumericData::kBoolean:
            return *reinterpret_cast<const bool*>(p) ? 1.0 : 0.0;
        case ZFnNumericData::kByte:
            return *reinterpret_cast<const unsigned char*>(p);
        case ZFnNumericData::kChar:
            return *reinterpret_cast<const signed char*>(p);
        case ZFnNumericData::kShort:
            return *reinterpret_cast<const int16_t*>(p);
        case ZFnNumericData::kLong:
            return *reinterpret_cast<const int32_t*>(p);
        case ZFnNumericData::kFloat:
            return *reinterpret_cast<const float*>(p);
        case ZFnNumericData::kDouble:
            return *reinterpret_cast<const double*>(p);
        case ZFnNumericData::kAddr:
            // A double holds integers exactly only up to 2^53, so larger values may be rounded
            // here. copyByPosition() avoids this by copying equal types as bytes.
            return static_cast<double>(*reinterpret_cast<const int64_t*>(p));
        default:
            return 0.0;
    }
}

// Integer types saturate and drop the fraction, and NaN becomes 0 or false. For a boolean any
// other non-zero value is true, so 0.5 writes true. Types without a single-number form write
// nothing.
void writeNumber(unsigned char* p, ZFnNumericData::Type type, double v) {
    switch (type) {
        case ZFnNumericData::kBoolean:
            *reinterpret_cast<bool*>(p) = (v != 0.0 && !std::isnan(v));
            break;
        case ZFnNumericData::kByte:
            *reinterpret_cast<unsigned char*>(p) = saturate<unsigned char>(v);
            break;
        case ZFnNumericData::kChar:
            *reinterpret_cast<signed char*>(p) = saturate<signed char>(v);
            break;
        case ZFnNumericData::kShort:
            *reinterpret_cast<int16_t*>(p) = saturate<int16_t>(v);
            break;
        case ZFnNumericData::kLong:
            *reinterpret_cast<int32_t*>(p) = saturate<int32_t>(v);
            break;
        case ZFnNumericData::kFloat:
            *reinterpret_cast<float*>(p) = static_cast<float>(v);
            break;
        case ZFnNumericData::kDouble:
            *reinterpret_cast<double*>(p) = v;
            break;
        case ZFnNumericData::kAddr:
            *reinterpret_cast<int64_t*>(p) = saturate<int64_t>(v);
            break;
        default:
            break;
    }
}

// Works bottom-up: a compound's size depends on its children's, so each child is measured before
// it is positioned. It sets size, align and the children's localOffset; absolute offsets come
// later, in place().
void Attribute::measure() {
    switch (kind) {
        case AttrKind::Numeric:
            if (children.empty()) {
                size = numericSize(numericType);
                // A type of size 0 still gets alignment 1, because alignUp() divides by it.
                align = size ? size : 1;
                return;
            }
            // A numeric attribute with children is laid out like a compound, below.
            break;
        case AttrKind::Enum:
            size = 2;
            align = 2;
            return;
        case AttrKind::Unit:
            size = 8;
            align = 8;
            return;
        case AttrKind::Matrix:
            size = matrixType == 0 ? 16 * 4 : 16 * 8;
            align = matrixType == 0 ? 4 : 8;
            return;
        case AttrKind::Typed:
            size = sizeof(void*);
            align = alignof(void*);
            return;
        case AttrKind::Message:
            size = 0;
            align = 1;
            return;
        case AttrKind::Compound:
            break;
    }
    // Compounds: children one after another, each at its own alignment. An array
    // child is stored on its own and takes no room here.
    uint32_t at = 0;
    align = 1;
    for (auto& c : children) {
        // Array children are measured too, but their size is that of one element and is not added
        // to this attribute.
        c->measure();
        if (c->isArray()) {
            c->localOffset = 0;
            continue;
        }
        // A short followed by a double puts the short at 0, moves `at` from 2 up to 8 for the
        // double, and ends at 16.
        at = alignUp(at, c->align);
        c->localOffset = at;
        at += c->size;
        if (c->align > align) align = c->align;
    }
    // Rounding up the end lets values sit back to back and stay aligned: a double followed by a
    // short uses 10 bytes but gets size 16.
    size = alignUp(at, align);
}

namespace {

using Reader = ApiAccess::Reader;

/// The one ZDataHandle reader that accepts values of `a`.
unsigned char readerOf(const Attribute* a) {
    switch (a->kind) {
        case AttrKind::Numeric:
            // A numeric attribute with children leaves the switch here and ends as kOther, as no
            // single-number reader fits it.
            if (!a->children.empty()) break;
            switch (a->numericType) {
                case ZFnNumericData::kBoolean:
                    return Reader::kBool;
                case ZFnNumericData::kChar:
                case ZFnNumericData::kByte:
                    return Reader::k8Bit;
                case ZFnNumericData::kShort:
                    return Reader::kShort;
                case ZFnNumericData::kLong:
                    return Reader::kLong;
                case ZFnNumericData::kFloat:
                    return Reader::kFloat;
                case ZFnNumericData::kDouble:
                    return Reader::kDouble;
                default:
                    return Reader::kOther;
            }
        case AttrKind::Unit:
            return Reader::kDouble;
        case AttrKind::Compound:
            switch (a->numericType) {
                case ZFnNumericData::k2Float:
                    return Reader::kFloat2;
                case ZFnNumericData::k3Float:
                    return Reader::kFloat3;
                case ZFnNumericData::k2Double:
                    return Reader::kDouble2;
                case ZFnNumericData::k3Double:
                    return Reader::kDouble3;
                case ZFnNumericData::k2Long:
                    return Reader::kLong2;
                case ZFnNumericData::k3Long:
                    return Reader::kLong3;
                case ZFnNumericData::k2Short:
                    return Reader::kShort2;
                case ZFnNumericData::k3Short:
                    return Reader::kShort3;
                default:
                    return Reader::kOther;
            }
        case AttrKind::Matrix:
            return a->matrixType == 0 ? Reader::kFloatMatrix : Reader::kDoubleMatrix;
        case AttrKind::Typed:
            return Reader::kTyped;
        case AttrKind::Enum:
            return Reader::kShort;  // stored as a 16-bit integer
        case AttrKind::Message:
            break;
    }
    return Reader::kOther;
}

}  // namespace

// Needs the localOffset values from measure(). The counter is shared by the whole storage root and
// taken before the children are visited, giving pre-order numbers. For a compound with three plain
// children the parent gets 0, the children 1 to 3, and the parent's subtreeSize is 4.
// containsInRoot() depends on this numbering being unbroken.
void Attribute::place(Attribute* top, uint32_t base, int& counter) {
    storageRoot = top;
    root = top;
    offset = base;
    subIndex = counter++;
    reader = readerOf(this);
    arrayBelow = false;
    for (auto& c : children) {
        if (c->isArray()) {
            // The array child gets its own offsets from 0 and its own counter, so it uses up no
            // number here and is not counted in this subtreeSize.
            c->layoutAsRoot();
            arrayBelow = true;
            continue;
        }
        c->place(top, base + c->localOffset, counter);
        // Passes the flag up, so an ancestor in the same storage root also knows of an array
        // several levels down.
        arrayBelow = arrayBelow || c->arrayBelow;
    }
    subtreeSize = counter - subIndex;
    laidOut = true;
}

// Appends leaves depth first, in child order; this order is what by-position copies pair up.
// Offsets are made relative to `base`: for an attribute at 8 with a child at 12, the child's leaf
// is recorded at 4.
void Attribute::collectLeaves(std::vector<Leaf>& out, uint32_t base) {
    if (children.empty()) {
        // A message takes no bytes but is still listed, so that it holds its position when two
        // leaf lists are compared. Other empty attributes, such as a compound without children,
        // are left out.
        if (size > 0 || kind == AttrKind::Message) out.push_back({this, offset - base});
        return;
    }
    for (auto& c : children)
        if (!c->isArray()) c->collectLeaves(out, base);
}

// Call it on a storage root only, and again after a change of type or children. Nested arrays are
// handled inside place(), which calls this function on each of them.
void Attribute::layoutAsRoot() {
    measure();
    int counter = 0;
    place(this, 0, counter);
    // Leaves of every attribute of the tree, relative to that attribute.
    std::vector<Attribute*> stack{this};
    // Each attribute gets its own leaf list so that part of a compound can be copied alone. Array
    // children are skipped because their own layout has already filled theirs.
    while (!stack.empty()) {
        Attribute* a = stack.back();
        stack.pop_back();
        a->leaves.clear();
        a->collectLeaves(a->leaves, a->offset);
        for (auto& c : a->children)
            if (!c->isArray()) stack.push_back(c.get());
    }
    rebuildDefaults();
}

// Uses the size, leaves and offsets of the last layout, so it can follow a changed default but not
// a changed structure. Bytes between leaves stay 0.
void Attribute::rebuildDefaults() {
    defaults.assign(size, 0);
    dataOffsets.clear();
    for (const Leaf& leaf : leaves) {
        Attribute* a = leaf.attribute;
        unsigned char* p = defaults.data() + leaf.offset;
        if (numberLike(a)) {
            writeNumber(p, storageType(a), a->defaultValue);
        } else if (a->kind == AttrKind::Matrix) {
            if (a->matrixType == 0) {
                ZFloatMatrix m(a->matrixDefault);
                std::memcpy(p, m.matrix, sizeof(m.matrix));
            } else {
                std::memcpy(p, a->matrixDefault.matrix, sizeof(a->matrixDefault.matrix));
            }
        } else if (a->kind == AttrKind::Typed) {
            dataOffsets.push_back(leaf.offset);
            // The bytes hold a plain pointer that takes no reference; defaultData keeps the object
            // alive. After defaultData is replaced, this must run again or the bytes will still
            // point at the old object.
            ObjectImpl* d = a->defaultData.get();
            std::memcpy(p, &d, sizeof(void*));  // referenced when a block is made from the defaults
        }
    }
}

// Pairs leaves by position and ignores names, nesting and array children. A float3 matches a
// double3, since both have three number leaves, and two attributes without leaves match as well.
bool sameShape(const Attribute* from, const Attribute* to) {
    if (from->leaves.size() != to->leaves.size()) return false;
    for (size_t i = 0; i < from->leaves.size(); ++i) {
        const Attribute* a = from->leaves[i].attribute;
        const Attribute* b = to->leaves[i].attribute;
        if (numberLike(a) && numberLike(b)) continue;
        if (a->kind == AttrKind::Matrix && b->kind == AttrKind::Matrix) continue;
        if (a->kind == AttrKind::Typed && b->kind == AttrKind::Typed) {
            if (a->dataKind == b->dataKind &&
                (a->dataKind != DataKind::Plugin || a->dataTypeId == b->dataTypeId))
                continue;
            // Kind None on either side pairs with any typed kind, whatever data the pointer refers
            // to.
            if (b->dataKind == DataKind::None || a->dataKind == DataKind::None) continue;
        }
        if (a->kind == AttrKind::Message && b->kind == AttrKind::Message) continue;
        return false;
    }
    return true;
}

bool copyByPosition(const Attribute* from, const unsigned char* src, const Attribute* to,
                    unsigned char* dst) {
    // The whole shape is checked before the first write, so a false return leaves dst unchanged.
    // It also lets the branches below test only `a`, as `b` is known to be of a matching kind.
    if (!sameShape(from, to)) return false;
    for (size_t i = 0; i < from->leaves.size(); ++i) {
        const Attribute* a = from->leaves[i].attribute;
        const Attribute* b = to->leaves[i].attribute;
        const unsigned char* s = src + from->leaves[i].offset;
        unsigned char* d = dst + to->leaves[i].offset;
        if (numberLike(a)) {
            const ZFnNumericData::Type ta = storageType(a), tb = storageType(b);
            // Equal types are copied as bytes, which keeps the value exact; different types go
            // through a double and may saturate or lose their fraction.
            if (ta == tb)
                std::memcpy(d, s, numericSize(ta));
            else
                writeNumber(d, tb, readNumber(s, ta));
        } else if (a->kind == AttrKind::Matrix) {
            if (a->matrixType == b->matrixType) {
                std::memcpy(d, s, a->size);
            } else if (a->matrixType == 0) {
                ZFloatMatrix fm;
                std::memcpy(fm.matrix, s, sizeof(fm.matrix));
                ZMatrix m(fm);
                std::memcpy(d, m.matrix, sizeof(m.matrix));
            } else {
                ZMatrix m;
                std::memcpy(m.matrix, s, sizeof(m.matrix));
                ZFloatMatrix fm(m);
                std::memcpy(d, fm.matrix, sizeof(fm.matrix));
            }
        } else if (a->kind == AttrKind::Typed) {
            ObjectImpl* ns;
            ObjectImpl* old;
            // The destination must already hold a valid pointer or null, because the old object is
            // released here. Uninitialised bytes would be taken for an object.
            std::memcpy(&ns, s, sizeof(void*));
            std::memcpy(&old, d, sizeof(void*));
            if (ns == old) continue;
            // The new object is retained before the old one is released, in case releasing the old
            // one drops the last other reference to the new one.
            if (ns) ns->ref();
            if (old) old->unref();
            std::memcpy(d, &ns, sizeof(void*));
        }
    }
    return true;
}

// Builds the runs in leaf order, so `first` rises from run to run; write() and read() rely on that
// to stop at the first run past their count.
FloatPlan::FloatPlan(const Attribute* a) : m_leaves(a->leaves.size()) {
    for (size_t i = 0; i < a->leaves.size(); ++i) {
        const Leaf& leaf = a->leaves[i];
        const Attribute* l = leaf.attribute;
        ZFnNumericData::Type t = ZFnNumericData::kInvalid;
        if (l->kind == AttrKind::Numeric) t = l->numericType;
        if (l->kind == AttrKind::Unit) t = ZFnNumericData::kDouble;
        if (t == ZFnNumericData::kFloat && !m_runs.empty()) {
            Run& last = m_runs.back();
            // A float joins the last run only if it starts where that run ends. Leaves at 0, 4 and
            // 8 become one run of 3, whereas a float at 16 after a double at 8 starts a new run.
            if (last.type == ZFnNumericData::kFloat &&
                last.offset + last.count * sizeof(float) == leaf.offset) {
                ++last.count;
                continue;
            }
        }
        m_runs.push_back({leaf.offset, static_cast<uint32_t>(i), 1, t});
    }
    // Each leaf either opens a run or extends the last, so a single float run must cover the whole
    // leaf list and can be copied in one block.
    m_floats = m_runs.size() == 1 && m_runs.front().type == ZFnNumericData::kFloat;
}

// m_general starts true and is cleared only at the end, so each early return leaves the plan on
// copyByPosition(). The plan keeps bare pointers and fixed offsets: both attributes must outlive
// it, and it must be rebuilt after a new layout.
CopyPlan::CopyPlan(const Attribute* from, const Attribute* to) : m_from(from), m_to(to) {
    if (from->leaves.size() != to->leaves.size()) return;
    for (size_t i = 0; i < from->leaves.size(); ++i) {
        const Attribute* a = from->leaves[i].attribute;
        const Attribute* b = to->leaves[i].attribute;
        uint32_t size = 0;
        if (numberLike(a) && numberLike(b) && storageType(a) == storageType(b))
            size = numericSize(storageType(a));
        else if (a->kind == AttrKind::Matrix && b->kind == AttrKind::Matrix &&
                 a->matrixType == b->matrixType)
            size = a->size;
        else if (a->kind == AttrKind::Message && b->kind == AttrKind::Message)
            continue;
        else
            return;  // converts, or shares typed data
        const uint32_t s = from->leaves[i].offset, d = to->leaves[i].offset;
        if (!m_blocks.empty()) {
            Block& last = m_blocks.back();
            // Blocks merge only when they touch on both sides. Two float3 values give 4 bytes at
            // 0, then 8, then 12, ending as one 12-byte block; a gap on either side starts a new
            // block.
            if (last.from + last.size == s && last.to + last.size == d) {
                last.size += size;
                continue;
            }
        }
        if (size) m_blocks.push_back({s, d, size});
    }
    // Reached only when no leaf needs converting or reference counting, so plain block copies are
    // enough.
    m_general = false;
}

// Drops the one reference each typed slot holds and sets the slot to null, so a second call on the
// same block releases nothing more. `root` must be a storage root, as dataOffsets is filled only
// there, and `block` must be the start of one of its values.
void releaseData(const Attribute* root, unsigned char* block) {
    for (uint32_t off : root->dataOffsets) {
        ObjectImpl* d;
        std::memcpy(&d, block + off, sizeof(void*));
        if (d) d->unref();
        d = nullptr;
        std::memcpy(block + off, &d, sizeof(void*));
    }
}

// For a block whose bytes were copied from elsewhere, such as the defaults: the pointers are there
// but not yet counted. Call it once per copy, to be balanced by one releaseData().
void retainData(const Attribute* root, unsigned char* block) {
    for (uint32_t off : root->dataOffsets) {
        ObjectImpl* d;
        std::memcpy(&d, block + off, sizeof(void*));
        if (d) d->ref();
    }
}

}  // namespace zinnor
