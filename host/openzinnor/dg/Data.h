// Typed data values held by typed attributes: reference counted, shared
// copy-on-write between the plugs that hold them.
#pragma once

#include "base/Object.h"
#include "dg/Attribute.h"

#include <Foundation/ZMatrix.h>
#include <OpenZinnor/ZPxNode.h>

#include <string>
#include <vector>

class ZPxData;

namespace zinnor {

class PluginRecord;

class DataObject : public ObjectImpl {
  public:
    explicit DataObject(DataKind k) : kind(k) {}
    ZFn::Type apiType() const override;
    bool hasFn(ZFn::Type type) const override;
    /// A fresh copy (what copy-on-write makes before a change).
    virtual Ref<DataObject> clone() const = 0;
    DataKind kind;
};

class StringData : public DataObject {
  public:
    explicit StringData(std::string v = {}) : DataObject(DataKind::String), value(std::move(v)) {}
    Ref<DataObject> clone() const override { return Ref<DataObject>(new StringData(value)); }
    std::string value;
};

class MatrixData : public DataObject {
  public:
    MatrixData() : DataObject(DataKind::Matrix) {}
    Ref<DataObject> clone() const override {
        auto* m = new MatrixData;
        m->value = value;
        return Ref<DataObject>(m);
    }
    ZMatrix value;
};

/// A value of a plug-in data type.
///
/// While its type is registered the value is live: `value` is the ZPxData the
/// type's creator made, kept with the creator so that a copy needs nothing but
/// itself. While it is not (a scene file named a type no loaded plug-in
/// provides, or the type was deregistered), the value is raw: `value` is null
/// and the value lives on as the forms it was last written in, the words of its
/// text form and the bytes of its binary form (either or both), written back
/// unchanged. A raw value becomes live again when its type is registered
/// (`resolve`); a live one becomes raw when its type goes (`retire`), so that no
/// value outlives the code of its plug-in.
class PluginData : public DataObject {
  public:
    PluginData(ZPxData* value, unsigned typeId, PluginRecord* owner, ZCreatorFunction creator);
    /// A raw value of the type `typeId` named `typeName`, with no forms yet.
    PluginData(unsigned typeId, std::string typeName);
    ~PluginData() override;
    /// A copy: a live value through the type's creator and `copyFrom` (null when
    /// either fails), a raw one with its forms.
    Ref<DataObject> clone() const override;

    bool isRaw() const { return value == nullptr; }
    /// Writes a live value's two forms, keeps those that could be written and
    /// deletes the plug-in's object. False (with `error`) when neither form
    /// could be written: the value is then lost and the data is left empty.
    bool retire(std::string& error);
    /// Makes a raw value live: a new object from `creator`, read from the raw
    /// bytes when there are any, else from the raw words. On failure the value
    /// stays raw, as it was, and `error` says why.
    bool resolve(ZCreatorFunction creator, PluginRecord* owner, std::string& error);

    ZPxData* value;
    unsigned typeId;
    PluginRecord* owner;
    ZCreatorFunction creator;

    /// The type's name and the plug-in that provides it, as last known (a
    /// scene file names them), so that a raw value can be written back.
    std::string typeName;
    std::string pluginName, pluginVersion;
    /// The raw forms.
    bool hasWords = false;
    std::vector<std::string> words;
    bool hasBytes = false;
    std::vector<unsigned char> bytes;

    /// Every plug-in data value that exists, in no particular order.
    static std::vector<PluginData*> all();
};

/// Splits text on white space (blanks, tabs, line ends), as the host hands a
/// value's text form to its `readText`.
std::vector<std::string> splitWords(const std::string& text);

/// Runs a live value's writeText / writeBytes into `out`. False (with `error`
/// naming the type and the plug-in's message) when the call fails, throws or
/// leaves the stream failed.
bool writeValueText(const PluginData& data, std::string& out, std::string& error);
bool writeValueBytes(const PluginData& data, std::vector<unsigned char>& out, std::string& error);
/// Reads into `target` (a fresh object of the type) from words, the way the
/// host calls readText: an argument list of the words, next index 0. `used`
/// receives the index the value stopped at.
bool readValueWords(ZPxData& target, const std::vector<std::string>& words, unsigned& used,
                    std::string& error);
/// Reads into `target` from exactly these bytes, through a stream bounded to them.
bool readValueBytes(ZPxData& target, const std::vector<unsigned char>& bytes, size_t& used,
                    std::string& error);

/// Reads the data pointer stored in a typed leaf; stores one (taking a reference).
DataObject* storedData(const unsigned char* p);
void storeData(unsigned char* p, DataObject* data);

}  // namespace zinnor
