/*
 * Moves plug-in data values between a live form, an object made by plug-in code, and raw words and
 * bytes that need no plug-in. retire goes one way through writeValueText and writeValueBytes, and
 * resolve comes back through readValueBytes or readValueWords. A shared set of PluginData
 * pointers, kept by the constructors and the destructor, lets a caller walk the values when a type
 * goes or comes back. Exceptions from creators, copies, reads, writes and deletes stop here and
 * become a false result, a null reference or nothing. At the end, storedData and storeData handle
 * the counted pointer kept in attribute storage.
 */
#include "dg/Data.h"

#include "base/MemoryStream.h"
#include "base/Number.h"

#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZPxData.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <unordered_set>

namespace zinnor {

ZFn::Type DataObject::apiType() const {
    switch (kind) {
        case DataKind::String:
            return ZFn::kStringData;
        case DataKind::Matrix:
            return ZFn::kMatrixData;
        case DataKind::Mesh:
            return ZFn::kMeshData;
        case DataKind::NurbsCurve:
            return ZFn::kNurbsCurveData;
        case DataKind::NurbsSurface:
            return ZFn::kNurbsSurfaceData;
        case DataKind::Lattice:
            return ZFn::kLatticeData;
        case DataKind::PointArray:
            return ZFn::kPointArrayData;
        case DataKind::Plugin:
            return ZFn::kPluginData;
        default:
            return ZFn::kData;
    }
}

// Besides its own type a value answers to the two general ones, so a mesh value accepts kMeshData,
// kData and kBase but not kMatrixData.
bool DataObject::hasFn(ZFn::Type type) const {
    return type == apiType() || type == ZFn::kData || type == ZFn::kBase;
}

namespace {

/// Every plug-in data value alive, so that the host can retire the values of
/// a type that goes and resolve those of a type that comes back.
std::unordered_set<PluginData*>& liveValues() {
    static auto* values = new std::unordered_set<PluginData*>;  // outlives every value
    return *values;
}

// Names the type for messages: quoted when the name is known, else by its id in hex, so id 255
// reads 0xFF.
std::string typeText(const PluginData& d) {
    if (!d.typeName.empty()) return "'" + d.typeName + "'";
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", d.typeId);
    return hex;
}

}  // namespace

PluginData::PluginData(ZPxData* v, unsigned id, PluginRecord* o, ZCreatorFunction c)
    : DataObject(DataKind::Plugin), value(v), typeId(id), owner(o), creator(c) {
    liveValues().insert(this);
}

PluginData::PluginData(unsigned id, std::string name)
    : DataObject(DataKind::Plugin),
      value(nullptr),
      typeId(id),
      owner(nullptr),
      creator(nullptr),
      typeName(std::move(name)) {
    liveValues().insert(this);
}

PluginData::~PluginData() {
    // Taken out before the plug-in's delete runs, so all() can no longer return a value that is
    // half destroyed.
    liveValues().erase(this);
    try {  // plug-in code
        delete value;
    } catch (...) {
    }
}

// Hands out a copied list, so the caller may create or delete values while walking it. The
// pointers carry no reference, so one deleted meanwhile must not be used.
std::vector<PluginData*> PluginData::all() {
    return std::vector<PluginData*>(liveValues().begin(), liveValues().end());
}

Ref<DataObject> PluginData::clone() const {
    if (!value) {
        // A raw value is copied without running any plug-in code.
        auto* raw = new PluginData(typeId, typeName);
        raw->pluginName = pluginName;
        raw->pluginVersion = pluginVersion;
        raw->hasWords = hasWords;
        raw->words = words;
        raw->hasBytes = hasBytes;
        raw->bytes = bytes;
        return Ref<DataObject>(raw);
    }
    if (!creator) return Ref<DataObject>();
    // Declared outside the try so that the handler can delete the new object when copyFrom throws
    // halfway.
    ZPxData* copy = nullptr;
    try {  // plug-in code: nothing it throws may leave the host
        copy = static_cast<ZPxData*>(creator());
        if (copy) copy->copyFrom(*value);
    } catch (...) {
        delete copy;
        return Ref<DataObject>();
    }
    if (!copy) return Ref<DataObject>();
    // The copy starts live with both raw forms empty, so only the names are carried over.
    auto* d = new PluginData(copy, typeId, owner, creator);
    d->typeName = typeName;
    d->pluginName = pluginName;
    d->pluginVersion = pluginVersion;
    return Ref<DataObject>(d);
}

bool PluginData::retire(std::string& error) {
    if (!value) return true;
    // Both forms are written while the object still exists, since the writers refuse a null value.
    std::string text, why;
    hasWords = writeValueText(*this, text, why);
    if (hasWords) words = splitWords(text);
    std::string whyBytes;
    hasBytes = writeValueBytes(*this, bytes, whyBytes);
    if (!hasBytes) bytes.clear();
    // The fields are emptied before the delete, so the destructor cannot delete the object again
    // and the value already reads as raw while plug-in code runs.
    ZPxData* gone = value;
    value = nullptr;
    creator = nullptr;
    owner = nullptr;
    try {
        delete gone;
    } catch (...) {
    }
    // One form is enough: a type whose writeText fails but whose writeBytes works is kept by its
    // bytes alone.
    if (!hasWords && !hasBytes) {
        error = "a value of data type " + typeText(*this) +
                " could not be kept when its type went: " + why + "; " + whyBytes;
        return false;
    }
    return true;
}

// Builds and fills a new object before any member changes, so a failure at any step leaves the raw
// forms ready for another try. A live value succeeds at once and keeps its object and creator.
bool PluginData::resolve(ZCreatorFunction c, PluginRecord* o, std::string& error) {
    if (value) return true;
    if (!c) {
        error = "data type " + typeText(*this) + " has no creator";
        return false;
    }
    if (!hasWords && !hasBytes) {
        error = "the value of data type " + typeText(*this) + " has nothing to be read from";
        return false;
    }
    ZPxData* made = nullptr;
    try {
        made = static_cast<ZPxData*>(c());
    } catch (...) {
        made = nullptr;
    }
    if (!made) {
        error = "the creator of data type " + typeText(*this) + " returned nothing";
        return false;
    }
    bool ok;
    // Bytes win when both forms exist; if reading them fails, the words are not tried.
    if (hasBytes) {
        size_t used = 0;
        ok = readValueBytes(*made, bytes, used, error);
    } else {
        unsigned used = 0;
        ok = readValueWords(*made, words, used, error);
    }
    if (!ok) {
        try {
            delete made;
        } catch (...) {
        }
        return false;
    }
    value = made;
    creator = c;
    owner = o;
    // The live object may change from here on, so the forms are dropped rather than left to go
    // stale.
    hasWords = hasBytes = false;
    words.clear();
    bytes.clear();
    return true;
}

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    const size_t n = text.size();
    auto blank = [](char ch) {
        return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
    };
    while (i < n) {
        while (i < n && blank(text[i])) ++i;
        const size_t start = i;
        while (i < n && !blank(text[i])) ++i;
        // Trailing blanks end the scan with start equal to i, which must not add an empty word.
        if (i > start) out.emplace_back(text, start, i - start);
    }
    return out;
}

