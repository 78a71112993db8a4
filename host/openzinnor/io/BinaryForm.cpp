// The binary form of scene files: a header and checksummed chunks.
#include "io/Forms.h"

#include "geometry/GeometryData.h"
#include "geometry/Mesh.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace zinnor::io {

// BinaryWriter puts these 8 bytes at the start of a file, and BinaryReader compares all of them
// before it looks at anything else.
const unsigned char kBinaryMagic[8] = {0x89, 'Z', 'N', 'R', 0x0D, 0x0A, 0x1A, 0x0A};

// Table-driven CRC that can be continued: passing the result for one block as `crc` for the next
// gives the same value as one call over both blocks joined. Chunks use this to cover the tag and
// then the payload.
uint32_t crc32(const unsigned char* data, size_t size, uint32_t crc) {
    // Built on the first call and then shared; entry i is the effect of one byte i on an otherwise
    // zero register.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Inverting here undoes the inversion made on return, which is what lets one call carry on
    // from another.
    crc = ~crc;
    // The low byte of the register, mixed with the next data byte, picks the table entry, and the
    // remaining bits move down by eight.
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

namespace {

// Value kinds of a VALU chunk.
enum ValueTag : unsigned char {
    // These numbers are stored in files, so changing one would make existing files read as another
    // kind. Plugin data has no number here because it goes into a CUST chunk instead.
    kNumbers = 1,
    kMatrixValue = 2,
    kStringData = 3,
    kMatrixData = 4,
    kMeshData = 5,
    kCurveData = 6,
    kSurfaceData = 7,
    kPointArrayData = 8,
};

// Bounds the recursion of readDecl, so a file cannot exhaust the stack with nested children. The
// outermost declaration has depth 0, so depth 16 is still read and depth 17 is refused.
constexpr int kMaxDeclDepth = 16;

// --- writing -------------------------------------------------------------------

class Bytes {
  public:
    // Appends to a buffer it does not own. The vector must outlive this object, and clearing it
    // from outside simply makes the next write start at its beginning.
    explicit Bytes(std::vector<unsigned char>& out) : m_out(out) {}
    // Keeps the low 8 bits only, so callers pass flags and small enum values.
    void u8(unsigned v) { m_out.push_back(static_cast<unsigned char>(v)); }
    void u32(uint32_t v) {
        // Low byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
        for (int i = 0; i < 4; ++i) m_out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void i16(int16_t v) {
        // Going through the unsigned type keeps the bit pattern of negative values; -2 becomes FE
        // FF.
        const auto u = static_cast<uint16_t>(v);
        m_out.push_back(static_cast<unsigned char>(u));
        m_out.push_back(static_cast<unsigned char>(u >> 8));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) m_out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void f64(double d) {
        uint64_t u;
        // Copies the bits unchanged, so infinities, NaNs and negative zero are kept exactly.
        std::memcpy(&u, &d, 8);
        u64(u);
    }
    void f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        u32(u);
    }
    // A 32-bit length and then the bytes, with no terminator, so a string may contain zero bytes.
    void str(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        m_out.insert(m_out.end(), s.begin(), s.end());
    }
    void raw(const std::vector<unsigned char>& b) { m_out.insert(m_out.end(), b.begin(), b.end()); }
    void point(const ZPoint& p) { f64(p.x), f64(p.y), f64(p.z), f64(p.w); }
    void matrix(const ZMatrix& m) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) f64(m.matrix[r][c]);
    }
    // The flag byte is always written; the 128 bytes of the matrix follow only when it is 1.
    void optionalMatrix(const std::optional<ZMatrix>& m) {
        u8(m ? 1 : 0);
        if (m) matrix(*m);
    }

  private:
    std::vector<unsigned char>& m_out;
};

// Fields carry no names or sizes, so their order alone identifies them. Any change here has to be
// matched in readDecl.
void writeDecl(Bytes& b, const AttrDecl& d) {
    b.u8(static_cast<unsigned>(d.kind));
    b.str(d.longName);
    b.str(d.shortName);
    b.u8(static_cast<unsigned>(d.numericType));
    b.u8(d.lightData ? 1 : 0);
    b.u8(static_cast<unsigned>(d.matrixType));
    b.u32(static_cast<uint32_t>(d.dataKind));
    b.u32(d.dataTypeId);
    b.str(d.dataTypeName);
    b.u8(static_cast<unsigned>(d.unitKind));
    b.u32(d.flags);
    b.f64(d.defaultValue);
    b.matrix(d.matrixDefault);
    b.u32(static_cast<uint32_t>(d.enumFields.size()));
    for (const auto& f : d.enumFields) {
        // Each entry takes at least 6 bytes, 2 for the value and 4 for the length of the name;
        // readDecl checks its count against that.
        b.i16(f.first);
        b.str(f.second);
    }
    b.u8(d.hasMin ? 1 : 0);
    b.u8(d.hasMax ? 1 : 0);
    // The limits are written even when hasMin and hasMax are false, so the layout does not depend
    // on the flags.
    for (double v : d.minValue) b.f64(v);
    for (double v : d.maxValue) b.f64(v);
    b.u32(static_cast<uint32_t>(d.children.size()));
    // Children follow inside the same chunk, each a complete declaration with its own children.
    for (const AttrDecl& c : d.children) writeDecl(b, c);
}

}  // namespace

