/*
 * Turns numbers, strings, bytes, host data and attribute declarations into words of text, and such
 * words back into values. Data values carry no field labels: the order of the words and the counts
 * before the lists are the whole format, so the writing and reading halves must change together. A
 * declaration becomes one statement per attribute, parent before children. Reading those back
 * needs state between calls, because a compound waits in a map until the announced number of
 * children has arrived, and may then complete its own parent in turn.
 */
#include "io/Text.h"

#include "base/Number.h"
#include "geometry/GeometryData.h"
#include "geometry/Mesh.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace zinnor::io {

// A quoted word is never a flag, and neither is a negative number: "-ln" is a flag, while "-5" and
// "-inf" are values. A lone "-" is too short to be one.
bool TextWord::isFlag() const {
    if (quoted || text.size() < 2 || text[0] != '-') return false;
    double unused;
    return !readNumber(text, unused);
}

// Without a precision, std::to_chars gives the shortest text that reads back to the same value,
// whatever the locale. Integer kind falls through to the double form when the value has a fraction
// or is too large, so 1.5 is still written as "1.5".
std::string formatNumber(double value, NumberKind kind) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // A negative zero must not read back as the integer 0.
    if (value == 0 && std::signbit(value) && kind != NumberKind::Integer) return "-0.0";
    char buffer[64];
    std::to_chars_result r;
    // The limit lies just under the int64_t maximum of about 9.22e18, which keeps the cast below
    // defined.
    if (kind == NumberKind::Integer && std::fabs(value) < 9.2e18 && value == std::trunc(value)) {
        r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value));
    } else if (kind == NumberKind::Float) {
        // Narrowing first gives the short spelling of the float: 0.1f is written "0.1", where the
        // same value as a double would need "0.10000000149011612".
        r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    } else {
        r = std::to_chars(buffer, buffer + sizeof buffer, value);
    }
    return std::string(buffer, r.ptr);
}

