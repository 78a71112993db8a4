/*
 * Holds the out-of-line destructor and the default kind test.
 */
#include "base/Object.h"

namespace zinnor {

ObjectImpl::~ObjectImpl() = default;

bool ObjectImpl::hasFn(ZFn::Type type) const {
    return type == apiType() || type == ZFn::kBase;
}

}  // namespace zinnor
