// ZDGContext: the context a plug's value is read in.
#pragma once

#include <Foundation/ZApi.h>

/// Where a value is evaluated. This host evaluates in the normal context
/// only: at the current time (see `currentTime` and ZGlobal::viewFrame), with
/// every connection in place. `fsNormal` is that context; calls that take a
/// context (ZPlug::getValue) read the value exactly as they do without one.
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZDGContext {
  public:
    /// The normal context.
    ZDGContext();
    /// Whether this is the normal context (always, in this host).
    bool isNormal() const;

    /// The normal context, for default arguments.
    static const ZDGContext fsNormal;
};