// Ordinary numbers go to parseNumber; the rest covers the words formatNumber writes for infinities
// and NaN. "+inf" is accepted too, though it is never written.
bool readNumber(const std::string& text, double& out) {
    if (parseNumber(text, out)) return true;
    if (text == "inf" || text == "+inf") {
        out = std::numeric_limits<double>::infinity();
        return true;
    }
    if (text == "-inf") {
        out = -std::numeric_limits<double>::infinity();
        return true;
    }
    if (text == "nan") {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    return false;
}

// Returns the text bare when it can stand as one word with its meaning intact, otherwise in double
// quotes with escapes. Empty text must be quoted, or the word would vanish from the line.
std::string quoteWord(const std::string& text) {
    bool safe = !text.empty();
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '.' || c == ':' || c == '+' ||
                        c == '-' || c == '|';
        // One character outside this set, such as a space, a semicolon or a byte of a non-ASCII
        // letter, is enough to require quotes.
        if (!ok) {
            safe = false;
            break;
        }
    }
    if (safe) {
        // A number word must read back as the same text, and a word starting
        // with '-' that is not a number would be taken for a flag.
        TextNumber n;
        if (parseNumber(text, n)) {
            // Formatting the parsed number again shows whether the spelling would survive: "12"
            // comes back as "12" and stays bare, but "1.50" would come back as "1.5" and is
            // quoted.
            safe =
                formatNumber(n.real, n.integral ? NumberKind::Integer : NumberKind::Double) == text;
        } else if (text[0] == '-' || (text[0] >= '0' && text[0] <= '9') || text[0] == '+' ||
                   text[0] == '.') {
            safe = false;
        }
    }
    if (safe) return text;
    std::string out = "\"";
    for (char c : text) {
        // These five characters are escaped; other bytes, including UTF-8 sequences, pass through
        // unchanged.
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    out += '"';
    return out;
}

// Writes two lowercase digits per byte, high half first: byte 31 has halves 1 and 15 and becomes
// "1f".
std::string encodeHex(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Accepts digits of either case, so "1F" gives 1 * 16 + 15 = 31. An odd length or a foreign
// character fails. Empty text succeeds with no bytes.
bool decodeHex(const std::string& text, std::vector<unsigned char>& out) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (text.size() % 2) return false;
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    // Assigned only once the whole text has been decoded, so a failure leaves the caller's bytes
    // as they were.
    out = std::move(bytes);
    return true;
}

// --- host data as words -------------------------------------------------------

namespace {

void put(std::vector<std::string>& w, double v, NumberKind k = NumberKind::Double) {
    w.push_back(formatNumber(v, k));
}
void putCount(std::vector<std::string>& w, size_t n) {
    w.push_back(std::to_string(n));
}
void putPoint(std::vector<std::string>& w, const ZPoint& p) {
    put(w, p.x), put(w, p.y), put(w, p.z), put(w, p.w);
}
// Sixteen words, row by row; WordReader::matrix reads them in the same order.
void putMatrix(std::vector<std::string>& w, const ZMatrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) put(w, m.matrix[r][c]);
}
// The leading "1" or "0" tells the reader whether sixteen matrix words follow.
void putOptionalMatrix(std::vector<std::string>& w, const std::optional<ZMatrix>& m) {
    w.push_back(m ? "1" : "0");
    if (m) putMatrix(w, *m);
}

/// Reads words in order, each count checked against the words that remain.
class WordReader {
  public:
    WordReader(const std::vector<TextWord>& words, size_t from, std::string& error)
        : m_words(words), m_pos(from), m_error(error) {}

    // The position moves on only after a successful read, so the words before m_pos are exactly
    // those consumed.
    bool number(double& out) {
        if (m_pos >= m_words.size()) return fail("the value ends too early");
        if (!readNumber(m_words[m_pos].text, out))
            return fail("'" + m_words[m_pos].text + "' is not a number");
        ++m_pos;
        return true;
    }
    bool integer(long long lo, long long hi, long long& out) {
        double d;
        if (!number(d)) return false;
        // The range test is written as a negated "inside" test so that NaN, which fails both
        // comparisons, is refused as well. The message uses m_pos - 1 because number() has already
        // stepped past the word.
        if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || d != std::trunc(d))
            return fail("'" + m_words[m_pos - 1].text + "' is not a whole number from " +
                        std::to_string(lo) + " to " + std::to_string(hi));
        out = static_cast<long long>(d);
        return true;
    }
    /// A count of items of `each` words that must all follow.
    bool count(size_t each, size_t& out) {
        long long n;
        if (!integer(0, std::numeric_limits<int>::max(), n)) return false;
        // Dividing the remaining words avoids the overflow a product could have, and bounds the
        // memory a caller then allocates. With 10 words left and 4 words per point, 10 / 4 allows
        // 2 points, and a count of 3 fails.
        if (static_cast<size_t>(n) > (m_words.size() - m_pos) / each)
            return fail("a count of " + std::to_string(n) + " runs past the end of the value");
        out = static_cast<size_t>(n);
        return true;
    }
    bool point(ZPoint& p) { return number(p.x) && number(p.y) && number(p.z) && number(p.w); }
    bool matrix(ZMatrix& m) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (!number(m.matrix[r][c])) return false;
        return true;
    }
    bool optionalMatrix(std::optional<ZMatrix>& m) {
        long long has;
        if (!integer(0, 1, has)) return false;
        // Absence is a valid result: `m` keeps the value it had, which is empty in a newly made
        // object.
        if (!has) return true;
        ZMatrix x;
        if (!matrix(x)) return false;
        // Set only when all sixteen numbers were read, so a cut-short matrix is not left half
        // filled in `m`.
        m = x;
        return true;
    }
    bool points(std::vector<ZPoint>& out) {
        size_t n;
        if (!count(4, n)) return false;
        out.resize(n);
        for (ZPoint& p : out)
            if (!point(p)) return false;
        return true;
    }
    bool doubles(std::vector<double>& out) {
        size_t n;
        if (!count(1, n)) return false;
        out.resize(n);
        for (double& d : out)
            if (!number(d)) return false;
        return true;
    }
    bool ints(std::vector<int>& out) {
        size_t n;
        if (!count(1, n)) return false;
        out.resize(n);
        for (int& i : out) {
            long long v;
            // Both int limits are exact as doubles, so going through integer() loses nothing at
            // the ends of the range.
            if (!integer(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
                return false;
            i = static_cast<int>(v);
        }
        return true;
    }
    bool form(NurbsForm& f) {
        long long v;
        // The file holds the enum's own number, written by dataWords with a cast. Renumbering
        // NurbsForm would change the meaning of saved curves and surfaces.
        if (!integer(1, 3, v)) return false;
        f = static_cast<NurbsForm>(v);
        return true;
    }
    // Called last for the counted and matrix types, so that leftover words are an error instead of
    // being silently dropped.
    bool done() {
        if (m_pos != m_words.size())
            return fail(std::to_string(m_words.size() - m_pos) + " words too many");
        return true;
    }
    // Returns false so that callers can record the reason and leave in one statement.
    bool fail(const std::string& why) {
        m_error = why;
        return false;
    }

  private:
    // The words and the error text belong to the caller and must outlive the reader.
    const std::vector<TextWord>& m_words;
    size_t m_pos;
    std::string& m_error;
};

}  // namespace

