// ZDGContext: the host's one evaluation context.
#include <OpenZinnor/ZDGContext.h>

ZDGContext::ZDGContext() = default;

bool ZDGContext::isNormal() const {
    return true;
}

const ZDGContext ZDGContext::fsNormal;
