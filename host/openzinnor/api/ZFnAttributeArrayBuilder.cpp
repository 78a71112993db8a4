// ZFnAttribute: the flag of array outputs built with a ZArrayDataBuilder.
#include "api/Support.h"

#include <OpenZinnor/ZFnAttribute.h>

using namespace zinnor;
using namespace zinnor::api;

bool ZFnAttribute::usesArrayDataBuilder() const {
    Attribute* a = attr(m_attribute);
    return a && a->flag(kUsesArrayDataBuilder);
}

ZStatus ZFnAttribute::setUsesArrayDataBuilder(bool state) {
    Attribute* a = attr(m_attribute);
    if (!a) return noAttribute();
    a->setFlag(kUsesArrayDataBuilder, state);
    return ZS::kSuccess;
}
