// Node types: the attributes and dependencies a registered type declares, and
// what the host derives from them for evaluation.
#pragma once

#include "dg/Attribute.h"

#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPxNode.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zinnor {

class PluginRecord;
class NodeImpl;

/// Who registered something, with the texts of the plug-in function set used.
struct Owner {
    PluginRecord* plugin = nullptr;  ///< null for the host's own registrations
    std::string vendor;
    std::string version;
    std::string apiVersion;
};

/// What the evaluation path needs of one attribute on a node, found once when
/// the type is finalised (and, for a node's dynamic attributes, when they are
/// added): where its value and its clean state live, and how handles read it.
/// The layout is the SDK's, so that inline members can read it.
using AttrEntry = ValueEntry;

/// The attribute of an entry.
inline Attribute* attributeOf(const AttrEntry& e) {
    return attributeFrom(e.attr);
}

class NodeType {
  public:
    NodeType(std::string name, unsigned id, ZCreatorFunction creator,
             ZInitializeFunction initialize, int kind);
    ~NodeType();

    std::string name;
    unsigned id;
    ZCreatorFunction creator;
    ZInitializeFunction initialize;
    int kind;  ///< ZPxNode::Type
    bool hasClassification = false;
    std::string classification;
    Owner owner;
    ZFn::Type apiType = ZFn::kPluginDependNode;
    std::vector<ZFn::Type> alsoKinds;  ///< further kinds hasFn answers true for
    bool dag = false;                  ///< instances live in the DAG (transforms, shapes, locators)
    bool registered = true;            ///< false once deregistered (instances may still exist)

    std::vector<Ref<Attribute>> attributes;                       ///< in the order they were added
    std::vector<std::pair<Attribute*, Attribute*>> affectsPairs;  ///< in declaration order
    std::vector<Attribute*> roots;                                ///< storage roots, by slot
    std::vector<Attribute*> computedAttrs;  ///< every attribute `computed` is true for
    /// The computed attributes stored in array elements (the per-sample reset
    /// dirties them one by one; the others through the node's sample epoch).
    std::vector<Attribute*> computedInArrays;
    /// The evaluation table, one entry per attribute by index (dense; a node's
    /// dynamic attributes continue the indices in a table of the node's own).
    std::vector<AttrEntry> table;
    /// Clean stamps a node of the type keeps for its attributes outside arrays.
    uint32_t stateCount = 0;
    /// By stamp: whether the attribute there is computed.
    std::vector<uint8_t> computedStates;
    bool finalized = false;

    /// What a change of attribute i dirties, derived from the declared
    /// dependencies with compounds and arrays taken into account.
    struct Closure {
        std::vector<Attribute*> related;  ///< the attribute, its ancestors and descendants
        std::vector<Attribute*> targets;  ///< everything to mark dirty on this node
    };
    const Closure& closure(const Attribute* a) const { return m_closures[a->index]; }

    Attribute* findAttribute(const std::string& name) const;
    /// Adds an attribute (and its children) while the type initialises.
    ZStatus addAttribute(Attribute* a);
    ZStatus addAffects(Attribute* from, Attribute* to);
    /// Fixes the layout and derives the evaluation tables; called after `initialize`.
    void finalize();

  private:
    ZStatus addOne(Attribute* a);
    std::map<std::string, Attribute*> m_byLong;
    std::map<std::string, Attribute*> m_byShort;
    std::vector<Closure> m_closures;
    /// Compounds of children added without them, kept alive until `finalize` adds them.
    std::vector<Ref<Attribute>> m_heldParents;
};

/// The relatives whose values change with `a`: itself, its ancestors and its descendants.
void relatedAttributes(Attribute* a, std::vector<Attribute*>& out);

/// Fills the entries of the attributes in `roots` (laid out storage roots, in
/// slot order from `firstSlot`) that belong to `type` (or, with no type, are
/// dynamic attributes of `node`), giving the stamps of those outside arrays
/// consecutive numbers from `firstState`. Entries go to `table` at each
/// attribute's index less `indexBase`. Returns the next free stamp.
uint32_t buildEntries(const std::vector<Attribute*>& roots, uint32_t firstSlot, uint32_t firstState,
                      const NodeType* type, const NodeImpl* node, int indexBase, uint8_t extraFlags,
                      std::vector<AttrEntry>& table);

}  // namespace zinnor
