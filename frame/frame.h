// The plug-in frame: the entry and exit protocol every deliverable follows.
//
// A deliverable describes what it registers in a Registration and hands it to
// initialize()/uninitialize() from its two entry points. The five variants
// differ only in how failures are reported and whether the render-node window
// is refreshed; the differences between deliverables (refresh spacing, table
// set-up, order of a two-part removal) are fields of the Registration.
//
// A node type whose initialize returns a failure makes its registration fail
// with that status; the load then fails, and the host removes everything the
// plug-in registered, so that no type is left with only part of its attributes.
#pragma once

#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPxNode.h>

namespace frame {

enum class Variant {
    RenderNode,  ///< register, refresh the render-node window, succeed unless registration failed
    Classified,  ///< register with a classification, send nothing
    Reporting,   ///< print a failed call with perror and return its status; two parts roll back
    Plain,       ///< return the host's status silently
    Script       ///< register, then run an interface procedure of the command language
};

enum class Kind { Node, Command, ContextCommand, Data, IkSolver };

/// One thing a deliverable registers.
struct Item {
    Kind kind = Kind::Node;
    const char* name = nullptr;  ///< node/data type, command, context command or solver name
    unsigned typeId = 0;         ///< node and data types
    ZCreatorFunction creator = nullptr;
    ZInitializeFunction initialize = nullptr;  ///< node types
    int nodeKind = ZPxNode::kDependNode;
    const char* classification = nullptr;  ///< render nodes only
    const char* toolName = nullptr;        ///< context commands that come with a tool command
    ZCreatorFunction toolCreator = nullptr;
};

Item node(const char* name, unsigned typeId, ZCreatorFunction creator,
          ZInitializeFunction initialize, int nodeKind = ZPxNode::kDependNode,
          const char* classification = nullptr);
Item command(const char* name, ZCreatorFunction creator);
Item contextCommand(const char* name, ZCreatorFunction creator, const char* toolName = nullptr,
                    ZCreatorFunction toolCreator = nullptr);
Item data(const char* name, unsigned typeId, ZCreatorFunction creator);
Item ikSolver(const char* name, ZCreatorFunction creator);

/// Everything a deliverable's entry points need.
struct Registration {
    Variant variant = Variant::Reporting;
    const char* vendor = "Brackenfold - Example";
    const char* version = "1.0";
    Item first;
    Item second;  ///< a second registration (two-part deliverables), kind Node with no name when
                  ///< unused
    /// Two-part deliverables: remove in registration order (node, then command)
    /// instead of the reverse (command, then data type).
    bool removeInRegistrationOrder = false;
    /// Render-node frame: one blank, not two, between ')' and '{' of the refresh text.
    bool oneBlankRefresh = false;
    /// Render-node frame: one-time set-up of the deliverable's tables, run after the
    /// refresh text and before success is returned; nothing undoes it at unload.
    void (*setup)() = nullptr;
    /// Script frame: the procedures run at load and at unload.
    const char* loadProcedure = nullptr;
    const char* unloadProcedure = nullptr;
};

ZStatus initialize(const ZObject& plugin, const Registration& registration);
ZStatus uninitialize(const ZObject& plugin, const Registration& registration);

}  // namespace frame