// Writes the 16-byte header at once: the magic, the version and a zero field that the reader
// insists on. Chunks can follow directly.
BinaryWriter::BinaryWriter(Output& out) : m_out(out) {
    m_out.write(kBinaryMagic, sizeof kBinaryMagic);
    std::vector<unsigned char> h;
    Bytes b(h);
    b.u32(kBinaryVersion);
    b.u32(0);
    m_out.write(h.data(), h.size());
}

// Frames whatever the calling method gathered in m_payload: tag, payload length, payload,
// checksum. That is 12 bytes on top of the payload, so a payload of 20 bytes takes 32 in the file.
void BinaryWriter::chunk(const char tag[4]) {
    std::vector<unsigned char> head;
    head.insert(head.end(), tag, tag + 4);
    Bytes b(head);
    b.u32(static_cast<uint32_t>(m_payload.size()));
    // The checksum covers the tag and the payload, but not the length field.
    uint32_t crc = crc32(reinterpret_cast<const unsigned char*>(tag), 4);
    crc = crc32(m_payload.data(), m_payload.size(), crc);
    m_out.write(head.data(), head.size());
    m_out.write(m_payload.data(), m_payload.size());
    std::vector<unsigned char> tail;
    Bytes(tail).u32(crc);
    m_out.write(tail.data(), tail.size());
    // m_payload is shared by all the writing methods, and each of them counts on finding it empty.
    m_payload.clear();
}

// Turns a node name into the number given by node(). A node therefore has to be written before
// anything refers to it; an unknown name sets `error` and returns false.
bool BinaryWriter::index(const std::string& node, uint32_t& out) {
    auto it = m_nodes.find(node);
    if (it == m_nodes.end()) {
        error = "no node named '" + node + "' was written";
        return false;
    }
    out = it->second;
    return true;
}

bool BinaryWriter::require(const Requirement& r, const Location&) {
    Bytes b(m_payload);
    b.u8(r.dataOnly ? 1 : 0);
    b.str(r.plugin);
    b.str(r.version);
    b.str(r.dataType);
    b.u32(r.dataTypeId);
    chunk("REQU");
    return true;
}

bool BinaryWriter::node(const std::string& type, const std::string& name, const Location&) {
    // Nodes are numbered from 0 in the order written. The number itself is not stored, because the
    // reader counts NODE chunks in the same way.
    const auto index = static_cast<uint32_t>(m_nodes.size());
    // A repeated name is refused before anything is written, since later references by name could
    // not tell the two nodes apart.
    if (!m_nodes.emplace(name, index).second) {
        error = "node '" + name + "' is written twice";
        return false;
    }
    Bytes b(m_payload);
    b.str(type);
    b.str(name);
    chunk("NODE");
    return true;
}

bool BinaryWriter::parent(const std::string& child, const std::string& parent, bool instance,
                          const Location&) {
    uint32_t c, p;
    // Both names are resolved before the payload is touched, so a failure leaves it empty for the
    // next call.
    if (!index(child, c) || !index(parent, p)) return false;
    Bytes b(m_payload);
    b.u32(c);
    b.u32(p);
    b.u8(instance ? 1 : 0);
    chunk("PRNT");
    return true;
}

bool BinaryWriter::attribute(const std::string& node, const AttrDecl& decl, const Location&) {
    uint32_t n;
    if (!index(node, n)) return false;
    Bytes b(m_payload);
    b.u32(n);
    writeDecl(b, decl);
    chunk("ATTR");
    return true;
}

