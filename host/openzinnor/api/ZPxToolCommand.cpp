// ZPxToolCommand: the base of commands that tool contexts build and finish.
#include <OpenZinnor/ZPxToolCommand.h>

ZPxToolCommand::ZPxToolCommand() = default;
ZPxToolCommand::~ZPxToolCommand() = default;
ZString ZPxToolCommand::commandString() const {
    return ZString();
}
ZStatus ZPxToolCommand::finish() {
    return ZStatus(ZS::kNotImplemented, "tool commands are not available yet");
}
