// ZPxContextCommand: the command that makes a tool context.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZPxContext.h>

/// Running a context command creates a context with `makeObj`; the host owns it
/// and names it after the command ("boxSelectToolContext1").
class ZAPI ZPxContextCommand {
  public:
    ZPxContextCommand();
    virtual ~ZPxContextCommand();

    virtual ZPxContext* makeObj() = 0;

  private:
    ZPxContextCommand(const ZPxContextCommand&) = delete;
    ZPxContextCommand& operator=(const ZPxContextCommand&) = delete;
};
