// ZPxContext: the base of tool contexts; the event handlers do nothing by default.
#include <OpenZinnor/ZEvent.h>
#include <OpenZinnor/ZPxContext.h>

ZPxContext::ZPxContext() = default;
ZPxContext::~ZPxContext() = default;
void ZPxContext::toolOnSetup(ZEvent&) {}
void ZPxContext::toolOffCleanup() {}
ZStatus ZPxContext::doPress(ZEvent&) {
    return ZS::kSuccess;
}
ZStatus ZPxContext::doDrag(ZEvent&) {
    return ZS::kSuccess;
}
ZStatus ZPxContext::doHold(ZEvent&) {
    return ZS::kSuccess;
}
ZStatus ZPxContext::doRelease(ZEvent&) {
    return ZS::kSuccess;
}
void ZPxContext::completeAction() {}
void ZPxContext::deleteAction() {}
void ZPxContext::abortAction() {}
