// Shading group membership as the SDK shows it: a shape's "instObjGroups[0]"
// feeding an element of its group's "dagSetMembers", read from the scene's
// shading assignments.
#pragma once

#include "dg/Node.h"

#include <utility>
#include <vector>

namespace zinnor::api {

/// The members of a shading group in the order the shapes were made: element
/// k of its "dagSetMembers" stands for member k.
std::vector<NodeImpl*> groupMembers(NodeImpl* group);

/// The plugs a membership links to (attribute, element) from a plug of
/// `node`: as source, a shape's "instObjGroups" (element 0 or the whole
/// array) gives its group's "dagSetMembers[k]"; as destination, a group's
/// "dagSetMembers" (element k or the whole array) gives the member's
/// "instObjGroups[0]".
struct MemberPlug {
    NodeImpl* node;
    Attribute* attribute;
    int element;
};
std::vector<MemberPlug> membershipLinks(NodeImpl* node, const Attribute* attribute, int element,
                                        bool asDestination, bool asSource);

}  // namespace zinnor::api
