// ZPlug: the text that describes a plug in reports.
#include "api/Support.h"

#include <OpenZinnor/ZPlug.h>

using namespace zinnor;
using namespace zinnor::api;

ZString ZPlug::info(ZStatus* status) const {
    setStatus(status, isNull() ? ZStatus(ZS::kInvalidParameter, "the plug is null")
                               : ZStatus(ZS::kSuccess));
    return isNull() ? ZString() : name();
}
