// Attribute records: names, kind, flags, defaults, and where the value lives in
// a node's storage.
#pragma once

#include "base/Object.h"

#include <Foundation/ZMatrix.h>
#include <OpenZinnor/ZFnNumericData.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zinnor {

class NodeType;
class NodeImpl;
class DataObject;

enum class AttrKind { Numeric, Compound, Matrix, Typed, Enum, Unit, Message };

/// Host data kinds a typed attribute can hold; plug-in data types use their type id.
enum class DataKind : unsigned {
    None = 0,
    String = 1,
    Matrix = 2,
    Mesh = 3,
    NurbsCurve = 4,
    NurbsSurface = 5,
    Lattice = 6,
    PointArray = 7,
    DoubleArray = 8,
    IntArray = 9,
    StringArray = 10,
    VectorArray = 11,
    Plugin = 100  ///< plug-in data: `dataTypeId` names the type
};

/// The word attribute queries and scene files use for a host data kind ("string",
/// "mesh", "Int32Array"...): "generic" for None, "data" for plug-in data.
const char* dataKindWord(DataKind kind);
/// The host data kind a word names (None for "generic"); false for any other word,
/// "data" included.
bool dataKindOfWord(const std::string& word, DataKind& kind);

enum AttrFlag : uint32_t {
    kReadable = 1u << 0,
    kWritable = 1u << 1,
    kStorable = 1u << 2,
    kKeyable = 1u << 3,
    kHidden = 1u << 4,
    kArray = 1u << 5,
    kCached = 1u << 6,
    kConnectable = 1u << 7,
    kUsedAsColor = 1u << 8,
    kUsesArrayDataBuilder = 1u << 9,  ///< an array output set whole from a ZArrayDataBuilder
};

constexpr uint32_t kDefaultFlags = kReadable | kWritable | kStorable | kCached | kConnectable;

/// A leaf of an attribute tree, as laid out in storage: what a by-position copy walks.
struct Leaf {
    class Attribute* attribute;
    uint32_t offset;  ///< from the start of the storage root (or array element)
};

class Attribute : public ObjectImpl, public AttributeHead {
  public:
    static constexpr Category kCategory = Category::Attribute;
    Attribute(AttrKind kind, std::string longName, std::string shortName);
    ~Attribute() override;

    ZFn::Type apiType() const override;
    bool hasFn(ZFn::Type type) const override;

    // --- description -------------------------------------------------------
    AttrKind kind;
    std::string longName;
    std::string shortName;
    ZFnNumericData::Type numericType =
        ZFnNumericData::kInvalid;  ///< leaf type, or k2/k3 for numeric compounds
    bool lightData = false;
    int matrixType = 1;  ///< 0 float, 1 double
    DataKind dataKind = DataKind::None;
    unsigned dataTypeId = 0;  ///< plug-in data type id
    int unitKind = 0;         ///< unit attributes: 1 distance, 2 angle, 3 time
    uint32_t flags = kDefaultFlags;

    Attribute* parent = nullptr;
    std::vector<Ref<Attribute>> children;

    double defaultValue = 0.0;  ///< numeric, enum and unit leaves
    ZMatrix matrixDefault;      ///< matrices
    std::vector<std::pair<short, std::string>> enumFields;
    Ref<ObjectImpl>
        defaultData;  ///< typed attributes: the value new nodes start with (may be null)
    bool hasMin = false, hasMax = false;
    double minValue[3] = {0, 0, 0}, maxValue[3] = {0, 0, 0};

    bool flag(AttrFlag f) const { return (flags & f) != 0; }
    void setFlag(AttrFlag f, bool on) { flags = on ? (flags | f) : (flags & ~f); }
    bool isArray() const { return flag(kArray); }
    bool isCompound() const { return !children.empty(); }
    bool isDescendantOf(const Attribute* other) const;
    /// "lightDataArray.lightDirection" style path from the top attribute, long names.
    std::string path() const;
    /// The attribute's type as the language names it ("float", "float3", "bool", "matrix", ...).
    std::string typeName() const;

