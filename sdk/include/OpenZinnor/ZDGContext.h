// ZDGContext: the context in which the dependency graph evaluates a value.
#pragma once

#include <Foundation/ZApi.h>

/// The context of an evaluation. This host evaluates every value in one
/// context, the normal one: at the current time, with the scene as it is.
/// `fsNormal` names it for the calls that take a context
/// (ZPlug::getValue(ZObject&, const ZDGContext&)). A plain value.
class ZAPI ZDGContext {
  public:
    /// The normal context.
    ZDGContext();
    /// Whether this is the normal context (always, in this host).
    bool isNormal() const;

    /// The normal context.
    static const ZDGContext fsNormal;
};
