// ZFnDependencyNode: the plugs at which a node's connections start or end.
#include "HostState.h"
#include "api/Support.h"
#include "base/ApiAccess.h"

#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZPlugArray.h>

#include <algorithm>
#include <tuple>

using namespace zinnor;
using namespace zinnor::api;

// Collects each plug of the node that has a connection, whichever way it runs, into a cleared
// array. Incoming and outgoing ends are gathered together, sorted by attribute position and
// element, and stripped of duplicates.
ZStatus ZFnDependencyNode::getConnections(ZPlugArray& plugs) const {
    plugs.clear();
    NodeImpl* n = nodeFromObject(m_node);
    if (!n) return ZStatus(ZS::kInvalidParameter, "the function set has no node");
    struct End {
        int order;
        int element;
        Attribute* attr;
    };
    std::vector<End> ends;
    for (const Connection* c : n->incoming)
        ends.push_back({n->attrIndex(c->dstAttr), c->dstIndex, c->dstAttr});
    for (const Connection* c : n->outgoing)
        ends.push_back({n->attrIndex(c->srcAttr), c->srcIndex, c->srcAttr});
    auto key = [](const End& e) { return std::tie(e.order, e.element, e.attr); };
    std::sort(ends.begin(), ends.end(),
              [&](const End& a, const End& b) { return key(a) < key(b); });
    // unique drops only neighbours, hence the sort with the same key. A plug with one input and
    // two outputs gives three ends but is listed once.
    ends.erase(std::unique(ends.begin(), ends.end(),
                           [&](const End& a, const End& b) { return key(a) == key(b); }),
               ends.end());
    const ZObject node = m_node;
    for (const End& e : ends) plugs.append(ApiAccess::plug(node, handleOf(e.attr), e.element));
    return ZS::kSuccess;
}