// Writes one plug's value as a VALU chunk, or as CUST for plugin data. The paths that give up
// after starting the payload clear it first, so half a value never ends up in the next chunk.
bool BinaryWriter::value(const std::string& node, const std::string& plug, const SceneValue& v,
                         const Location&) {
    uint32_t n;
    if (!index(node, n)) return false;
    Bytes b(m_payload);
    b.u32(n);
    b.str(plug);
    switch (v.kind) {
        case SceneValue::Kind::Numbers:
            b.u8(kNumbers);
            b.u32(static_cast<uint32_t>(v.numbers.size()));
            for (size_t i = 0; i < v.numbers.size(); ++i) {
                // Numbers without a recorded kind are written as doubles, so numberKinds may be
                // shorter than numbers.
                const NumberKind k =
                    i < v.numberKinds.size() ? v.numberKinds[i] : NumberKind::Double;
                b.u8(static_cast<unsigned>(k));
                // The kind byte decides the width: 8 bytes for an integer, 4 for a float, 8 for
                // the rest. A float and an integer thus take 1 + 4 + 1 + 8 = 14 bytes after the
                // count.
                if (k == NumberKind::Integer)
                    b.u64(static_cast<uint64_t>(static_cast<int64_t>(v.numbers[i])));
                else if (k == NumberKind::Float)
                    b.f32(static_cast<float>(v.numbers[i]));
                else
                    b.f64(v.numbers[i]);
            }
            break;
        case SceneValue::Kind::Matrix:
            b.u8(kMatrixValue);
            b.u8(v.floatMatrix ? 1 : 0);
            b.matrix(v.matrix);
            break;
        case SceneValue::Kind::Data: {
            const DataObject* d = v.data.get();
            // A plug with no data object is skipped without an error; the file then has no chunk
            // for it.
            if (!d) {
                m_payload.clear();
                return true;
            }
            if (d->kind == DataKind::Plugin) {
                const auto* p = static_cast<const PluginData*>(d);
                // Starts the payload again, because CUST has its own layout: after the plug come
                // the type id and name, with no value tag.
                m_payload.clear();
                b.u32(n);
                b.str(plug);
                b.u32(p->typeId);
                b.str(p->typeName);
                // Live plugin data is first turned into bytes by writeValueBytes, while raw data
                // is written back in the form it already holds, bytes or words.
                if (!p->isRaw()) {
                    std::vector<unsigned char> bytes;
                    if (!writeValueBytes(*p, bytes, error)) {
                        m_payload.clear();
                        // The text set by writeValueBytes is kept and prefixed with the plug it
                        // concerns.
                        error = "'" + node + "." + plug + "': " + error;
                        return false;
                    }
                    // Form 0 means that the bytes run to the end of the chunk, so no length is
                    // stored for them.
                    b.u8(0);
                    b.raw(bytes);
                } else if (p->hasBytes) {
                    b.u8(0);
                    b.raw(p->bytes);
                } else {
                    // Form 1 is a counted list of strings.
                    b.u8(1);
                    b.u32(static_cast<uint32_t>(p->words.size()));
                    for (const std::string& w : p->words) b.str(w);
                }
                chunk("CUST");
                return true;
            }
            if (auto* s = dynamic_cast<const StringData*>(d)) {
                b.u8(kStringData);
                b.str(s->value);
            } else if (auto* m = dynamic_cast<const MatrixData*>(d)) {
                b.u8(kMatrixData);
                b.matrix(m->value);
            } else if (auto* mesh = dynamic_cast<const MeshData*>(d)) {
                const MeshGeometry& g = mesh->geometry;
                b.u8(kMeshData);
                b.u32(static_cast<uint32_t>(g.points.size()));
                for (const ZPoint& p : g.points) b.point(p);
                b.u32(static_cast<uint32_t>(g.faceCounts.size()));
                for (int c : g.faceCounts) b.i32(c);
                b.u32(static_cast<uint32_t>(g.faceConnects.size()));
                for (int c : g.faceConnects) b.i32(c);
                // One count serves both coordinate lists, all of u and then all of v, so v has to
                // be as long as u.
                b.u32(static_cast<uint32_t>(g.u.size()));
                for (float u : g.u) b.f32(u);
                for (float vv : g.v) b.f32(vv);
                b.u32(static_cast<uint32_t>(g.uvIds.size()));
                for (int id : g.uvIds) b.i32(id);
                b.u32(static_cast<uint32_t>(g.normals.size()));
                for (const ZVector& nn : g.normals) b.f64(nn.x), b.f64(nn.y), b.f64(nn.z);
            } else if (auto* c = dynamic_cast<const NurbsCurveData*>(d)) {
                b.u8(kCurveData);
                // A curve object may hold no curve. The flag records that, and the optional world
                // matrix follows in either case.
                b.u8(c->curve ? 1 : 0);
                if (c->curve) {
                    const NurbsCurve& k = *c->curve;
                    b.i32(k.degree());
                    b.u8(static_cast<unsigned>(k.form()));
                    b.u8(k.isRational() ? 1 : 0);
                    b.u32(static_cast<uint32_t>(k.cvs().size()));
                    for (const ZPoint& p : k.cvs()) b.point(p);
                    b.u32(static_cast<uint32_t>(k.knots().size()));
                    for (double t : k.knots()) b.f64(t);
                }
                b.optionalMatrix(c->worldMatrix);
            } else if (auto* s2 = dynamic_cast<const NurbsSurfaceData*>(d)) {
                // The same scheme as a curve, except that both knot lists come before the control
                // points; readData depends on this order.
                b.u8(kSurfaceData);
                b.u8(s2->surface ? 1 : 0);
                if (s2->surface) {
                    const NurbsSurface& k = *s2->surface;
                    b.i32(k.degreeU());
                    b.i32(k.degreeV());
                    b.u8(static_cast<unsigned>(k.formU()));
                    b.u8(static_cast<unsigned>(k.formV()));
                    b.u8(k.isRational() ? 1 : 0);
                    b.u32(static_cast<uint32_t>(k.knotsU().size()));
                    for (double t : k.knotsU()) b.f64(t);
                    b.u32(static_cast<uint32_t>(k.knotsV().size()));
                    for (double t : k.knotsV()) b.f64(t);
                    b.u32(static_cast<uint32_t>(k.cvs().size()));
                    for (const ZPoint& p : k.cvs()) b.point(p);
                }
                b.optionalMatrix(s2->worldMatrix);
            } else if (auto* pa = dynamic_cast<const PointArrayData*>(d)) {
                b.u8(kPointArrayData);
                b.u32(static_cast<uint32_t>(pa->points.size()));
                for (const ZPoint& p : pa->points) b.point(p);
            } else {
                // Reached for a data type that none of the casts above recognised. The plug's
                // header is already in the payload and must be dropped.
                m_payload.clear();
                error = "'" + node + "." + plug + "': data of kind " +
                        std::to_string(static_cast<unsigned>(d->kind)) + " has no binary form";
                return false;
            }
            break;
        }
    }
    chunk("VALU");
    return true;
}