    // --- ownership ---------------------------------------------------------
    NodeType* ownerType = nullptr;    ///< set when added to a node type
    NodeImpl* dynamicNode = nullptr;  ///< the one node a dynamic attribute is on
    bool dynamic = false;             ///< on a single node (dynamicNode)
    // `index` (in the head): position in the owning type's attribute list; for
    // a dynamic attribute, the type's attribute count plus its position among
    // the node's dynamic ones.
    /// Copies the owner into the head after ownerType or dynamicNode changed.
    void syncOwner() {
        owner =
            ownerType ? static_cast<const void*>(ownerType) : static_cast<const void*>(dynamicNode);
    }

    // --- layout (fixed when the attribute's tree is laid out) ----------------
    // In the head: `offset` from the start of its storage root or array
    // element, `subIndex` (pre-order position under the storage root),
    // `subtreeSize` (attributes under and including this one in its storage
    // root), `root` (the storage root) and `reader`.
    uint32_t size = 0;
    uint32_t align = 1;
    uint32_t localOffset = 0;  ///< from the start of its parent
    Attribute* storageRoot =
        nullptr;               ///< top attribute, or the nearest array attribute at or above
    int slot = -1;             ///< storage roots of a type: position in the type's slots
    std::vector<Leaf> leaves;  ///< leaves of this attribute, offsets from its own start
    std::vector<unsigned char> defaults;  ///< storage roots: the default bytes of one value/element
    std::vector<uint32_t> dataOffsets;    ///< storage roots: offsets of typed-data pointers
    bool laidOut = false;
    bool arrayBelow = false;  ///< an array attribute lies below this one (stored on its own)

    /// Whether `other` lies strictly below this attribute in the same storage
    /// root (pre-order positions make it a range test).
    bool containsInRoot(const Attribute* other) const {
        return other->storageRoot == storageRoot && other->subIndex > subIndex &&
               other->subIndex < subIndex + subtreeSize;
    }

    // --- evaluation ----------------------------------------------------------
    bool computed = false;            ///< an affects target, or above or below one
    std::vector<Attribute*> affects;  ///< declared: what a change of this one dirties

    /// Lays out the tree under this storage root: offsets, sizes, sub-indices,
    /// leaves and default bytes.
    void layoutAsRoot();
    /// Rebuilds the default bytes of a laid-out storage root (after a setDefault).
    void rebuildDefaults();
    /// The storage root's attribute that is the top of this attribute's tree.
    Attribute* top();

  private:
    void measure();
    void place(Attribute* root, uint32_t base, int& counter);
    void collectLeaves(std::vector<Leaf>& out, uint32_t base);
};

/// The attribute whose head this is.
inline Attribute* attributeFrom(const AttributeHead* head) {
    return const_cast<Attribute*>(static_cast<const Attribute*>(head));
}

/// Size in bytes of a numeric leaf type (0 for compound codes).
uint32_t numericSize(ZFnNumericData::Type type);
/// Reads a numeric leaf's value as a double; writes a double into a numeric leaf.
double readNumber(const unsigned char* p, ZFnNumericData::Type type);
void writeNumber(unsigned char* p, ZFnNumericData::Type type, double value);

/// Copies one value into another of the same shape, leaf by leaf in order,
/// converting numbers; typed data is shared. Returns false when the shapes differ.
bool copyByPosition(const Attribute* from, const unsigned char* src, const Attribute* to,
                    unsigned char* dst);
/// Whether values of `from` can be copied into `to` by position.
bool sameShape(const Attribute* from, const Attribute* to);

