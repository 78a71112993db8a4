/*
 * Keeps the nodes of a scene, their unique names and the connections between their plugs, and
 * turns plug paths such as node.attribute into references and back. A node enters through create
 * and leaves through detach or destroy; after detach it can come back through reattach. One
 * Connection object sits in both the source's outgoing list and the destination's incoming list,
 * so removing it means updating both. Nodes outside the scene wait in m_detached, or in m_gone
 * once destroyIf has ended them, until prune finds that nobody else holds them. m_pending keeps
 * connections whose other end is still detached.
 */
#include "dg/Graph.h"

#include "base/Diagnostics.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_set>

namespace zinnor {

Graph::Graph() = default;

// Goes through clear, so onRemove and each node's destroy still run for what is left in the scene.
Graph::~Graph() {
    clear();
}

namespace {

/// `name` without its trailing digits.
std::string nameStem(const std::string& name) {
    // cube12 gives cube, and a name made only of digits gives an empty stem.
    std::string stem = name;
    while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) stem.pop_back();
    return stem;
}

}  // namespace

// Returns `base` itself when it is free, else its stem with the lowest free number. With cube1
// taken, a request for cube1 tries cube1, then returns cube2. Nothing is reserved: the caller must
// enter the name in m_byName before asking again.
std::string Graph::uniqueName(const std::string& base) const {
    if (!base.empty() && !m_byName.count(base)) return base;
    std::string stem = nameStem(base.empty() ? std::string("node") : base);
    if (stem.empty()) stem = "node";
    // The hint's rule is that the numbers below it are taken for this stem, so the search can
    // start there instead of at 1.
    unsigned& firstFree = m_firstFree.try_emplace(stem, 1u).first->second;
    for (unsigned n = firstFree;; ++n) {
        std::string candidate = stem + std::to_string(n);
        if (!m_byName.count(candidate)) {
            // The hint stays at n, not n + 1, because the caller may still give the name up, as
            // create does when construct fails.
            firstFree = n;
            return candidate;
        }
    }
}

// Frees a name and keeps the hint of its stem true: with the hint at 5, forgetting cube3 lowers it
// to 3. Names must leave m_byName through here, or uniqueName would pass over the freed number.
void Graph::forgetName(const std::string& name) {
    m_byName.erase(name);
    const std::string stem = nameStem(name);
    auto hint = m_firstFree.find(stem);
    // Without a hint the search starts at 1 anyway, and a name without digits is not a numbered
    // one. This test also makes sure that digits[0] below exists.
    if (hint == m_firstFree.end() || stem.size() == name.size()) return;
    // Only the numbers uniqueName makes (no leading zeros) can lower the hint.
    const std::string digits = name.substr(stem.size());
    // Nine digits fit an unsigned of 32 bits, so the conversion below cannot overflow it.
    if (digits.size() > 9 || digits[0] == '0') return;
    const auto n = static_cast<unsigned>(std::stoul(digits));
    if (n < hint->second) hint->second = n;
}

namespace {

// Accepts a letter or underscore followed by letters, digits and underscores. Dots and brackets
// are thus kept out of names, which resolvePlug needs to split a path at its first dot.
bool validName(const std::string& n) {
    if (n.empty()) return false;
    if (!(std::isalpha(static_cast<unsigned char>(n[0])) || n[0] == '_')) return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// A type called MeshNode gives meshNode1, so even the first node of a type carries a number.
std::string defaultBaseName(const std::string& typeName) {
    std::string b = typeName;
    if (!b.empty()) b[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(b[0])));
    return b + "1";
}

}  // namespace

// `out` is set only on success. A requested name that is taken is no error: the node gets the next
// free one, so callers must read the name back from the node.
ZStatus Graph::create(NodeType* type, const std::string& requested, Ref<NodeImpl>& out) {
    if (faults().shouldFail("createNode"))
        return ZStatus(ZS::kFailure, Faults::message("createNode"));
    if (!requested.empty() && !validName(requested))
        return ZStatus(ZS::kInvalidParameter, "'" + requested + "' is not a valid node name");
    const std::string name =
        uniqueName(requested.empty() ? defaultBaseName(type->name) : requested);
    Ref<NodeImpl> node(new NodeImpl(type, name));
    ZStatus status = node->construct();
    if (!status) {
        // The node is not yet in any list or map, so destroying it is all the undoing needed.
        node->destroy();
        return status;
    }
    m_nodes.push_back(node);
    m_sequence[node.get()] = m_nextSequence++;
    m_byName[name] = node.get();
    // Runs after the node is registered, so code called from here can already find it by name.
    if (node->user) node->user->postConstructor();
    if (onCreate) onCreate(node.get());
    out = node;
    return ZS::kSuccess;
}

