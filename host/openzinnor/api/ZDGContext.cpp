// ZDGContext: the normal evaluation context, and the plug reads that take one.
#include <OpenZinnor/ZDGContext.h>
#include <OpenZinnor/ZPlug.h>

const ZDGContext ZDGContext::fsNormal;

ZDGContext::ZDGContext() = default;

bool ZDGContext::isNormal() const {
    return true;
}

ZStatus ZPlug::getValue(double& value, const ZDGContext&) const {
    return getValue(value);
}