// These are the type names dataWords gives out and readData accepts; a new host type has to be
// added in all three places.
bool isHostDataName(const std::string& n) {
    return n == "string" || n == "matrix" || n == "mesh" || n == "nurbsCurve" ||
           n == "nurbsSurface" || n == "pointArray";
}

// Finds the concrete type by dynamic_cast and writes its fields in the order readData expects. For
// a type without a text form it returns false with `w` empty and `typeName` untouched.
bool dataWords(const DataObject& data, std::string& typeName, std::vector<std::string>& w,
               std::string& error) {
    w.clear();
    if (auto* s = dynamic_cast<const StringData*>(&data)) {
        typeName = "string";
        // The raw text goes in without quoteWord, unlike the words of addAttrStatements, which are
        // already quoted where needed.
        w.push_back(s->value);
        return true;
    }
    if (auto* m = dynamic_cast<const MatrixData*>(&data)) {
        typeName = "matrix";
        putMatrix(w, m->value);
        return true;
    }
    if (auto* mesh = dynamic_cast<const MeshData*>(&data)) {
        typeName = "mesh";
        const MeshGeometry& g = mesh->geometry;
        putCount(w, g.points.size());
        for (const ZPoint& p : g.points) putPoint(w, p);
        putCount(w, g.faceCounts.size());
        for (int c : g.faceCounts) put(w, c, NumberKind::Integer);
        putCount(w, g.faceConnects.size());
        for (int c : g.faceConnects) put(w, c, NumberKind::Integer);
        // One count serves both u and v, so the two lists must have equal length: the reader takes
        // this many u values and then as many v values.
        putCount(w, g.u.size());
        for (float u : g.u) put(w, u, NumberKind::Float);
        for (float v : g.v) put(w, v, NumberKind::Float);
        putCount(w, g.uvIds.size());
        for (int id : g.uvIds) put(w, id, NumberKind::Integer);
        putCount(w, g.normals.size());
        // The count before the normals is of vectors, and each vector takes three words.
        for (const ZVector& n : g.normals) put(w, n.x), put(w, n.y), put(w, n.z);
        return true;
    }
    if (auto* c = dynamic_cast<const NurbsCurveData*>(&data)) {
        typeName = "nurbsCurve";
        // A data object may hold no curve. Then "0" stands here and the optional world matrix
        // follows directly.
        w.push_back(c->curve ? "1" : "0");
        if (c->curve) {
            const NurbsCurve& k = *c->curve;
            put(w, k.degree(), NumberKind::Integer);
            put(w, static_cast<int>(k.form()), NumberKind::Integer);
            put(w, k.isRational() ? 1 : 0, NumberKind::Integer);
            putCount(w, k.cvs().size());
            for (const ZPoint& p : k.cvs()) putPoint(w, p);
            putCount(w, k.knots().size());
            for (double t : k.knots()) put(w, t);
        }
        putOptionalMatrix(w, c->worldMatrix);
        return true;
    }
    if (auto* s = dynamic_cast<const NurbsSurfaceData*>(&data)) {
        typeName = "nurbsSurface";
        w.push_back(s->surface ? "1" : "0");
        if (s->surface) {
            const NurbsSurface& k = *s->surface;
            put(w, k.degreeU(), NumberKind::Integer);
            put(w, k.degreeV(), NumberKind::Integer);
            put(w, static_cast<int>(k.formU()), NumberKind::Integer);
            put(w, static_cast<int>(k.formV()), NumberKind::Integer);
            put(w, k.isRational() ? 1 : 0, NumberKind::Integer);
            // Here the knots come before the control points, the reverse of the curve layout
            // above; readData follows the same order for each.
            putCount(w, k.knotsU().size());
            for (double t : k.knotsU()) put(w, t);
            putCount(w, k.knotsV().size());
            for (double t : k.knotsV()) put(w, t);
            putCount(w, k.cvs().size());
            for (const ZPoint& p : k.cvs()) putPoint(w, p);
        }
        putOptionalMatrix(w, s->worldMatrix);
        return true;
    }
    if (auto* p = dynamic_cast<const PointArrayData*>(&data)) {
        typeName = "pointArray";
        putCount(w, p->points.size());
        for (const ZPoint& q : p->points) putPoint(w, q);
        return true;
    }
    error =
        "data of kind " + std::to_string(static_cast<unsigned>(data.kind)) + " has no text form";
    return false;
}