/// A precomputed way to move floats in and out of an attribute's leaves, as the
/// renderer does per sample: float leaves that lie one after another are one
/// block copy; any other number is converted on its own.
class FloatPlan {
  public:
    FloatPlan() = default;
    /// The plan of `a`'s leaves, in order.
    explicit FloatPlan(const Attribute* a);
    /// Number of leaves the plan covers.
    size_t leaves() const { return m_leaves; }
    /// Writes the first min(count, leaves) values; leaves that hold no number
    /// (typed data, matrices) are skipped.
    void write(unsigned char* base, const float* values, size_t count) const {
        if (m_floats) {
            copyFloats(base + m_runs.front().offset, values, count < m_leaves ? count : m_leaves);
            return;
        }
        for (const Run& r : m_runs) {
            if (r.first >= count) break;
            if (r.type == ZFnNumericData::kFloat) {
                const size_t n = r.first + r.count <= count ? r.count : count - r.first;
                copyFloats(base + r.offset, values + r.first, n);
            } else if (r.type == ZFnNumericData::kBoolean) {
                const float v = values[r.first];
                base[r.offset] = (v != 0.0f && v == v) ? 1 : 0;
            } else {
                writeNumber(base + r.offset, r.type, values[r.first]);
            }
        }
    }
    /// Reads up to `count` leaves as floats; a leaf that holds no number reads 0.
    /// Returns how many were read.
    size_t read(const unsigned char* base, float* out, size_t count) const {
        const size_t k = count < m_leaves ? count : m_leaves;
        if (m_floats) {
            copyFloats(out, base + m_runs.front().offset, k);
            return k;
        }
        for (const Run& r : m_runs) {
            if (r.first >= k) break;
            if (r.type == ZFnNumericData::kFloat) {
                const size_t n = r.first + r.count <= k ? r.count : k - r.first;
                copyFloats(out + r.first, base + r.offset, n);
            } else if (r.type == ZFnNumericData::kBoolean) {
                out[r.first] = base[r.offset] ? 1.0f : 0.0f;
            } else {
                out[r.first] = static_cast<float>(readNumber(base + r.offset, r.type));
            }
        }
        return k;
    }

  private:
    /// A short block of floats; the usual three without a library call.
    static void copyFloats(void* to, const void* from, size_t n) {
        if (n == 3) {
            std::memcpy(to, from, 3 * sizeof(float));
        } else if (n == 2) {
            std::memcpy(to, from, 2 * sizeof(float));
        } else {
            std::memcpy(to, from, n * sizeof(float));
        }
    }

    struct Run {
        uint32_t offset;            ///< of the first leaf
        uint32_t first;             ///< index of the first leaf
        uint32_t count;             ///< leaves in the run (1 unless floats)
        ZFnNumericData::Type type;  ///< kInvalid for a leaf that holds no number
    };
    std::vector<Run> m_runs;
    size_t m_leaves = 0;
    bool m_floats = false;  ///< one run of floats holds every leaf
};

/// A precomputed by-position copy between two attributes of the same shape
/// (what a connection does each time its destination is pulled): numbers of
/// the same type and matrices of the same precision are block copies; other
/// leaves convert or share typed data as copyByPosition does.
class CopyPlan {
  public:
    CopyPlan() = default;
    CopyPlan(const Attribute* from, const Attribute* to);
    void copy(const unsigned char* src, unsigned char* dst) const {
        if (m_general) {
            copyByPosition(m_from, src, m_to, dst);
            return;
        }
        for (const Block& b : m_blocks) {
            // The usual sizes (a number, a float triple) without a library call.
            switch (b.size) {
                case 4:
                    std::memcpy(dst + b.to, src + b.from, 4);
                    break;
                case 8:
                    std::memcpy(dst + b.to, src + b.from, 8);
                    break;
                case 12:
                    std::memcpy(dst + b.to, src + b.from, 12);
                    break;
                default:
                    std::memcpy(dst + b.to, src + b.from, b.size);
                    break;
            }
        }
    }

  private:
    struct Block {
        uint32_t from, to, size;
    };
    const Attribute* m_from = nullptr;
    const Attribute* m_to = nullptr;
    bool m_general = true;  ///< some leaf converts or shares data: copy leaf by leaf
    std::vector<Block> m_blocks;
};

/// Reference bookkeeping for typed-data pointers held in storage.
void releaseData(const Attribute* root, unsigned char* block);
void retainData(const Attribute* root, unsigned char* block);

}  // namespace zinnor
