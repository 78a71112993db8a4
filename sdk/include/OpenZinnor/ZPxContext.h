// ZPxContext: the base class of tool contexts.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZEvent.h>

/// An interactive tool. The host makes it current with `setToolTo`, calls
/// `toolOnSetup` then passes the view's mouse events, and `toolOffCleanup` when
/// another tool becomes current. The base handlers do nothing and succeed.
class ZAPI ZPxContext {
  public:
    ZPxContext();
    virtual ~ZPxContext();

    virtual void toolOnSetup(ZEvent& event);
    virtual void toolOffCleanup();
    virtual ZStatus doPress(ZEvent& event);
    virtual ZStatus doDrag(ZEvent& event);
    virtual ZStatus doHold(ZEvent& event);
    virtual ZStatus doRelease(ZEvent& event);
    virtual void completeAction();
    virtual void deleteAction();
    virtual void abortAction();

  private:
    ZPxContext(const ZPxContext&) = delete;
    ZPxContext& operator=(const ZPxContext&) = delete;
};
