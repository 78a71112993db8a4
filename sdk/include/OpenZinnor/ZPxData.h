// ZPxData: the base class of custom data types stored with nodes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZTypeId.h>

#include <istream>
#include <ostream>

/// A value of a custom data type, registered with ZFnPlugin::registerData and
/// held in typed attributes (ZFnTypedAttribute::create with the type id); written
/// to scene files with the node that holds it.
///
/// Ownership: the host creates values with the registered creator (when it
/// reads a scene file, copies a value, or ZFnPluginData::create is called) and
/// owns them; a value the plug-in makes with `new` becomes the host's when it is
/// handed to ZPlug::setValue. Each is deleted through the virtual destructor
/// when nothing holds it any more. Values held by plugs are shared; to copy one,
/// the host makes a new value with the creator and calls its `copyFrom`.
///
/// Text form (`file -save x.zs`, `getAttr`, `setAttr -type NAME`): `writeText`
/// writes the value to a text stream; on reading, the host splits that text on
/// white space into a ZArgList (a word that reads as a number is marked as one)
/// and calls `readText` with the index of the next unread word (0), which the
/// value advances past what it used. Binary form (`file -save x.zb`):
/// `writeBytes` writes bytes; `readBytes` gets a stream bounded to exactly the
/// bytes that were written (reading past them fails the stream) and their
/// number. A read that fails returns a failure and should leave the value as it
/// was; the host then refuses the scene file or the `setAttr`.
///
/// A value outlives its type: when the type is deregistered (its plug-in
/// unloads), the host asks each value for both forms and keeps them as raw text
/// and bytes, deleting the ZPxData while its code is still loaded; a scene file
/// read while the type is not registered keeps its values the same way. Raw
/// values are written back unchanged, and when the type is registered again the
/// host makes each one whole with the creator and `readBytes` (`readText` when
/// only text is kept).
///
/// All calls come on the host's thread; none may throw (the host treats an
/// exception as a failure).
class ZAPI ZPxData {
  public:
    ZPxData();
    /// Called when the host deletes the value.
    virtual ~ZPxData();

    /// Reads the value from the words of its text form, starting at
    /// `nextIndex`, and advances `nextIndex` past the words used. The base fails
    /// with kNotImplemented "no text form".
    virtual ZStatus readText(const ZArgList& args, unsigned& nextIndex);
    /// Reads the value from `in`, which holds exactly the `length` bytes
    /// `writeBytes` wrote. The base fails with kNotImplemented "no binary form".
    virtual ZStatus readBytes(std::istream& in, unsigned length);
    /// Writes the value's text form to `out` (words separated by white space).
    /// The base fails with kNotImplemented "no text form".
    virtual ZStatus writeText(std::ostream& out);
    /// Writes the value's binary form to `out`. The base fails with
    /// kNotImplemented "no binary form".
    virtual ZStatus writeBytes(std::ostream& out);
    /// Makes this value a copy of `source`, a value of the same data type. There
    /// is no base version.
    virtual void copyFrom(const ZPxData& source) = 0;
    /// The id the data type was registered with. There is no base version.
    virtual ZTypeId dataTypeId() const = 0;
    /// The name the data type was registered with. There is no base version.
    virtual ZString dataTypeName() const = 0;

  private:
    ZPxData(const ZPxData&) = delete;
    ZPxData& operator=(const ZPxData&) = delete;
};