namespace {

std::string failureText(const ZStatus& s, const char* call) {
    std::string t = s.errorString().str();
    return std::string(call) + " failed: " + (t.empty() ? "no reason given" : t);
}

}  // namespace

// Writes to a stream of its own and sets `out` only on success, so a failing writer leaves the
// caller's text as it was.
bool writeValueText(const PluginData& data, std::string& out, std::string& error) {
    if (!data.value) {
        error = "the value of data type " + typeText(data) + " is not loaded";
        return false;
    }
    std::ostringstream stream;
    ZStatus s;
    try {
        s = data.value->writeText(stream);
    } catch (...) {
        s = ZStatus(ZS::kFailure, "it threw an exception");
    }
    // A writer may report success although its stream went bad; that counts as a failure too.
    if (s && !stream) s = ZStatus(ZS::kFailure, "the stream failed");
    if (!s) {
        error = "data type " + typeText(data) + ": " + failureText(s, "writeText");
        return false;
    }
    out = stream.str();
    return true;
}

bool writeValueBytes(const PluginData& data, std::vector<unsigned char>& out, std::string& error) {
    if (!data.value) {
        error = "the value of data type " + typeText(data) + " is not loaded";
        return false;
    }
    std::ostringstream stream(std::ios::out | std::ios::binary);
    ZStatus s;
    try {
        s = data.value->writeBytes(stream);
    } catch (...) {
        s = ZStatus(ZS::kFailure, "it threw an exception");
    }
    if (s && !stream) s = ZStatus(ZS::kFailure, "the stream failed");
    if (!s) {
        error = "data type " + typeText(data) + ": " + failureText(s, "writeBytes");
        return false;
    }
    const std::string bytes = stream.str();
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool readValueWords(ZPxData& target, const std::vector<std::string>& words, unsigned& used,
                    std::string& error) {
    ZArgList args;
    for (const std::string& w : words) {
        double unused;
        // The argument records whether the word parses as a number; the parsed number itself is
        // dropped.
        ApiAccess::addArg(args, w, false, parseNumber(w, unused));
    }
    unsigned next = 0;
    ZStatus s;
    try {
        s = target.readText(args, next);
    } catch (...) {
        s = ZStatus(ZS::kFailure, "it threw an exception");
    }
    used = next;
    if (!s) {
        error = failureText(s, "readText");
        return false;
    }
    return true;
}

bool readValueBytes(ZPxData& target, const std::vector<unsigned char>& bytes, size_t& used,
                    std::string& error) {
    MemoryInput in(bytes.data(), bytes.size());
    ZStatus s;
    try {
        s = target.readBytes(in, static_cast<unsigned>(bytes.size()));
    } catch (...) {
        s = ZStatus(ZS::kFailure, "it threw an exception");
    }
    // Set before the status is looked at, so the caller learns how far the reading got even when
    // it failed.
    used = in.consumed();
    if (!s) {
        error = failureText(s, "readBytes");
        return false;
    }
    return true;
}

// The storage holds an ObjectImpl pointer as plain bytes, so memcpy reads it whatever the
// alignment of p. The cast relies on storeData putting only DataObject pointers there. No
// reference is added for the caller.
DataObject* storedData(const unsigned char* p) {
    ObjectImpl* o;
    std::memcpy(&o, p, sizeof(void*));
    return static_cast<DataObject*>(o);
}

// The storage must already hold null or a counted pointer, because the old one is read and
// released.
void storeData(unsigned char* p, DataObject* data) {
    ObjectImpl* old;
    std::memcpy(&old, p, sizeof(void*));
    if (old == data) return;
    // The new value is counted before the old one is let go, in case releasing the old one would
    // free the new.
    if (data) data->ref();
    if (old) old->unref();
    ObjectImpl* o = data;
    std::memcpy(p, &o, sizeof(void*));
}

}  // namespace zinnor
