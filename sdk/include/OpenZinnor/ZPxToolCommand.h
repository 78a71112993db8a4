// ZPxToolCommand: a command that a tool context builds and hands to the undo queue.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZPxCommand.h>

/// A tool command is made by its context (through the registered creator) and
/// enters the undo queue through `finish`, without a second `doIt`; the host
/// journals it as the text `commandString` gives.
class ZAPI ZPxToolCommand : public ZPxCommand {
  public:
    ZPxToolCommand();
    ~ZPxToolCommand() override;

    /// The text that replays this command.
    virtual ZString commandString() const;
    /// Hands the command to the undo queue (the host owns it afterwards).
    ZStatus finish();
};