// Removes the node's connections from both ends and deletes them, copying each into `saved` first
// when the caller wants them back. A connection from the node to itself leaves `outgoing` in the
// first pass, so the second neither saves nor deletes it again.
void Graph::unlink(NodeImpl* node, std::vector<Connection>* saved) {
    for (Connection* c : std::vector<Connection*>(node->incoming)) {
        if (saved) saved->push_back(*c);
        auto& out = c->src->outgoing;
        out.erase(std::remove(out.begin(), out.end(), c), out.end());
        delete c;
    }
    node->incoming.clear();
    node->connectionsChanged();
    for (Connection* c : std::vector<Connection*>(node->outgoing)) {
        if (saved) saved->push_back(*c);
        NodeImpl* peer = c->dst;
        auto& in = peer->incoming;
        in.erase(std::remove(in.begin(), in.end(), c), in.end());
        // The destination keeps the last value it received.
        delete c;
        peer->connectionsChanged();
    }
    node->outgoing.clear();
}

namespace {

// Gives up the list's reference, so callers hold their own: d.node in reattach, `keep` in destroy.
void eraseRef(std::vector<Ref<NodeImpl>>& list, const NodeImpl* node) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Ref<NodeImpl>& r) { return r.get() == node; }),
               list.end());
}

bool holds(const std::vector<Ref<NodeImpl>>& list, const NodeImpl* node) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Ref<NodeImpl>& r) { return r.get() == node; });
}

}  // namespace

// Lets go of the nodes outside the scene that only the graph still holds. A reference count of 1
// means that the list entry is the last one, so no Detached can bring the node back.
void Graph::prune() {
    auto unheld = [](const Ref<NodeImpl>& r) { return r->refCount() == 1; };
    std::vector<const NodeImpl*> dropped;
    for (auto* list : {&m_detached, &m_gone})
        for (const Ref<NodeImpl>& r : *list)
            if (unheld(r)) dropped.push_back(r.get());
    if (dropped.empty()) return;
    auto isDropped = [&](const NodeImpl* n) {
        return std::find(dropped.begin(), dropped.end(), n) != dropped.end();
    };
    // Pending connections and the sequence map hold plain pointers, so their entries must go
    // before the erases below free the nodes.
    m_pending.erase(
        std::remove_if(m_pending.begin(), m_pending.end(),
                       [&](const Connection& c) { return isDropped(c.src) || isDropped(c.dst); }),
        m_pending.end());
    for (const NodeImpl* n : dropped) m_sequence.erase(n);
    m_detached.erase(std::remove_if(m_detached.begin(), m_detached.end(), unheld),
                     m_detached.end());
    m_gone.erase(std::remove_if(m_gone.begin(), m_gone.end(), unheld), m_gone.end());
}

// Takes a node out of the scene but keeps it whole for reattach. The result owns the node, its
// peers and copies of its connections; while the caller holds it, prune leaves the node alone. The
// entry in m_sequence stays, since reattach uses it to find the old place.
Graph::Detached Graph::detach(NodeImpl* node) {
    prune();
    Detached d;
    d.node = node;
    // Called while the node still has its name, its connections and its place in the scene.
    if (onRemove) onRemove(node);
    // The saved connections point at their other ends; keep those alive too.
    for (Connection* c : node->incoming) d.peers.emplace_back(c->src);
    for (Connection* c : node->outgoing) d.peers.emplace_back(c->dst);
    unlink(node, &d.connections);
    forgetName(node->name);
    m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(),
                                 [&](const Ref<NodeImpl>& r) { return r.get() == node; }),
                  m_nodes.end());
    node->setAlive(false);
    m_detached.push_back(d.node);
    return d;
}

