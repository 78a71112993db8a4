// ZFnPluginData: the values of plug-in data types held by plugs.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZTypeId.h>

class ZPxData;

/// Function set on a data object holding a value of a plug-in data type
/// (registered with ZFnPlugin::registerData), such as ZPlug::getValue(ZObject&)
/// gives for a typed attribute of that type.
///
/// The host owns the data object and the ZPxData inside it; the function set
/// holds a handle to the data object, which keeps both alive while it exists,
/// and owns nothing. Values held by plugs are shared: one value may sit on
/// several plugs (a connection passes it on without copying), so change only a
/// value you have just made with `create`, before handing it to a plug.
///
/// While the value's data type is not registered (a scene file named a type
/// that no loaded plug-in provides, or the plug-in went away after the value was
/// made), the host keeps the value in raw form, as the text or bytes it was
/// last written in: such a value has no ZPxData, and `data` and `constData`
/// return null. When the type is registered again the host reads the raw form
/// back through the type's creator and `readBytes` (or `readText` when only text
/// is kept), and the value is whole again.
///
/// Threading: the host's thread, like every SDK call.
///
/// Example, reading back a value stored on a plug:
/// \code
///     ZObject object;
///     ZStatus status = plug.getValue(object);
///     if (!status) return status;
///     ZFnPluginData fn(object, &status);
///     const auto* value = static_cast<const BlindDoubleData*>(fn.constData(&status));
///     if (value) std::cerr << value->getStoredValue() << std::endl;
/// \endcode
class ZAPI ZFnPluginData {
  public:
    /// A function set that refers to no data.
    ZFnPluginData();
    /// A function set on `data`. When `status` is not null it receives kSuccess,
    /// or kInvalidParameter "not plug-in data" for a null handle or any other
    /// object (the function set then refers to none).
    explicit ZFnPluginData(const ZObject& data, ZStatus* status = nullptr);
    ~ZFnPluginData();

    /// Makes the function set refer to `data`; fails as the constructor does
    /// and then refers to none.
    ZStatus setObject(const ZObject& data);
    /// The data object the function set refers to; null when none.
    ZObject object() const { return m_data; }

    /// Makes a new value of the registered data type `typeId` with the type's
    /// creator, owned by the host, and returns its data object (store it with
    /// ZPlug::setValue(ZObject) or ZDataHandle::set); the function set refers to
    /// it. On failure returns null, the function set refers to none, and `status`
    /// (when not null) receives kInvalidParameter "data type 0x80003 is not
    /// registered" or kFailure "the creator of data type 'x' returned nothing".
    ZObject create(const ZTypeId& typeId, ZStatus* status = nullptr);

    /// The id of the value's data type (also for a raw value); id 0 with
    /// kInvalidParameter "not plug-in data" when the function set refers to none.
    ZTypeId typeId(ZStatus* status = nullptr) const;
    /// The value, read only; null with kInvalidParameter "not plug-in data" when
    /// the function set refers to none, or with kFailure "data type 'x' is not
    /// loaded; the value is kept as it was" for a raw value.
    const ZPxData* constData(ZStatus* status = nullptr) const;
    /// The value, to be changed in place (see the class paragraph on sharing);
    /// null as for constData.
    ZPxData* data(ZStatus* status = nullptr);

  private:
    ZObject m_data;
};
