// ZIkHandleGroup: the handles of one solve.
#include "api/Support.h"
#include "ik/Ik.h"

#include <OpenZinnor/ZIkHandleGroup.h>

using namespace zinnor;
using namespace zinnor::api;

// Keeps IK handles in the order they were added, testing each on the way in and giving them back
// by index.
ZIkHandleGroup::ZIkHandleGroup() = default;
ZIkHandleGroup::~ZIkHandleGroup() = default;

unsigned ZIkHandleGroup::handleCount() const {
    return m_handles.length();
}

ZObject ZIkHandleGroup::handle(unsigned index, ZStatus* status) const {
    // The index is unsigned, so one test is enough: with two handles, 0 and 1 are valid and 2 is
    // refused.
    if (index >= m_handles.length()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter,
                                  "no handle " + std::to_string(index) + " in the group"));
        return ZObject();
    }
    setStatus(status, ZS::kSuccess);
    return m_handles[index];
}

ZStatus ZIkHandleGroup::add(const ZObject& handle) {
    // The test is made only here, so handle() need not repeat it. A handle added twice is held
    // twice.
    if (!ik::isHandle(nodeFromObject(handle)))
        return ZStatus(ZS::kInvalidParameter, "not an IK handle");
    m_handles.append(handle);
    return ZS::kSuccess;
}
