// ZPxContextCommand: the base of the commands that make tool contexts.
#include <OpenZinnor/ZPxContextCommand.h>

ZPxContextCommand::ZPxContextCommand() = default;
ZPxContextCommand::~ZPxContextCommand() = default;