bool BinaryWriter::connection(const std::string& source, const std::string& destination,
                              const Location&) {
    // Splits at the first dot, so the rest of the path stays with the plug: "a.b.c" is plug "b.c"
    // on node "a".
    const size_t s = source.find('.'), d = destination.find('.');
    uint32_t sn, dn;
    if (s == std::string::npos || d == std::string::npos) {
        error = "a connection names two plugs";
        return false;
    }
    if (!index(source.substr(0, s), sn) || !index(destination.substr(0, d), dn)) return false;
    Bytes b(m_payload);
    b.u32(sn);
    // Plugs stay as text while nodes become numbers; the reader joins the two again with a dot.
    b.str(source.substr(s + 1));
    b.u32(dn);
    b.str(destination.substr(d + 1));
    chunk("CONN");
    return true;
}

bool BinaryWriter::shading(const std::string& shape, const std::string& group, const Location&) {
    uint32_t s, g;
    if (!index(shape, s) || !index(group, g)) return false;
    Bytes b(m_payload);
    b.u32(s);
    b.u32(g);
    chunk("SHAD");
    return true;
}

// Must come last: the reader treats a file without this chunk as cut short and refuses bytes after
// it. The payload is empty here, so the chunk is 12 bytes long.
void BinaryWriter::finish() {
    chunk("END ");
}

// --- reading -------------------------------------------------------------------

namespace {

/// Reads a chunk's payload; every read is checked against what remains.
class Reader {
  public:
    // Does not copy the bytes, so the buffer has to outlive the reader.
    Reader(const unsigned char* p, size_t size) : m_p(p), m_end(p + size) {}
    size_t left() const { return static_cast<size_t>(m_end - m_p); }
    bool failed() const { return m_failed; }
    const std::string& why() const { return m_why; }