// Builds a new object from the words starting at index `from`, the earlier ones being the caller's
// concern. `out` is assigned only after the value has passed all checks, so on failure it keeps
// what it held.
bool readData(const std::string& typeName, const std::vector<TextWord>& words, size_t from,
              Ref<DataObject>& out, std::string& error) {
    WordReader r(words, from, error);
    if (typeName == "string") {
        // Exactly one word must remain. Any text is accepted, including one that looks like a
        // number.
        if (words.size() != from + 1) return r.fail("a string value is one text");
        out = Ref<DataObject>(new StringData(words[from].text));
        return true;
    }
    if (typeName == "matrix") {
        auto* m = new MatrixData;
        // `keep` holds the new object from the start, so the early returns below do not leak it.
        Ref<DataObject> keep(m);
        if (!r.matrix(m->value) || !r.done()) return false;
        out = keep;
        return true;
    }
    if (typeName == "mesh") {
        auto* m = new MeshData;
        Ref<DataObject> keep(m);
        MeshGeometry& g = m->geometry;
        size_t nu = 0;
        if (!r.points(g.points) || !r.ints(g.faceCounts) || !r.ints(g.faceConnects) ||
            !r.count(2, nu))
            return false;
        g.u.resize(nu);
        g.v.resize(nu);
        double d;
        for (float& u : g.u) {
            if (!r.number(d)) return false;
            u = static_cast<float>(d);
        }
        for (float& v : g.v) {
            if (!r.number(d)) return false;
            v = static_cast<float>(d);
        }
        size_t nn = 0;
        if (!r.ints(g.uvIds) || !r.count(3, nn)) return false;
        g.normals.resize(nn);
        for (ZVector& n : g.normals)
            if (!r.number(n.x) || !r.number(n.y) || !r.number(n.z)) return false;
        if (!r.done()) return false;
        std::string why;
        // The counts only prove that the words were there. Whether the lists fit one another is
        // checked once the whole mesh is filled in.
        if (!g.validate(why)) return r.fail("bad mesh: " + why);
        out = keep;
        return true;
    }
    if (typeName == "nurbsCurve") {
        auto* c = new NurbsCurveData;
        Ref<DataObject> keep(c);
        long long has, degree, rational;
        if (!r.integer(0, 1, has)) return false;
        if (has) {
            NurbsForm form;
            std::vector<ZPoint> cvs;
            std::vector<double> knots;
            // The order matches dataWords: degree, form, rational flag, control points, knots. The
            // degree is held to 1 through 64 before it is narrowed to int.
            if (!r.integer(1, 64, degree) || !r.form(form) || !r.integer(0, 1, rational) ||
                !r.points(cvs) || !r.doubles(knots))
                return false;
            ZStatus s;
            c->curve =
                NurbsCurve::create(cvs, knots, static_cast<int>(degree), form, rational != 0, s);
            // create() makes the final decision on whether knots, points and degree agree; its
            // status text becomes part of the message.
            if (!c->curve) return r.fail("bad curve: " + s.errorString().str());
        }
        if (!r.optionalMatrix(c->worldMatrix) || !r.done()) return false;
        out = keep;
        return true;
    }
    if (typeName == "nurbsSurface") {
        auto* s = new NurbsSurfaceData;
        Ref<DataObject> keep(s);
        long long has, du, dv, rational;
        if (!r.integer(0, 1, has)) return false;
        if (has) {
            NurbsForm fu, fv;
            std::vector<double> ku, kv;
            std::vector<ZPoint> cvs;
            // The short-circuiting chain is also the reading order, so swapping two terms would
            // change the file format.
            if (!r.integer(1, 64, du) || !r.integer(1, 64, dv) || !r.form(fu) || !r.form(fv) ||
                !r.integer(0, 1, rational) || !r.doubles(ku) || !r.doubles(kv) || !r.points(cvs))
                return false;
            ZStatus st;
            s->surface = NurbsSurface::create(cvs, ku, kv, static_cast<int>(du),
                                              static_cast<int>(dv), fu, fv, rational != 0, st);
            if (!s->surface) return r.fail("bad surface: " + st.errorString().str());
        }
        if (!r.optionalMatrix(s->worldMatrix) || !r.done()) return false;
        out = keep;
        return true;
    }
    if (typeName == "pointArray") {
        auto* p = new PointArrayData;
        Ref<DataObject> keep(p);
        if (!r.points(p->points) || !r.done()) return false;
        out = keep;
        return true;
    }
    error = "'" + typeName + "' is not a data type the host knows";
    return false;
}

// --- addAttr ------------------------------------------------------------------

