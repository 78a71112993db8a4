// ZPlugArray: an array of plugs.
#pragma once

#include <Foundation/ZArrayOf.h>
#include <OpenZinnor/ZPlug.h>

/// An array of plugs, as ZPlug::connectedTo fills it. Each element is a plug
/// value (node, attribute, element index) holding handles to its node and
/// attribute.
///
/// Copies are independent arrays of plugs naming the same values. Every
/// operation is ZArrayOf's (indexing, `append`, `insert`, `remove`, ...), with
/// the same checks and statuses.
///
/// Example, the source of a connected input:
/// \code
///     ZPlugArray sources;
///     if (input.connectedTo(sources, true, false) > 0) {
///         const ZString from = sources[0].name();  // "checker1.outColor"
///     }
/// \endcode
class ZPlugArray : public ZArrayOf<ZPlug> {
  public:
    using ZArrayOf<ZPlug>::ZArrayOf;
};
