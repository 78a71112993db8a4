// ZFnStringData: the text a string value holds.
#include "api/Support.h"
#include "dg/Data.h"

#include <OpenZinnor/ZFnStringData.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {
// Reads, replaces and creates the text of a string data object. The accessors find the object
// again through stringData on each call and report an error when the handle holds something else.
StringData* stringData(const ZObject& o) {
    return dynamic_cast<StringData*>(ApiAccess::impl(o));
}
ZStatus noString() {
    return ZStatus(ZS::kInvalidParameter, "the function set has no string data");
}
}  // namespace

ZFnStringData::ZFnStringData() = default;
ZFnStringData::ZFnStringData(const ZObject& data, ZStatus* status) {
    if (!stringData(data)) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not string data"));
        return;
    }
    m_data = data;
    setStatus(status, ZS::kSuccess);
}
ZFnStringData::~ZFnStringData() = default;

ZString ZFnStringData::string(ZStatus* status) const {
    StringData* d = stringData(m_data);
    setStatus(status, d ? ZStatus(ZS::kSuccess) : noString());
    // An empty result may be real text or a failure; the status tells which.
    return d ? ZString(d->value) : ZString();
}

ZStatus ZFnStringData::set(const ZString& text) {
    StringData* d = stringData(m_data);
    if (!d) return noString();
    // Changes the held object itself, whereas create makes a new one.
    d->value = text.str();
    return ZS::kSuccess;
}

ZObject ZFnStringData::create(const ZString& text, ZStatus* status) {
    // The function set moves to the new object; the one it held before keeps its text.
    m_data = handleOf(new StringData(text.str()));
    setStatus(status, ZS::kSuccess);
    return m_data;
}