namespace {

struct TypeWord {
    const char* word;
    AttrKind kind;
    ZFnNumericData::Type numeric;
    int extra;  ///< matrix precision, unit kind
};

// Used in both directions: typeWord looks up a declaration's word, and AttributeAssembler::add
// looks up the word's kind. "float3" and its like are compounds with a numeric type, so they need
// children just as "compound" does.
const TypeWord kTypeWords[] = {
    {"bool", AttrKind::Numeric, ZFnNumericData::kBoolean, 0},
    {"byte", AttrKind::Numeric, ZFnNumericData::kByte, 0},
    {"char", AttrKind::Numeric, ZFnNumericData::kChar, 0},
    {"short", AttrKind::Numeric, ZFnNumericData::kShort, 0},
    {"long", AttrKind::Numeric, ZFnNumericData::kLong, 0},
    {"float", AttrKind::Numeric, ZFnNumericData::kFloat, 0},
    {"double", AttrKind::Numeric, ZFnNumericData::kDouble, 0},
    {"addr", AttrKind::Numeric, ZFnNumericData::kAddr, 0},
    {"compound", AttrKind::Compound, ZFnNumericData::kInvalid, 0},
    {"short2", AttrKind::Compound, ZFnNumericData::k2Short, 0},
    {"short3", AttrKind::Compound, ZFnNumericData::k3Short, 0},
    {"long2", AttrKind::Compound, ZFnNumericData::k2Long, 0},
    {"long3", AttrKind::Compound, ZFnNumericData::k3Long, 0},
    {"float2", AttrKind::Compound, ZFnNumericData::k2Float, 0},
    {"float3", AttrKind::Compound, ZFnNumericData::k3Float, 0},
    {"double2", AttrKind::Compound, ZFnNumericData::k2Double, 0},
    {"double3", AttrKind::Compound, ZFnNumericData::k3Double, 0},
    {"matrix", AttrKind::Matrix, ZFnNumericData::kInvalid, 1},
    {"fltMatrix", AttrKind::Matrix, ZFnNumericData::kInvalid, 0},
    {"enum", AttrKind::Enum, ZFnNumericData::kInvalid, 0},
    {"doubleLinear", AttrKind::Unit, ZFnNumericData::kInvalid, 1},
    {"doubleAngle", AttrKind::Unit, ZFnNumericData::kInvalid, 2},
    {"time", AttrKind::Unit, ZFnNumericData::kInvalid, 3},
    {"message", AttrKind::Message, ZFnNumericData::kInvalid, 0},
};

// What identifies a row depends on the kind: the numeric type for numbers and compounds, `extra`
// for matrices and units, and the kind alone for enums and messages. A compound with k3Double
// gives "double3"; one whose numeric type has no row is written as plain "compound".
const char* typeWord(const AttrDecl& d) {
    for (const TypeWord& t : kTypeWords) {
        if (t.kind != d.kind) continue;
        if (d.kind == AttrKind::Numeric || d.kind == AttrKind::Compound) {
            if (t.numeric == d.numericType) return t.word;
        } else if (d.kind == AttrKind::Matrix) {
            if (t.extra == d.matrixType) return t.word;
        } else if (d.kind == AttrKind::Unit) {
            if (t.extra == d.unitKind) return t.word;
        } else {
            return t.word;
        }
    }
    return "compound";
}

}  // namespace

// Only the yes or no matters here; the kind that was found is dropped.
bool isHostDataWord(const std::string& name) {
    DataKind kind;
    return dataKindOfWord(name, kind);
}

