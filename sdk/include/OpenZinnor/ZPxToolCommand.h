// ZPxToolCommand: a command that a tool context builds and hands to the undo queue.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZPxCommand.h>

/// A command that a tool context builds while the user works and hands to the
/// undo queue, registered together with its context command
/// (ZFnPlugin::registerContextCommand).
///
/// A context makes the tool command (through the registered creator), sets its
/// values from the user's actions, does the work itself and calls `finish`: the
/// command enters the undo queue without a second `doIt`, and the host journals
/// it as the text `commandString` gives, which must replay the command exactly
/// (numbers with 17 significant digits). After `finish` the host owns the
/// command; undo and redo then work as for any ZPxCommand.
///
/// A tool command is also a command of its own name: running that name makes
/// one with the creator and calls `doIt`, as for any ZPxCommand (which is how a
/// journalled text replays).
///
/// This version of the host does not take tool commands into the undo queue
/// yet: `finish` fails (see below), and the caller keeps the command.
class ZAPI ZPxToolCommand : public ZPxCommand {
  public:
    ZPxToolCommand();
    ~ZPxToolCommand() override;

    /// The text that replays this command ("boxSelect -x 0 -y 0 ..."). The base
    /// returns "".
    virtual ZString commandString() const;
    /// Hands the command to the undo queue; the host owns it afterwards. In
    /// this version of the host it fails with kNotImplemented "tool commands are
    /// not available yet", and ownership stays with the caller.
    ZStatus finish();
};
