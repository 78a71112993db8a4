// Node types: the attributes and dependencies a registered type declares, and
// what the host derives from them for evaluation.
#pragma once

#include "dg/Attribute.h"

#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZPxNode.h>

#include <map>
#include <string>
#include <vector>

namespace zinnor {

class PluginRecord;

/// Who registered something, with the texts of the plug-in function set used.
struct Owner {
    PluginRecord* plugin = nullptr;  ///< null for the host's own registrations
    std::string vendor;
    std::string version;
    std::string apiVersion;
};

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

}  // namespace zinnor
