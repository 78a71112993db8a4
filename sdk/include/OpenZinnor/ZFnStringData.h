// ZFnStringData: string data objects, the values of string attributes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZObject.h>

/// Reads and makes string data objects: what ZPlug::getValue(ZObject&) gives
/// for a typed attribute of ZFnData::kString (a file texture's
/// "fileTextureName", an IK handle's "ikSolver").
///
/// Ownership: a data object is reference counted; it lives as long as a
/// handle or an attribute value holds it.
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnStringData {
  public:
    ZFnStringData();
    /// A function set on a string data object; `status` receives kSuccess or
    /// kInvalidParameter "not string data" (the function set then refers to none).
    explicit ZFnStringData(const ZObject& data, ZStatus* status = nullptr);
    ~ZFnStringData();

    /// The text held; "" with kInvalidParameter "the function set has no
    /// string data" when the function set refers to none.
    ZString string(ZStatus* status = nullptr) const;
    /// Replaces the text held.
    ZStatus set(const ZString& text);
    /// Makes a new string data object holding `text` and refers to it.
    ZObject create(const ZString& text, ZStatus* status = nullptr);
    ZObject object() const { return m_data; }

  private:
    ZObject m_data;
};