namespace {

struct FlagWord {
    const char* word;
    AttrFlag flag;
};

// On/off flags take "1" or "0" in a statement. Being an array is not among them: it is written as
// a bare "-m".
const FlagWord kFlagWords[] = {
    {"-readable", kReadable},       {"-writable", kWritable},       {"-storable", kStorable},
    {"-keyable", kKeyable},         {"-hidden", kHidden},           {"-cached", kCached},
    {"-connectable", kConnectable}, {"-usedAsColor", kUsedAsColor},
};

// Appends the statement for `d`, then recurses into its children. Parent before child is required,
// because AttributeAssembler refuses a finished child whose parent is not already waiting.
void statements(const AttrDecl& d, const std::string& parent, const std::string& node,
                std::vector<std::vector<std::string>>& out) {
    std::vector<std::string> w{"-ln", quoteWord(d.longName)};
    if (!d.shortName.empty()) w.insert(w.end(), {"-sn", quoteWord(d.shortName)});
    if (d.kind == AttrKind::Typed) {
        if (d.dataKind == DataKind::Plugin) {
            // A plug-in type is written with its id as well as its name, since add() rejects such
            // an attribute without an id. A missing name is replaced by "data" so that "-dt" still
            // has a value.
            w.insert(w.end(), {"-dt", quoteWord(d.dataTypeName.empty() ? "data" : d.dataTypeName),
                               "-dataTypeId", std::to_string(d.dataTypeId)});
        } else {
            w.insert(w.end(), {"-dt", dataKindWord(d.dataKind)});
        }
    } else {
        w.insert(w.end(), {"-at", typeWord(d)});
    }
    if (d.lightData) w.push_back("-lightData");
    if (d.flags & kArray) w.push_back("-m");
    // Tells the reader how many direct children to wait for; grandchildren are counted by their
    // own parent's statement.
    if (!d.children.empty()) w.insert(w.end(), {"-nc", std::to_string(d.children.size())});
    if (!parent.empty()) w.insert(w.end(), {"-p", quoteWord(parent)});
    const bool numberLike =
        d.kind == AttrKind::Numeric || d.kind == AttrKind::Enum || d.kind == AttrKind::Unit;
    // A zero default is left out, so a reader has to start from zero.
    if (numberLike && d.children.empty() && d.defaultValue != 0.0)
        w.insert(w.end(), {"-dv", formatNumber(d.defaultValue, NumberKind::Double)});
    if (d.kind == AttrKind::Matrix && !(d.matrixDefault == ZMatrix())) {
        w.push_back("-dv");
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                w.push_back(formatNumber(d.matrixDefault.matrix[r][c], NumberKind::Double));
    }
    // A leaf has one limit and a compound one for each child, up to three: two children give two
    // numbers after "-min", and five children give three. add() likewise takes at most three.
    const size_t limits = d.children.empty() ? 1 : std::min<size_t>(3, d.children.size());
    if (d.hasMin) {
        w.push_back("-min");
        for (size_t i = 0; i < limits; ++i)
            w.push_back(formatNumber(d.minValue[i], NumberKind::Double));
    }
    if (d.hasMax) {
        w.push_back("-max");
        for (size_t i = 0; i < limits; ++i)
            w.push_back(formatNumber(d.maxValue[i], NumberKind::Double));
    }
    for (const auto& f : d.enumFields)
        w.insert(w.end(), {"-field", quoteWord(f.second), std::to_string(f.first)});
    for (const FlagWord& f : kFlagWords) {
        const bool on = (d.flags & f.flag) != 0;
        // Only differences from kDefaultFlags are written. Changing that constant would therefore
        // change what existing statements mean.
        if (on != ((kDefaultFlags & f.flag) != 0)) w.insert(w.end(), {f.word, on ? "1" : "0"});
    }
    w.push_back(quoteWord(node));
    out.push_back(std::move(w));
    // Children name their parent by its long name, which is also the name the assembler files it
    // under.
    for (const AttrDecl& c : d.children) statements(c, d.longName, node, out);
}

}  // namespace

// The empty parent name marks the top attribute, whose statement comes first and has no "-p".
std::vector<std::vector<std::string>> addAttrStatements(const AttrDecl& decl,
                                                        const std::string& node) {
    std::vector<std::vector<std::string>> out;
    statements(decl, "", node, out);
    return out;
}

// Lists the compounds still short of children as "'node.attr', 'node.other'", or gives empty text
// when none is waiting.
std::string AttributeAssembler::pendingNames() const {
    std::string out;
    for (const auto& [key, p] : m_pending)
        out += (out.empty() ? "'" : ", '") + p.node + "." + p.decl.longName + "'";
    return out;
}