// Puts a detached node back under its old name, or a numbered one if that was taken meanwhile, and
// restores the connections whose two ends are in the scene. Refuses a node that is already there
// or whose plug-in code has gone.
ZStatus Graph::reattach(Detached& d) {
    NodeImpl* node = d.node.get();
    if (!node) return ZS::kFailure;
    if (holds(m_gone, node))
        return ZStatus(ZS::kFailure,
                       "node '" + node->name + "' was destroyed when its plug-in unloaded");
    if (node->alive())
        return ZStatus(ZS::kFailure, "node '" + node->name + "' is already in the scene");
    eraseRef(m_detached, node);
    node->name = uniqueName(node->name);
    node->setAlive(true);
    // Back in its place among the nodes, by creation order.
    auto seq = [this](const NodeImpl* n) {
        auto it = m_sequence.find(n);
        // A node without a sequence number sorts after the numbered ones.
        return it == m_sequence.end() ? UINT64_MAX : it->second;
    };
    const uint64_t mine = seq(node);
    // Inserted before the first node created later: among sequence numbers 1, 2 and 5, a returning
    // 3 goes in front of 5.
    auto at = std::find_if(m_nodes.begin(), m_nodes.end(),
                           [&](const Ref<NodeImpl>& r) { return seq(r.get()) > mine; });
    m_nodes.insert(at, d.node);
    m_byName[node->name] = node;
    if (onCreate) onCreate(node);
    auto reconnect = [this](const Connection& c) {
        // Forced, so a connection made to the destination meanwhile is replaced. The status is
        // dropped: a connection that can no longer be made does not stop the node from returning.
        connect(PlugRef{c.src, c.srcAttr, c.srcIndex}, PlugRef{c.dst, c.dstAttr, c.dstIndex}, true);
    };
    for (const Connection& c : d.connections) {
        if (c.src->alive() && c.dst->alive()) {
            // The node itself has left m_detached, so a match here is the other end. If that end
            // is not detached either, it cannot return and the connection is dropped.
            reconnect(c);
        } else if (holds(m_detached, c.src) || holds(m_detached, c.dst)) {
            m_pending.push_back(c);  // the other end may come back later
        }
    }
    // Takes up connections left by earlier calls. If A fed B and A returns first, their connection
    // waits here until B returns.
    for (size_t i = 0; i < m_pending.size();) {
        // A copy, because the erase below invalidates the entry. After an erase the index stays,
        // as the next entry has moved into its place.
        const Connection c = m_pending[i];
        if (c.src->alive() && c.dst->alive()) {
            m_pending.erase(m_pending.begin() + static_cast<long>(i));
            reconnect(c);
        } else {
            ++i;
        }
    }
    return ZS::kSuccess;
}

void Graph::destroy(NodeImpl* node) {
    // Holds the node through the steps below, which take it out of every list that owns it, so
    // that the last call still has an object to work on.
    Ref<NodeImpl> keep(node);
    detach(node);
    eraseRef(m_detached, node);
    // A node in the scene can still have pending connections to detached ones; they must not
    // outlive it.
    m_pending.erase(
        std::remove_if(m_pending.begin(), m_pending.end(),
                       [&](const Connection& c) { return c.src == node || c.dst == node; }),
        m_pending.end());
    m_sequence.erase(node);
    node->destroy();
}

