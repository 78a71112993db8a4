// Typed data values held by typed attributes: reference counted, shared
// copy-on-write between the plugs that hold them.
#pragma once

#include "base/Object.h"
#include "dg/Attribute.h"

#include <Foundation/ZMatrix.h>
#include <OpenZinnor/ZPxNode.h>

#include <string>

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

/// A value of a plug-in data type; the ZPxData was made by the type's creator,
/// which the value keeps so that a copy needs nothing but itself. Values of a
/// plug-in's types must go before its library closes.
class PluginData : public DataObject {
  public:
    PluginData(ZPxData* value, unsigned typeId, PluginRecord* owner, ZCreatorFunction creator);
    ~PluginData() override;
    /// A copy made by the type's creator and `copyFrom`; null when either fails.
    Ref<DataObject> clone() const override;
    ZPxData* value;
    unsigned typeId;
    PluginRecord* owner;
    ZCreatorFunction creator;
};

/// Reads the data pointer stored in a typed leaf; stores one (taking a reference).
DataObject* storedData(const unsigned char* p);
void storeData(unsigned char* p, DataObject* data);

}  // namespace zinnor
