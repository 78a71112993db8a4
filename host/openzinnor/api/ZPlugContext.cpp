// ZPlug: the number reads that take an evaluation context.
#include <OpenZinnor/ZDGContext.h>
#include <OpenZinnor/ZPlug.h>

// The host has the normal context only: a read in it is the plain read.
ZStatus ZPlug::getValue(double& value, const ZDGContext&) const {
    return getValue(value);
}
