// ZPxData: the base class of custom data types stored with nodes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZTypeId.h>

#include <istream>
#include <ostream>

/// A value of a registered data type, held in typed attributes and written to
/// scene files.
///
/// Text form: `writeText` writes the value to a text stream; on reading, the
/// host splits that text on white space into a ZArgList and calls `readText`
/// with the index of the next unread value (0), which the value advances.
/// Binary form: `writeBytes` writes bytes; `readBytes` gets a stream bounded to
/// exactly the bytes that were written, and their number. The host creates
/// values with the registered creator and owns them.
class ZAPI ZPxData {
  public:
    ZPxData();
    virtual ~ZPxData();

    virtual ZStatus readText(const ZArgList& args, unsigned& nextIndex);
    virtual ZStatus readBytes(std::istream& in, unsigned length);
    virtual ZStatus writeText(std::ostream& out);
    virtual ZStatus writeBytes(std::ostream& out);
    /// Makes this value a copy of `source`.
    virtual void copyFrom(const ZPxData& source) = 0;
    virtual ZTypeId dataTypeId() const = 0;
    virtual ZString dataTypeName() const = 0;

  private:
    ZPxData(const ZPxData&) = delete;
    ZPxData& operator=(const ZPxData&) = delete;
};