    // Keeps the first reason only, since later failures tend to follow from it. It returns false
    // so that callers can return its result directly.
    bool fail(const std::string& why) {
        if (!m_failed) m_why = why;
        m_failed = true;
        return false;
    }
    // After a failure this always answers false, so reads return zeros or empty strings and the
    // position stays put. Callers can therefore read several fields in a row and test once.
    bool need(size_t n) {
        if (m_failed) return false;
        if (n > left()) return fail("the chunk ends too early");
        return true;
    }
    unsigned u8() {
        if (!need(1)) return 0;
        return *m_p++;
    }
    uint32_t u32() {
        if (!need(4)) return 0;
        uint32_t v = 0;
        // Builds the number from bytes, low byte first, so it depends neither on the machine's
        // byte order nor on alignment.
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(m_p[i]) << (8 * i);
        m_p += 4;
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    int16_t i16() {
        if (!need(2)) return 0;
        const auto v = static_cast<uint16_t>(m_p[0] | (m_p[1] << 8));
        m_p += 2;
        return static_cast<int16_t>(v);
    }
    uint64_t u64() {
        if (!need(8)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(m_p[i]) << (8 * i);
        m_p += 8;
        return v;
    }
    double f64() {
        const uint64_t u = u64();
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    float f32() {
        const uint32_t u = u32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    std::string str() {
        const uint32_t n = u32();
        // The length is checked before the string is allocated. If reading the length itself
        // failed, n is 0 and need still says no.
        if (!need(n)) return {};
        std::string s(reinterpret_cast<const char*>(m_p), n);
        m_p += n;
        return s;
    }
    /// A count of items of at least `each` bytes, checked against what remains.
    size_t count(size_t each) {
        const uint32_t n = u32();
        if (m_failed) return 0;
        // Divides instead of multiplying, so a huge count cannot overflow. With 40 bytes left and
        // 32 per item, 40 / 32 is 1 and a count of 2 is refused before the caller allocates
        // anything.
        if (n > left() / each) {
            fail("a count of " + std::to_string(n) + " runs past the end of its chunk");
            return 0;
        }
        return n;
    }
    ZPoint point() {
        ZPoint p;
        // Comma expressions run from left to right, so the coordinates are read in file order.
        p.x = f64(), p.y = f64(), p.z = f64(), p.w = f64();
        return p;
    }
    ZMatrix matrix() {
        ZMatrix m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m.matrix[r][c] = f64();
        return m;
    }
    bool optionalMatrix(std::optional<ZMatrix>& m) {
        const unsigned has = u8();
        // Only 0 and 1 are accepted; another value suggests that reader and data are out of step.
        if (has > 1) return fail("a flag byte of " + std::to_string(has));
        if (has) m = matrix();
        return !m_failed;
    }
    // Takes all remaining bytes and leaves the position at the end, so done() succeeds afterwards.
    std::vector<unsigned char> rest() {
        std::vector<unsigned char> out(m_p, m_end);
        m_p = m_end;
        return out;
    }
    // A chunk has to be used up exactly. Leftover bytes are an error too, which catches a layout
    // that is longer than expected.
    bool done() {
        if (m_failed) return false;
        if (m_p != m_end) return fail(std::to_string(left()) + " bytes too many in the chunk");
        return true;
    }

  private:
    const unsigned char* m_p;
    const unsigned char* m_end;
    bool m_failed = false;
    std::string m_why;
};

// Reads the fields in the order writeDecl writes them. `depth` is 0 for the declaration in the
// chunk and one more for each level of children.
bool readDecl(Reader& r, AttrDecl& d, int depth) {
    if (depth > kMaxDeclDepth) return r.fail("attribute declarations nested too deeply");
    const unsigned kind = r.u8();
    // The kind is compared with the last enumerator before the cast, so d.kind never gets a value
    // outside the list.
    if (kind > static_cast<unsigned>(AttrKind::Message))
        return r.fail("attribute kind " + std::to_string(kind));
    d.kind = static_cast<AttrKind>(kind);
    d.longName = r.str();
    d.shortName = r.str();
    d.numericType = static_cast<ZFnNumericData::Type>(r.u8());
    d.lightData = r.u8() != 0;
    d.matrixType = static_cast<int>(r.u8());
    d.dataKind = static_cast<DataKind>(r.u32());
    d.dataTypeId = r.u32();
    d.dataTypeName = r.str();
    d.unitKind = static_cast<int>(r.u8());
    d.flags = r.u32();
    d.defaultValue = r.f64();
    d.matrixDefault = r.matrix();
    const size_t fields = r.count(6);
    for (size_t i = 0; i < fields && !r.failed(); ++i) {
        // Read into a local first: as two arguments of one call, the value and the name could be
        // read in either order.
        const short value = r.i16();
        d.enumFields.emplace_back(value, r.str());
    }
    d.hasMin = r.u8() != 0;
    d.hasMax = r.u8() != 0;
    for (double& v : d.minValue) v = r.f64();
    for (double& v : d.maxValue) v = r.f64();
    // 64 is a loose lower bound, as the default matrix alone takes 128 bytes; it is enough to
    // refuse absurd counts before the loop.
    const size_t children = r.count(64);
    for (size_t i = 0; i < children && !r.failed(); ++i) {
        d.children.emplace_back();
        // The reference from back() stays valid during the call, because the deeper levels add to
        // the child's own list and not to this one.
        if (!readDecl(r, d.children.back(), depth + 1)) return false;
    }
    return !r.failed();
}

// Each object is handed to `out` as soon as it is made, so an early return does not leak it. On
// failure `out` may hold a partly filled object, which the caller must not use.
bool readData(Reader& r, unsigned tag, Ref<DataObject>& out) {
    switch (tag) {
        case kStringData:
            out = Ref<DataObject>(new StringData(r.str()));
            return !r.failed();
        case kMatrixData: {
            auto* m = new MatrixData;
            out = Ref<DataObject>(m);
            m->value = r.matrix();
            return !r.failed();
        }
        case kMeshData: {
            auto* m = new MeshData;
            out = Ref<DataObject>(m);
            MeshGeometry& g = m->geometry;
            // A point is four doubles, hence 32 bytes each. The count is checked first, so the
            // resize is limited by the size of the chunk.
            g.points.resize(r.count(32));
            for (ZPoint& p : g.points) p = r.point();
            g.faceCounts.resize(r.count(4));
            for (int& c : g.faceCounts) c = r.i32();
            g.faceConnects.resize(r.count(4));
            for (int& c : g.faceConnects) c = r.i32();
            // Eight bytes per entry, as each u has a matching v further on.
            const size_t nu = r.count(8);
            g.u.resize(nu);
            g.v.resize(nu);
            for (float& u : g.u) u = r.f32();
            for (float& v : g.v) v = r.f32();
            g.uvIds.resize(r.count(4));
            for (int& id : g.uvIds) id = r.i32();
            g.normals.resize(r.count(24));
            for (ZVector& n : g.normals) n.x = r.f64(), n.y = r.f64(), n.z = r.f64();
            // Tested before validation, because a short chunk leaves zeros behind and validate
            // would then report a misleading cause.
            if (r.failed()) return false;
            std::string why;
            // Sizes that fit the chunk can still describe an impossible mesh, so the geometry is
            // checked before it is passed on.
            if (!g.validate(why)) return r.fail("bad mesh: " + why);
            return true;
        }
        case kCurveData: {
            auto* c = new NurbsCurveData;
            out = Ref<DataObject>(c);
            const unsigned has = r.u8();
            if (has > 1) return r.fail("a flag byte of " + std::to_string(has));
            if (has) {
                const int degree = r.i32();
                const unsigned form = r.u8();
                const unsigned rational = r.u8();
                std::vector<ZPoint> cvs(r.count(32));
                for (ZPoint& p : cvs) p = r.point();
                std::vector<double> knots(r.count(8));
                for (double& t : knots) t = r.f64();
                if (r.failed()) return false;
                // The form is checked before it is cast to the enum, and the degree is limited to
                // 1 to 64 before the curve is built.
                if (form < 1 || form > 3 || rational > 1 || degree < 1 || degree > 64)
                    return r.fail("bad curve header");
                ZStatus s;
                c->curve = NurbsCurve::create(cvs, knots, degree, static_cast<NurbsForm>(form),
                                              rational != 0, s);
                // create can still refuse knots and control points that do not fit together, and
                // its reason goes into the message.
                if (!c->curve) return r.fail("bad curve: " + s.errorString().str());
            }
            return r.optionalMatrix(c->worldMatrix);
        }
        case kSurfaceData: {
            auto* s = new NurbsSurfaceData;
            out = Ref<DataObject>(s);
            const unsigned has = r.u8();
            if (has > 1) return r.fail("a flag byte of " + std::to_string(has));
            if (has) {
                const int du = r.i32(), dv = r.i32();
                const unsigned fu = r.u8(), fv = r.u8(), rational = r.u8();
                // Knots in U, knots in V and then control points, matching the writer; a curve has
                // its control points first.
                std::vector<double> ku(r.count(8));
                for (double& t : ku) t = r.f64();
                std::vector<double> kv(r.count(8));
                for (double& t : kv) t = r.f64();
                std::vector<ZPoint> cvs(r.count(32));
                for (ZPoint& p : cvs) p = r.point();
                if (r.failed()) return false;
                if (fu < 1 || fu > 3 || fv < 1 || fv > 3 || rational > 1 || du < 1 || du > 64 ||
                    dv < 1 || dv > 64)
                    return r.fail("bad surface header");
                ZStatus st;
                s->surface = NurbsSurface::create(cvs, ku, kv, du, dv, static_cast<NurbsForm>(fu),
                                                  static_cast<NurbsForm>(fv), rational != 0, st);
                if (!s->surface) return r.fail("bad surface: " + st.errorString().str());
            }
            return r.optionalMatrix(s->worldMatrix);
        }
        case kPointArrayData: {
            auto* p = new PointArrayData;
            out = Ref<DataObject>(p);
            p->points.resize(r.count(32));
            for (ZPoint& q : p->points) q = r.point();
            return !r.failed();
        }
        default:
            return r.fail("value kind " + std::to_string(tag));
    }
}

class BinaryReader {
  public:
    BinaryReader(const unsigned char* data, size_t size, SceneSink& sink, std::string& error)
        : m_data(data), m_size(size), m_sink(sink), m_error(error) {}

    bool run() {
        // The size is tested first, so memcmp never reads past a short buffer.
        if (m_size < 16 || std::memcmp(m_data, kBinaryMagic, 8) != 0) {
            // A text file that lost its first line, or anything else.
            m_at.offset = 0;
            // Fewer than 8 bytes or a wrong magic means another kind of file. With the right magic
            // and only 8 to 15 bytes, the file was cut off in its header.
            return fail(m_size < 8 || std::memcmp(m_data, kBinaryMagic, 8) != 0
                            ? "not a binary scene file (its first bytes are not the scene magic)"
                            : "the file ends inside its header");
        }
        Reader header(m_data + 8, 8);
        const uint32_t version = header.u32();
        const uint32_t reserved = header.u32();
        if (version != kBinaryVersion) {
            // Offsets in the messages point at the field at fault: the version is at byte 8 and
            // the reserved field at byte 12.
            m_at.offset = 8;
            return fail("binary form " + std::to_string(version) +
                        " is not one this host reads (it reads " + std::to_string(kBinaryVersion) +
                        ")");
        }
        if (reserved != 0) {
            m_at.offset = 12;
            return fail("the header's reserved field is not 0");
        }
        size_t at = 16;
        for (;;) {
            // Set once per chunk, so an error found anywhere inside it gives the offset where the
            // chunk begins.
            m_at.offset = at;
            // Ending exactly between two chunks is still an error; only an END chunk shows that
            // the file is complete.
            if (at == m_size) return fail("the file ends before its END chunk (is it cut short?)");
            if (m_size - at < 12)
                return fail("the file ends inside a chunk header (is it cut short?)");
            char tag[5] = {0};
            std::memcpy(tag, m_data + at, 4);
            Reader len(m_data + at + 4, 4);
            const uint32_t length = len.u32();
            // At least 12 bytes are left at this point, so the subtraction cannot wrap around.
            // With 50 left, a length of up to 38 is allowed.
            if (length > m_size - at - 12)
                return fail("chunk '" + printable(tag) + "' claims " + std::to_string(length) +
                            " bytes, more than the " + std::to_string(m_size - at - 12) +
                            " left in the file");
            const unsigned char* payload = m_data + at + 8;
            Reader crcReader(payload + length, 4);
            const uint32_t stored = crcReader.u32();
            // Recomputed in the writer's order, tag and then payload. It is compared before the
            // payload is interpreted, so a damaged chunk never reaches the sink.
            const uint32_t actual = crc32(payload, length, crc32(m_data + at, 4));
            if (stored != actual)
                return fail("chunk '" + printable(tag) +
                            "' is damaged (its checksum does not match)");
            const std::string t(tag, 4);
            if (t == "END ") {
                if (length != 0) return fail("the END chunk is not empty");
                if (at + 12 != m_size)
                    return fail(std::to_string(m_size - at - 12) + " bytes follow the END chunk");
                return true;
            }
            // The chunk's reader sees its own payload only, so a wrong count inside cannot run
            // into the next chunk.
            Reader r(payload, length);
            if (!chunk(t, r)) return false;
            at += 12 + static_cast<size_t>(length);
        }
    }

  private:
    // Shows bytes outside printable ASCII as hex, since the tag of a damaged file may hold
    // anything; a zero byte appears as \x00.
    static std::string printable(const char* tag) {
        std::string out;
        for (int i = 0; i < 4; ++i) {
            const auto c = static_cast<unsigned char>(tag[i]);
            if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            }
        }
        return out;
    }

    bool fail(const std::string& why) {
        m_error = m_at.describe() + ": " + why;
        return false;
    }
    bool bad(Reader& r, const std::string& tag) {
        // The reader has no reason of its own when the values were readable but a test in chunk()
        // refused them, hence "malformed".
        return fail("chunk '" + tag + "': " + (r.why().empty() ? "malformed" : r.why()));
    }
    // Always returns false, so "call || sinkFailed()" gives true on success and otherwise records
    // the sink's message with the position.
    bool sinkFailed() { return fail(m_sink.error); }

    bool nodeName(Reader& r, std::string& out) {
        const uint32_t i = r.u32();
        if (r.failed()) return false;
        // Only nodes already declared can be named: after three NODE chunks the numbers 0 to 2 are
        // valid and 3 is an error.
        if (i >= m_nodes.size()) return r.fail("node " + std::to_string(i) + " was not declared");
        out = m_nodes[i];
        return true;
    }

    // Decodes one chunk and passes it to the sink. Each branch checks that the payload was used up
    // before it calls the sink, so the sink never gets half a chunk; a false result stops the
    // whole read.
    bool chunk(const std::string& tag, Reader& r) {
        m_at.binary = true;
        if (tag == "REQU") {
            Requirement q;
            const unsigned dataOnly = r.u8();
            q.dataOnly = dataOnly != 0;
            q.plugin = r.str();
            q.version = r.str();
            q.dataType = r.str();
            q.dataTypeId = r.u32();
            if (!r.done() || dataOnly > 1) return bad(r, tag);
            return m_sink.require(q, m_at) || sinkFailed();
        }
        if (tag == "NODE") {
            const std::string type = r.str(), name = r.str();
            if (!r.done()) return bad(r, tag);
            // The position in this list is the number later chunks use, so every NODE chunk has to
            // add exactly one entry.
            m_nodes.push_back(name);
            return m_sink.node(type, name, m_at) || sinkFailed();
        }
        if (tag == "PRNT") {
            std::string child, parent;
            if (!nodeName(r, child) || !nodeName(r, parent)) return bad(r, tag);
            const unsigned instance = r.u8();
            if (!r.done() || instance > 1) return bad(r, tag);
            return m_sink.parent(child, parent, instance != 0, m_at) || sinkFailed();
        }
        if (tag == "ATTR") {
            std::string node;
            AttrDecl d;
            if (!nodeName(r, node) || !readDecl(r, d, 0) || !r.done()) return bad(r, tag);
            return m_sink.attribute(node, d, m_at) || sinkFailed();
        }
        if (tag == "VALU") {
            std::string node;
            if (!nodeName(r, node)) return bad(r, tag);
            const std::string plug = r.str();
            SceneValue v;
            const unsigned kind = r.u8();
            if (r.failed()) return bad(r, tag);
            if (kind == kNumbers) {
                // The smallest number takes 5 bytes, its kind and a 4-byte float.
                const size_t n = r.count(5);
                for (size_t i = 0; i < n && !r.failed(); ++i) {
                    const unsigned k = r.u8();
                    if (k > static_cast<unsigned>(NumberKind::Angle)) {
                        r.fail("number kind " + std::to_string(k));
                        break;
                    }
                    v.numberKinds.push_back(static_cast<NumberKind>(k));
                    // Kind 0 is a signed 64-bit integer, 1 a float and the others doubles, the
                    // same widths the writer uses.
                    if (k == 0)
                        v.numbers.push_back(static_cast<double>(static_cast<int64_t>(r.u64())));
                    else if (k == 1)
                        v.numbers.push_back(r.f32());
                    else
                        v.numbers.push_back(r.f64());
                }
            } else if (kind == kMatrixValue) {
                v.kind = SceneValue::Kind::Matrix;
                const unsigned single = r.u8();
                if (single > 1) r.fail("a flag byte of " + std::to_string(single));
                v.floatMatrix = single == 1;
                v.matrix = r.matrix();
            } else {
                v.kind = SceneValue::Kind::Data;
                // The result can be ignored, because a failure stays in the reader and done()
                // reports it below. An unknown value kind gets there the same way.
                readData(r, kind, v.data);
            }
            if (!r.done()) return bad(r, tag);
            return m_sink.value(node, plug, v, m_at) || sinkFailed();
        }
        if (tag == "CUST") {
            std::string node;
            if (!nodeName(r, node)) return bad(r, tag);
            const std::string plug = r.str();
            const uint32_t typeId = r.u32();
            const std::string typeName = r.str();
            const unsigned form = r.u8();
            if (r.failed() || form > 1 || typeId == 0) return bad(r, tag);
            // The plugin's own type is not needed here: the value stays as bytes or words,
            // labelled with its type id and name.
            Ref<PluginData> raw(new PluginData(typeId, typeName));
            if (form == 0) {
                raw->bytes = r.rest();
                raw->hasBytes = true;
            } else {
                const size_t n = r.count(4);
                for (size_t i = 0; i < n && !r.failed(); ++i) raw->words.push_back(r.str());
                raw->hasWords = true;
            }
            if (!r.done()) return bad(r, tag);
            SceneValue v;
            v.kind = SceneValue::Kind::Data;
            v.data = Ref<DataObject>(raw.get());
            return m_sink.value(node, plug, v, m_at) || sinkFailed();
        }
        if (tag == "CONN") {
            std::string src, dst;
            if (!nodeName(r, src)) return bad(r, tag);
            const std::string srcPlug = r.str();
            if (!nodeName(r, dst)) return bad(r, tag);
            const std::string dstPlug = r.str();
            if (!r.done()) return bad(r, tag);
            return m_sink.connection(src + "." + srcPlug, dst + "." + dstPlug, m_at) ||
                   sinkFailed();
        }
        if (tag == "SHAD") {
            std::string shape, group;
            if (!nodeName(r, shape) || !nodeName(r, group) || !r.done()) return bad(r, tag);
            return m_sink.shading(shape, group, m_at) || sinkFailed();
        }
        // A first letter in lower case marks a chunk that may be skipped, so "note" would be
        // passed over while an unknown "NOTE" is an error. The checksum was verified in both
        // cases.
        if (tag[0] >= 'a' && tag[0] <= 'z') return true;  // an addition this host does not know
        return fail("unknown chunk '" + printable(tag.c_str()) + "'");
    }

    const unsigned char* m_data;
    size_t m_size;
    SceneSink& m_sink;
    std::string& m_error;
    Location m_at{0, 0, true};
    std::vector<std::string> m_nodes;
};

}  // namespace

// Chunks go to the sink while the file is being read, so when this returns false the sink may
// already hold the earlier part of the scene. `error` is written only on failure.
bool readBinaryScene(const unsigned char* data, size_t size, SceneSink& sink, std::string& error) {
    return BinaryReader(data, size, sink, error).run();
}

}  // namespace zinnor::io
