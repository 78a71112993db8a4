// ZObjectArray: an array of object handles.
#pragma once

#include <Foundation/ZArrayOf.h>
#include <OpenZinnor/ZObject.h>

/// An array of ZObject handles; each element holds a reference on its object,
/// as any ZObject does, so an element keeps its object alive (not a node in the
/// scene: see ZObject).
///
/// Copies are independent arrays of handles to the same objects. Every
/// operation is ZArrayOf's (indexing, `append`, `insert`, `remove`, ...), with
/// the same checks and statuses.
///
/// Example:
/// \code
///     ZObjectArray made;
///     made.append(fn.create("CheckerNode"));  // keeps a handle to each new node
/// \endcode
class ZObjectArray : public ZArrayOf<ZObject> {
  public:
    using ZArrayOf<ZObject>::ZArrayOf;
};
