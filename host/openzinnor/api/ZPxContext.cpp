// ZPxContext: the base of tool contexts; the event handlers do nothing by default.
#include <OpenZinnor/ZEvent.h>
#include <OpenZinnor/ZPxContext.h>
#include <OpenZinnor/ZPxToolCommand.h>

#include "base/ApiAccess.h"
#include "command/Tools.h"

// Supplies the default behaviour of a tool context, with handlers that accept an event and do
// nothing, and makes tool commands for it. newToolCommand calls the creator in the context's tool
// record and marks the new object as host-made, which ZPxToolCommand::doFinalize demands before it
// takes a command.
ZPxContext::ZPxContext() = default;
ZPxContext::~ZPxContext() = default;
ZStatus ZPxContext::toolSetup(ZEvent&) {
    return ZS::kSuccess;
}
void ZPxContext::toolOffCleanup() {}
ZStatus ZPxContext::doPress(ZEvent&) {
    return ZS::kSuccess;
}
ZStatus ZPxContext::doRelease(ZEvent&) {
    return ZS::kSuccess;
}
ZStatus ZPxContext::doDrag(ZEvent&) {
    return ZS::kSuccess;
}
ZStatus ZPxContext::doHold(ZEvent&) {
    return ZS::kSuccess;
}
ZStatus ZPxContext::toolNotify(ZEvent&) {
    return ZS::kSuccess;
}
void ZPxContext::deleteAction() {}
void ZPxContext::completeAction() {}

ZPxToolCommand* ZPxContext::newToolCommand() {
    const zinnor::ToolContextRecord* record = m_record;
    if (!record || !record->toolCreator) return nullptr;
    void* made = nullptr;
    try {
        // Plug-in code runs here, so an exception is turned into the same null result as a creator
        // that returns nothing. Callers must test for null.
        made = record->toolCreator();
    } catch (...) {
        made = nullptr;
    }
    if (!made) return nullptr;
    // The cast from void* adjusts no address, so the creator must return a pointer that was
    // converted from ZPxToolCommand*.
    auto* command = static_cast<ZPxToolCommand*>(made);
    zinnor::ApiAccess::madeByHost(*command, record->owner);
    return command;
}

ZString ZPxContext::className() const {
    return "ZPxContext";
}

void ZPxContext::setTitleString(const ZString& title) {
    m_title = title;
}
ZString ZPxContext::titleString() const {
    return m_title;
}
void ZPxContext::setHelpString(const ZString& help) {
    m_help = help;
}
ZString ZPxContext::helpString() const {
    return m_help;
}