// Finds only nodes in the scene, since detach frees the name; gives null for any other.
NodeImpl* Graph::find(const std::string& name) const {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

ZStatus Graph::rename(NodeImpl* node, const std::string& requested, std::string& given) {
    if (!validName(requested))
        return ZStatus(ZS::kInvalidParameter, "'" + requested + "' is not a valid node name");
    if (node->locked) return ZStatus(ZS::kFailure, "node '" + node->name + "' is locked");
    if (requested == node->name) {
        given = requested;
        return ZS::kSuccess;
    }
    // The old name is freed before the new one is sought, so the node may get it back: with cube1
    // and cube2 taken, renaming cube3 to cube2 gives cube3 again. `given` tells the caller.
    forgetName(node->name);
    node->name = uniqueName(requested);
    m_byName[node->name] = node;
    given = node->name;
    return ZS::kSuccess;
}

// Finds the first connection that drives the plug, be it on the same attribute, on a parent that
// contains it or on one of its children.
Connection* Graph::incomingTo(const PlugRef& dst) const {
    for (Connection* c : dst.node->incoming) {
        Attribute* d = c->dstAttr;
        if (!(d == dst.attr || dst.attr->isDescendantOf(d) || d->isDescendantOf(dst.attr)))
            continue;
        // Two different elements of one array do not clash: a connection into element 5 is passed
        // over when element 2 is asked for. An unknown index on either side still counts as a
        // match.
        if (d->storageRoot == dst.attr->storageRoot && d->storageRoot->isArray() &&
            dst.element >= 0 && c->dstIndex >= 0 && c->dstIndex != dst.element)
            continue;
        return c;
    }
    return nullptr;
}

// Checks both plugs, settles the destination element, deals with an existing connection and only
// then links. `force` replaces a different incoming connection, but repeating the same one fails
// either way.
ZStatus Graph::connect(const PlugRef& src, const PlugRef& dstIn, bool force) {
    if (faults().shouldFail("connectAttr"))
        return ZStatus(ZS::kFailure, Faults::message("connectAttr"));
    if (!src.valid() || !dstIn.valid())
        return ZStatus(ZS::kInvalidParameter, "connectAttr: missing plug");
    PlugRef dst = dstIn;
    const std::string sn = plugName(src), dn = plugName(dst);
    if (src.node == dst.node && src.attr == dst.attr)
        return ZStatus(ZS::kFailure, "cannot connect '" + sn + "' to itself");
    if (!src.attr->flag(kReadable))
        return ZStatus(ZS::kFailure, "'" + sn + "' is not readable and cannot be a source");
    if (!dst.attr->flag(kWritable))
        return ZStatus(ZS::kFailure, "'" + dn + "' is not writable and cannot be a destination");
    if (!src.attr->flag(kConnectable) || !dst.attr->flag(kConnectable))
        return ZStatus(ZS::kFailure, "'" + sn + "' or '" + dn + "' is not connectable");
    // An array destination without an index takes the next free element.
    if (dst.attr->isArray() && dst.element < 0) {
        Slot* slot = dst.node->slotFor(dst.attr);
        // Starts after the last stored element and moves past connected indices that may have no
        // stored value yet. With elements 0 and 4 stored and a connection into 6, the new index is
        // 7; gaps are not filled.
        int next = 0;
        if (slot && !slot->elements.empty())
            next = static_cast<int>(slot->elements.back().index) + 1;
        for (Connection* c : dst.node->incoming)
            if (c->dstAttr == dst.attr && c->dstIndex >= next) next = c->dstIndex + 1;
        dst.element = next;
    }
    if (src.attr->isArray() && src.element < 0)
        return ZStatus(ZS::kFailure, "'" + sn + "' is an array; connect one of its elements");
    if (!sameShape(src.attr, dst.attr))
        return ZStatus(ZS::kFailure, "cannot connect '" + sn + "' (" + src.attr->typeName() +
                                         ") to '" + plugName(dst) + "' (" + dst.attr->typeName() +
                                         "): the values differ in shape");
    if (Connection* existing = incomingTo(dst)) {
        if (existing->src == src.node && existing->srcAttr == src.attr &&
            existing->srcIndex == src.element && existing->dstAttr == dst.attr &&
            existing->dstIndex == dst.element)
            return ZStatus(ZS::kFailure,
                           "'" + sn + "' is already connected to '" + plugName(dst) + "'");
        if (!force)
            return ZStatus(
                ZS::kFailure,
                "'" + plugName(dst) + "' already has an incoming connection from '" +
                    plugName(PlugRef{existing->src, existing->srcAttr, existing->srcIndex}) + "'");
        // This deletes `existing`, so it must not be used afterwards.
        disconnect(PlugRef{existing->src, existing->srcAttr, existing->srcIndex},
                   PlugRef{existing->dst, existing->dstAttr, existing->dstIndex});
    }
    // A null pointer is an error only for a plain attribute that has a size; arrays and attributes
    // of size zero may have no storage of their own.
    if (dst.node->valuePtr(dst.attr, dst.element, true) == nullptr && !dst.attr->isArray() &&
        dst.attr->size > 0)
        return ZStatus(ZS::kFailure, "cannot store a value in '" + plugName(dst) + "'");
    // The copy plan is worked out once from the two attributes and kept with the connection.
    auto* c = new Connection{src.node,
                             src.attr,
                             src.element,
                             dst.node,
                             dst.attr,
                             dst.element,
                             CopyPlan(src.attr, dst.attr)};
    dst.node->incoming.push_back(c);
    src.node->outgoing.push_back(c);
    dst.node->connectionsChanged();
    // The destination's old value no longer counts, so it is marked dirty before the change is
    // passed on.
    dst.node->markDirty(dst.attr, dst.element);
    propagateChange(dst.node, dst.attr, dst.element);
    return ZS::kSuccess;
}

// Removes the first connection that fits both plugs. A negative element in either plug matches any
// index.
ZStatus Graph::disconnect(const PlugRef& src, const PlugRef& dst) {
    if (!src.valid() || !dst.valid())
        return ZStatus(ZS::kInvalidParameter, "disconnectAttr: missing plug");
    for (size_t i = 0; i < dst.node->incoming.size(); ++i) {
        Connection* c = dst.node->incoming[i];
        if (c->src == src.node && c->srcAttr == src.attr &&
            (src.element < 0 || c->srcIndex == src.element) && c->dstAttr == dst.attr &&
            (dst.element < 0 || c->dstIndex == dst.element)) {
            // The destination keeps the value it last received, pulled now so it is current.
            dst.node->evaluate(c->dstAttr, c->dstIndex);
            auto& out = src.node->outgoing;
            out.erase(std::remove(out.begin(), out.end(), c), out.end());
            dst.node->incoming.erase(dst.node->incoming.begin() + static_cast<long>(i));
            // Copied out before the delete, and taken from the connection because `dst` may have
            // left its element open.
            PlugRef d{c->dst, c->dstAttr, c->dstIndex};
            delete c;
            d.node->connectionsChanged();
            // The value just pulled now stands as the plug's own; with its source gone there is
            // nothing left to pull.
            d.node->markClean(d.attr, d.element);
            propagateChange(d.node, d.attr, d.element);
            return ZS::kSuccess;
        }
    }
    return ZStatus(ZS::kFailure,
                   "'" + plugName(src) + "' is not connected to '" + plugName(dst) + "'");
}

void Graph::clear() {
    // Every node goes, newest first, as destroy() would take them one by one,
    // but without searching the node list for each (which made clearing a
    // large scene quadratic).
    std::vector<Ref<NodeImpl>> nodes;
    // Swapped out first, so the scene's list is already empty when the callbacks run.
    nodes.swap(m_nodes);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        NodeImpl* node = it->get();
        if (onRemove) onRemove(node);
        unlink(node, nullptr);
        node->setAlive(false);
        m_sequence.erase(node);
    }
    m_byName.clear();
    // The names are all free again, so numbering restarts at 1. m_nextSequence is not reset, which
    // keeps detached nodes in order if they return later.
    m_firstFree.clear();
    std::unordered_set<const NodeImpl*> gone;
    for (const Ref<NodeImpl>& n : nodes) gone.insert(n.get());
    m_pending.erase(
        std::remove_if(m_pending.begin(), m_pending.end(),
                       [&](const Connection& c) { return gone.count(c.src) || gone.count(c.dst); }),
        m_pending.end());
    // A second pass, so that by the time any node is destroyed all of them are unlinked and marked
    // as not alive.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) (*it)->destroy();
    prune();
}

