// The dependency graph of the scene: its nodes, their names and the connections
// between them.
#pragma once

#include "dg/Node.h"

#include <Foundation/ZStatus.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zinnor {

/// A plug as the graph sees it.
struct PlugRef {
    NodeImpl* node = nullptr;
    Attribute* attr = nullptr;
    int element = -1;
    bool valid() const { return node && attr; }
};

class Graph {
  public:
    Graph();
    ~Graph();

    /// Creates a node of `type`, named `requested` made unique (or after the type).
    ZStatus create(NodeType* type, const std::string& requested, Ref<NodeImpl>& out);
    /// Removes a node from the scene with its connections; the node stays alive
    /// (detached) as long as someone holds it, so that undo can put it back.
    struct Detached {
        Ref<NodeImpl> node;
        std::vector<Connection> connections;
        std::vector<Ref<NodeImpl>> peers;  ///< the other ends of `connections`, kept valid
    };
    Detached detach(NodeImpl* node);
    /// Puts a detached node back, under its old name if it is free, with its
    /// connections to the peers still in the scene. Fails for a node destroyed
    /// since (its plug-in unloaded).
    ZStatus reattach(Detached& detached);
    /// Removes a node and destroys it.
    void destroy(NodeImpl* node);

    NodeImpl* find(const std::string& name) const;
    const std::vector<Ref<NodeImpl>>& nodes() const { return m_nodes; }
    /// A name made unique: `base` if free, else base (without trailing digits) + the next number.
    std::string uniqueName(const std::string& base) const;
    ZStatus rename(NodeImpl* node, const std::string& requested, std::string& given);

    /// Connects an output plug to an input plug. Checks: both exist, the source
    /// is readable, the destination writable and connectable, the shapes match,
    /// and the destination is free (unless `force`, which replaces its source).
    ZStatus connect(const PlugRef& src, const PlugRef& dst, bool force = false);
    ZStatus disconnect(const PlugRef& src, const PlugRef& dst);
    /// The connection into `dst` (or an ancestor or descendant of it), if any.
    Connection* incomingTo(const PlugRef& dst) const;

    /// Deletes every node (the scene becomes empty).
    void clear();
    /// Exchanges everything the two graphs hold (nodes, names, nodes kept for
    /// undo); the hooks stay with each graph. Opening a scene file builds the new
    /// scene in a graph of its own and swaps it in only when all of it was read.
    void swapContents(Graph& other);
    /// Destroys every node whose type satisfies `pred` (a plug-in unloading),
    /// detached ones (held for undo) included.
    void destroyIf(const std::function<bool(NodeImpl*)>& pred);
    /// The nodes destroyed with their plug-in that something (an undo step)
    /// still holds; their types must outlive them.
    const std::vector<Ref<NodeImpl>>& heldGoneNodes() {
        prune();
        return m_gone;
    }

    /// Called after a node is created or before one is removed (the DAG keeps its tree).
    std::function<void(NodeImpl*)> onCreate;
    std::function<void(NodeImpl*)> onRemove;

  private:
    void unlink(NodeImpl* node, std::vector<Connection>* saved);
    /// Forgets detached and gone nodes that nobody else holds any more.
    void prune();
    std::vector<Ref<NodeImpl>> m_nodes;     ///< in creation order
    std::vector<Ref<NodeImpl>> m_detached;  ///< out of the scene, may come back
    std::vector<Ref<NodeImpl>> m_gone;      ///< detached, then destroyed with their code
    /// Connections between two detached nodes, made again once both are back
    /// (whichever comes back first).
    std::vector<Connection> m_pending;
    /// Creation order of every node the graph made, so that a node put back
    /// takes its old place.
    std::map<const NodeImpl*, uint64_t> m_sequence;
    uint64_t m_nextSequence = 0;
    std::map<std::string, NodeImpl*> m_byName;
    /// Per name stem, a number n such that stem1 ... stem(n-1) are all taken: where
    /// uniqueName starts counting, so that making many nodes of one base name stays
    /// linear. Lowered when a numbered name is given up.
    mutable std::map<std::string, unsigned> m_firstFree;

    /// Takes `name` out of the name index.
    void forgetName(const std::string& name);
};

/// Resolves "node.attr", "node.attr[2].child", long or short names. On failure
/// returns an invalid PlugRef and sets `error`.
PlugRef resolvePlug(const Graph& graph, const std::string& path, std::string& error);
/// The attribute part alone ("attr[2].child") on a given node.
PlugRef resolveAttributePath(NodeImpl* node, const std::string& path, std::string& error);
/// "node.attr[2].child" with long names.
std::string plugName(const PlugRef& plug);

}  // namespace zinnor
