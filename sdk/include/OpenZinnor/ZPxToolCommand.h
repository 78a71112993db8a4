// ZPxToolCommand: a command that a tool context builds and hands to the undo queue.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZPxCommand.h>

namespace zinnor {
class PluginRecord;
}

/// A command that a tool context builds while the user works and hands to the
/// undo queue, registered together with its context command
/// (ZFnPlugin::registerContextCommand).
///
/// Life of a tool command made by a context:
/// 1. The context makes it with ZPxContext::newToolCommand and owns it; it sets
///    the command's values and does the work itself (calling `redoIt`, or
///    `undoIt` and `redoIt` as the gesture goes on), without `doIt`.
/// 2. When the gesture is done the context calls `finish`, whose job is to
///    call `doFinalize` with the arguments that replay the command: its
///    command string first, then its values. The host takes the command onto
///    the undo queue (it owns it from then on: the context must forget it) and
///    journals it as that text, numbers with 17 significant digits so that the
///    text replays the command exactly ("dragMoverCmd 0.5 0 -2"). Undo and redo
///    then call `undoIt` and `redoIt` as for any ZPxCommand.
/// 3. A context that drops the command instead simply deletes it.
///
/// A tool command is also a command of its own name: running that name makes
/// one with the creator and calls `doIt`, as for any ZPxCommand; an undoable
/// one is queued under the text it was run with. That is how a journalled
/// text replays.
class ZAPI ZPxToolCommand : public ZPxCommand {
  public:
    ZPxToolCommand();
    ~ZPxToolCommand() override;

    /// The host asks the command to abandon its work. The base succeeds.
    virtual ZStatus cancel();
    /// Hands the command to the undo queue by calling `doFinalize` with the
    /// arguments that replay it. The base finalizes with the command string
    /// alone.
    virtual ZStatus finish();
    /// The class's name, for messages. The base answers "ZPxToolCommand".
    virtual ZString className() const;

  protected:
    /// Takes the command onto the undo queue, journalled as `args` (its first
    /// argument, the command's name, then the others; texts that hold blanks
    /// or quotes are quoted). From the successful return on, the host owns the
    /// command. Fails, keeping nothing, with kFailure "the tool command was not
    /// made by the host (use newToolCommand)" for a command the plug-in made
    /// itself, "the tool command is finished already" for a second call, or
    /// "a tool command needs its name as its first argument" for an empty list.
    /// While the undo queue is suspended the command is deleted after the
    /// current event instead of being queued (and nothing is journalled).
    ZStatus doFinalize(const ZArgList& args);

  private:
    friend struct zinnor::ApiAccess;
    zinnor::PluginRecord* m_owner = nullptr;  ///< the plug-in whose creator made it
    bool m_madeByHost = false;
    bool m_finalized = false;
};