// Exchanges the contents without calling onCreate or onRemove, and leaves those hooks with their
// own graph. The sequence map and its counter must move with the nodes, or reattach would misplace
// them.
void Graph::swapContents(Graph& other) {
    std::swap(m_nodes, other.m_nodes);
    std::swap(m_detached, other.m_detached);
    std::swap(m_gone, other.m_gone);
    std::swap(m_pending, other.m_pending);
    std::swap(m_sequence, other.m_sequence);
    std::swap(m_nextSequence, other.m_nextSequence);
    std::swap(m_byName, other.m_byName);
    std::swap(m_firstFree, other.m_firstFree);
}

void Graph::destroyIf(const std::function<bool(NodeImpl*)>& pred) {
    // Collected first, because destroy changes m_nodes and would upset a loop over it.
    std::vector<NodeImpl*> doomed;
    for (auto& n : m_nodes)
        if (pred(n.get())) doomed.push_back(n.get());
    for (NodeImpl* n : doomed) destroy(n);
    // Deleted nodes kept for undo go too: their code is about to be unloaded.
    prune();
    // Detached nodes that match are destroyed but moved to m_gone instead of being forgotten, so
    // reattach can recognise one that a Detached still holds and refuse it.
    std::vector<Ref<NodeImpl>> kept;
    for (Ref<NodeImpl>& n : m_detached) {
        if (pred(n.get())) {
            NodeImpl* g = n.get();
            m_pending.erase(
                std::remove_if(m_pending.begin(), m_pending.end(),
                               [&](const Connection& c) { return c.src == g || c.dst == g; }),
                m_pending.end());
            n->destroy();
            m_gone.push_back(n);
        } else {
            kept.push_back(n);
        }
    }
    m_detached = std::move(kept);
}