// Reads one statement in three stages: collect the flags in whatever order they come, check them
// against each other, then store a compound or attach a leaf. Success with `complete` false means
// the attribute was taken in but its top parent still lacks children; `decl` and `node` are set
// only when `complete` is true.
bool AttributeAssembler::add(const std::vector<TextWord>& words, bool& complete, AttrDecl& decl,
                             std::string& node, std::string& error) {
    complete = false;
    Pending p;
    bool haveType = false;
    size_t i = 0;
    auto value = [&](const char* flag, std::string& out) {
        // A flag in the value's place means the value was forgotten. Negative numbers pass,
        // because isFlag() does not count them as flags.
        if (i + 1 >= words.size() || words[i + 1].isFlag()) {
            error = std::string("flag '") + flag + "' needs a value";
            return false;
        }
        out = words[++i].text;
        return true;
    };
    auto numbers = [&](const char* flag, size_t most, std::vector<double>& out) {
        out.clear();
        // Takes numbers greedily up to `most` and leaves `i` on the last one used, so the main
        // loop's increment lands on the next word. In "-min 0 0 0 node" it takes three and leaves
        // the node name.
        while (i + 1 < words.size() && out.size() < most) {
            double d;
            // A quoted word ends the list even if it holds digits, so quotes can set a name apart
            // from the numbers before it.
            if (words[i + 1].quoted || !readNumber(words[i + 1].text, d)) break;
            out.push_back(d);
            ++i;
        }
        if (out.empty()) {
            error = std::string("flag '") + flag + "' needs a number";
            return false;
        }
        return true;
    };
    auto number = [&](const char* flag, double lo, double hi, double& out) {
        std::vector<double> v;
        if (!numbers(flag, 1, v)) return false;
        // NaN fails the negated range test, so it does not slip through as a whole number.
        if (!(v[0] >= lo && v[0] <= hi) || v[0] != std::trunc(v[0])) {
            error = std::string("flag '") + flag + "' needs a whole number from " +
                    formatNumber(lo, NumberKind::Integer) + " to " +
                    formatNumber(hi, NumberKind::Integer);
            return false;
        }
        out = v[0];
        return true;
    };
    std::vector<std::string> positional;
    std::vector<double> defaults, mins, maxs;
    for (i = 0; i < words.size(); ++i) {
        const TextWord& w = words[i];
        if (!w.isFlag()) {
            // The node name may stand anywhere among the flags; how many were given is checked
            // after the loop.
            positional.push_back(w.text);
            continue;
        }
        const std::string& f = w.text;
        std::string text;
        double d;
        if (f == "-ln" || f == "-longName") {
            if (!value("-ln", p.decl.longName)) return false;
        } else if (f == "-sn" || f == "-shortName") {
            if (!value("-sn", p.decl.shortName)) return false;
        } else if (f == "-at" || f == "-attributeType") {
            if (!value("-at", text)) return false;
            const TypeWord* found = nullptr;
            for (const TypeWord& t : kTypeWords)
                if (text == t.word) found = &t;
            if (!found) {
                error = "'" + text + "' is not an attribute type";
                return false;
            }
            // A later "-at" or "-dt" replaces the kind set by an earlier one.
            p.decl.kind = found->kind;
            p.decl.numericType = found->numeric;
            if (found->kind == AttrKind::Matrix) p.decl.matrixType = found->extra;
            if (found->kind == AttrKind::Unit) p.decl.unitKind = found->extra;
            haveType = true;
        } else if (f == "-dt" || f == "-dataType") {
            if (!value("-dt", text)) return false;
            p.decl.kind = AttrKind::Typed;
            p.decl.dataKind = DataKind::Plugin;
            p.decl.dataTypeName = text;
            // The type is taken as a plug-in's until the word proves to be a host one;
            // dataKindOfWord then supplies the kind, and the name is cleared because the kind says
            // it all.
            if (dataKindOfWord(text, p.decl.dataKind)) p.decl.dataTypeName.clear();
            haveType = true;
        } else if (f == "-dataTypeId") {
            // Zero is refused so that it can mean "no id given" in the check after the loop.
            if (!number("-dataTypeId", 1, 4294967295.0, d)) return false;
            p.decl.dataTypeId = static_cast<unsigned>(d);
        } else if (f == "-lightData") {
            p.decl.lightData = true;
        } else if (f == "-m" || f == "-multi") {
            p.decl.flags |= kArray;
        } else if (f == "-nc" || f == "-numberOfChildren") {
            // At least one child is required, which lets `wanted` at zero stand for "no -nc seen".
            if (!number("-nc", 1, 4096, d)) return false;
            p.wanted = static_cast<size_t>(d);
        } else if (f == "-p" || f == "-parent") {
            if (!value("-p", p.parent)) return false;
        } else if (f == "-dv" || f == "-defaultValue") {
            // Sixteen is the size of a matrix default. Whether the number of values suits the type
            // is settled later, as "-at" may come after "-dv".
            if (!numbers("-dv", 16, defaults)) return false;
        } else if (f == "-min" || f == "-minValue") {
            if (!numbers("-min", 3, mins)) return false;
        } else if (f == "-max" || f == "-maxValue") {
            if (!numbers("-max", 3, maxs)) return false;
        } else if (f == "-field") {
            std::string name;
            // The name comes first and the number second, as statements() writes them. The range
            // is that of the short it is stored in.
            if (!value("-field", name) || !number("-field", -32768, 32767, d)) return false;
            p.decl.enumFields.emplace_back(static_cast<short>(d), name);
        } else {
            const FlagWord* found = nullptr;
            for (const FlagWord& fw : kFlagWords)
                if (f == fw.word) found = &fw;
            if (!found) {
                error = "unknown flag '" + f + "'";
                return false;
            }
            if (!number(found->word, 0, 1, d)) return false;
            // Sets or clears just this one bit, leaving the other flags as they were.
            p.decl.flags = d != 0 ? (p.decl.flags | found->flag) : (p.decl.flags & ~found->flag);
        }
    }
    if (positional.size() != 1) {
        error = "addAttr names one node, not " + std::to_string(positional.size());
        return false;
    }
    p.node = positional[0];
    if (p.decl.longName.empty()) {
        error = "addAttr needs a long name (-ln)";
        return false;
    }
    if (!haveType) {
        error = "attribute '" + p.decl.longName + "' needs a type (-at or -dt)";
        return false;
    }
    if (p.decl.kind == AttrKind::Typed && p.decl.dataKind == DataKind::Plugin &&
        p.decl.dataTypeId == 0) {
        error = "attribute '" + p.decl.longName + "' of data type '" + p.decl.dataTypeName +
                "' needs its type id (-dataTypeId)";
        return false;
    }
    // Being a compound and having a child count must go together: "double3" without "-nc" fails,
    // and so does "double" with "-nc 2".
    if ((p.decl.kind == AttrKind::Compound) != (p.wanted > 0)) {
        error = "attribute '" + p.decl.longName +
                (p.wanted ? "' is not a compound; it cannot have children (-nc)"
                          : "' is a compound; say how many children it has (-nc)");
        return false;
    }
    if (!defaults.empty()) {
        if (p.decl.kind == AttrKind::Matrix && defaults.size() == 16) {
            // The values come row by row, so row 1, column 2 is taken from index 1 * 4 + 2 = 6.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) p.decl.matrixDefault.matrix[r][c] = defaults[r * 4 + c];
        } else if (defaults.size() == 1 && p.decl.kind != AttrKind::Matrix &&
                   p.decl.kind != AttrKind::Compound) {
            p.decl.defaultValue = defaults[0];
        } else {
            // Reached by a matrix without exactly sixteen values, by another type with more than
            // one, and by a compound with any default at all.
            error = "attribute '" + p.decl.longName + "' cannot take " +
                    std::to_string(defaults.size()) + " default values";
            return false;
        }
    }
    for (size_t k = 0; k < mins.size(); ++k) p.decl.minValue[k] = mins[k];
    for (size_t k = 0; k < maxs.size(); ++k) p.decl.maxValue[k] = maxs[k];
    p.decl.hasMin = !mins.empty();
    p.decl.hasMax = !maxs.empty();
    if (!p.parent.empty()) {
        // Nesting is bounded here, before a deep tree could be built at all.
        auto parent = m_pending.find({p.node, p.parent});
        // A parent that is not waiting is not reported at this point. attach() does that, at once
        // for a leaf and after the last child for a compound.
        if (parent != m_pending.end()) p.depth = parent->second.depth + 1;
        if (p.depth > 16) {
            error = "attribute '" + p.decl.longName + "': compounds nested too deeply";
            return false;
        }
    }
    if (p.wanted > 0) {
        // A compound waits for its children.
        std::pair<std::string, std::string> key{p.node, p.decl.longName};
        // The key joins node and long name, so compounds of the same name on different nodes can
        // wait side by side.
        if (m_pending.count(key)) {
            error =
                "attribute '" + p.decl.longName + "' of node '" + p.node + "' is declared twice";
            return false;
        }
        m_pending.emplace(std::move(key), std::move(p));
        return true;
    }
    return attach(std::move(p), complete, decl, node, error);
}

