// ZDagPathArray: an array of DAG paths.
#pragma once

#include <Foundation/ZArrayOf.h>
#include <OpenZinnor/ZDagPath.h>

/// An array of paths, as ZDagPath::getAllPathsTo and ZFnDagNode::getAllPaths
/// fill it (element i is instance i). Each element is a path value holding
/// handles to its nodes.
///
/// Copies are independent arrays of paths naming the same routes. Every
/// operation is ZArrayOf's (indexing, `append`, `insert`, `remove`, ...), with
/// the same checks and statuses.
class ZDagPathArray : public ZArrayOf<ZDagPath> {
  public:
    using ZArrayOf<ZDagPath>::ZArrayOf;
};