// --- plug paths -------------------------------------------------------------

PlugRef resolveAttributePath(NodeImpl* node, const std::string& path, std::string& error) {
    PlugRef ref;
    ref.node = node;
    size_t pos = 0;
    Attribute* current = nullptr;
    // A trailing dot leaves pos equal to the path's size, and the <= then gives one more turn that
    // looks up an empty name instead of ignoring the dot.
    while (pos <= path.size()) {
        size_t dot = path.find('.', pos);
        std::string token =
            path.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        int index = -1;
        size_t br = token.find('[');
        if (br != std::string::npos) {
            if (token.back() != ']') {
                error = "bad element index in '" + path + "'";
                return PlugRef{};
            }
            // In points[3] the bracket is at 6 and the token has 9 characters, so one character is
            // taken from position 7: 3.
            std::string num = token.substr(br + 1, token.size() - br - 2);
            char* end = nullptr;
            long v = std::strtol(num.c_str(), &end, 10);
            // Rejects an empty index, anything after the number, negatives and values too large
            // for the int below.
            if (num.empty() || *end || v < 0 || v > 0x7fffffff) {
                error = "bad element index '" + num + "' in '" + path + "'";
                return PlugRef{};
            }
            index = static_cast<int>(v);
            token = token.substr(0, br);
        }
        Attribute* next = nullptr;
        if (!current) {
            next = node->findAttribute(token);
        } else {
            for (auto& c : current->children)
                if (c->longName == token || c->shortName == token) next = c.get();
        }
        if (!next) {
            error = current ? "'" + current->longName + "' of node '" + node->name +
                                  "' has no child '" + token + "'"
                            : "node '" + node->name + "' has no attribute '" + token + "'";
            return PlugRef{};
        }
        if (index >= 0) {
            if (!next->isArray()) {
                error = "'" + next->longName + "' of node '" + node->name + "' is not an array";
                return PlugRef{};
            }
            // The element belongs to the whole reference, not to one level: points[3].x ends as
            // attribute x with element 3.
            ref.element = index;
        }
        current = next;
        if (dot == std::string::npos) break;
        pos = dot + 1;
    }
    // Set only once every part has been found; each failure above returns an empty PlugRef and
    // fills `error`.
    ref.attr = current;
    return ref;
}

// Splits at the first dot: cube1.tx gives node cube1 and attribute path tx. A path with nothing
// before or after that dot is refused.
PlugRef resolvePlug(const Graph& graph, const std::string& path, std::string& error) {
    size_t dot = path.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= path.size()) {
        error = "'" + path + "' is not a plug (expected node.attribute)";
        return PlugRef{};
    }
    std::string nodeName = path.substr(0, dot);
    NodeImpl* node = graph.find(nodeName);
    if (!node) {
        error = "no node named '" + nodeName + "'";
        return PlugRef{};
    }
    return resolveAttributePath(node, path.substr(dot + 1), error);
}

// Writes a plug as a path of long names that resolvePlug can read. An invalid plug gives a
// question mark, so messages can be built without checking first.
std::string plugName(const PlugRef& plug) {
    if (!plug.valid()) return "?";
    std::string out;
    std::vector<Attribute*> chain;
    for (Attribute* a = plug.attr; a; a = a->parent) chain.push_back(a);
    // The chain runs from the attribute up to its root, so it is read backwards. For x under the
    // array points with element 3, this yields points[3].x.
    for (size_t i = chain.size(); i-- > 0;) {
        if (!out.empty()) out += '.';
        out += chain[i]->longName;
        if (chain[i]->isArray() && plug.element >= 0) {
            out += '[';
            out += std::to_string(plug.element);
            out += ']';
        }
    }
    return plug.node->name + "." + out;
}

}  // namespace zinnor