// Hands a finished attribute to its parent, and repeats one level up whenever that fills the
// parent. For a compound with three children, the first two calls return with `complete` false;
// the third fills it, and the loop runs again with the compound itself.
bool AttributeAssembler::attach(Pending done, bool& complete, AttrDecl& decl, std::string& node,
                                std::string& error) {
    for (;;) {
        // No parent means the top was reached, and the whole tree is moved out to the caller.
        if (done.parent.empty()) {
            complete = true;
            decl = std::move(done.decl);
            node = std::move(done.node);
            return true;
        }
        // The parent must have been declared earlier, on the same node, and still lack children.
        // Once full it is erased, so a surplus child ends here as an error too.
        auto it = m_pending.find({done.node, done.parent});
        if (it == m_pending.end()) {
            error = "attribute '" + done.decl.longName + "' names parent '" + done.parent +
                    "', which is not a compound waiting for children on node '" + done.node + "'";
            return false;
        }
        Pending& parent = it->second;
        // Children keep the order in which they were finished.
        parent.decl.children.push_back(std::move(done.decl));
        if (parent.decl.children.size() < parent.wanted) return true;
        // The move must come before the erase, since `parent` refers to the entry inside the map.
        done = std::move(parent);
        m_pending.erase(it);
    }
}

}  // namespace zinnor::io
