// ZPxContextCommand: the command that makes a tool context.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZPxContext.h>

/// The command that makes a tool context, registered with
/// ZFnPlugin::registerContextCommand (optionally with the tool command its
/// contexts build).
///
/// Running a context command (with no arguments) creates the command object
/// with the registered creator, asks it for a context with `makeObj` and
/// deletes the command object; the host owns the context and names it after
/// the command with a number ("boxSelectToolContext1", then
/// "boxSelectToolContext2"), which the command returns and `setToolTo` takes.
/// A creator or makeObj that returns null (or throws) fails the command with
/// "the context command 'x' made no context".
///
/// A context command derives from ZPxContextCommand, overrides `makeObj`, and
/// provides a static creator for the registration:
/// \code
///     ZPxContext* BoxSelectContextCommand::makeObj() { return new BoxSelectContext; }
///     void* BoxSelectContextCommand::creator() { return new BoxSelectContextCommand; }
/// \endcode
class ZAPI ZPxContextCommand {
  public:
    ZPxContextCommand();
    /// Called when the host deletes the command object.
    virtual ~ZPxContextCommand();

    /// Returns a new context (`new MyContext`); the host takes ownership.
    /// There is no base version.
    virtual ZPxContext* makeObj() = 0;

  private:
    ZPxContextCommand(const ZPxContextCommand&) = delete;
    ZPxContextCommand& operator=(const ZPxContextCommand&) = delete;
};
