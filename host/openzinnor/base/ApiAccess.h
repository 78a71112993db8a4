// The host's one way to the host-side members of the SDK classes: handles made
// from host objects and read back, and the objects the host hands to plug-ins.
#pragma once

#include <OpenZinnor/Z3dView.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxContext.h>
#include <OpenZinnor/ZPxToolCommand.h>
#include <OpenZinnor/ZPxNode.h>
#include <OpenZinnor/ZSelectionList.h>

#include <string>
#include <vector>

namespace zinnor {

class Attribute;
class NodeImpl;
class PluginRecord;
struct ToolContextRecord;
class ObjectImpl;
struct Slot;
class SelectionList;

/// Befriended by the SDK classes; plug-ins have no use for it.
struct ApiAccess {
    /// A handle to `impl`, taking a reference.
    static ZObject object(ObjectHead* impl) { return ZObject(impl); }
    /// The object behind a handle (defined with ObjectImpl, base/Object.h).
    static ObjectImpl* impl(const ZObject& object);

    static NodeImpl* hostNode(const ZPxNode& node) { return node.hostNode(); }
    static void attachHostNode(ZPxNode& node, NodeImpl* host) { node.attachHostNode(host); }

    static ZDataBlock dataBlock(NodeHead* node) { return ZDataBlock(node); }
    /// A handle on `data`, the value of `attribute` (whose reader code is `reader`).
    static ZDataHandle dataHandle(NodeHead* node, const AttributeHead* attribute, int element,
                                  unsigned char* data, bool output, unsigned char reader) {
        return ZDataHandle(node, attribute, element, data, output, reader);
    }
    static NodeHead* node(const ZDataBlock& block) { return block.m_node; }
    static NodeHead* node(const ZDataHandle& handle) { return handle.m_node; }
    static const AttributeHead* attribute(const ZDataHandle& handle) { return handle.m_attr; }
    static int element(const ZDataHandle& handle) { return handle.m_element; }
    static unsigned char* rawData(const ZDataHandle& handle) { return handle.rawData(); }
    /// A handle on an array whose storage is `slot` (made with dg/Node.h's
    /// arrayHandle, which finds it).
    static ZArrayDataHandle arrayDataHandle(NodeHead* node, const AttributeHead* attribute,
                                            ArrayHead* slot, bool output) {
        return ZArrayDataHandle(node, attribute, slot, output);
    }
    /// The reader codes of ZDataHandle, for the host to give each attribute its own.
    using Reader = ZDataHandle::Reader;

    static ZPlug plug(const ZObject& node, const ZObject& attribute, int element) {
        return ZPlug(node, attribute, element);
    }
    /// A plug that refers to `node` and `attribute` without holding them, for
    /// a caller that keeps both alive for as long as the plug exists (the
    /// plug handed to compute). Copies of it hold their objects as usual.
    static ZPlug borrowedPlug(ObjectHead* node, ObjectHead* attribute, int element) {
        return ZPlug(ZPlug::kBorrowed, node, attribute, element);
    }
    static int elementIndex(const ZPlug& plug) { return plug.elementIndex(); }
    static const ObjectHead* plugNode(const ZPlug& plug) { return plug.m_node.m_impl; }
    static const ObjectHead* plugAttribute(const ZPlug& plug) { return plug.m_attribute.m_impl; }
    /// Makes `object` let go of its object without releasing a reference (the
    /// end of a borrowed handle).
    static void forget(ZObject& object) { object.m_impl = nullptr; }

    static void addArg(ZArgList& args, const std::string& text, bool isFlag, bool isNumber) {
        args.addArg(text, isFlag, isNumber);
    }

    // --- the scene hierarchy and selection ---------------------------------------
    /// A path's nodes: the world first, then each node down the route.
    static std::vector<ZObject>& pathNodes(ZDagPath& path) { return path.m_nodes; }
    static const std::vector<ZObject>& pathNodes(const ZDagPath& path) { return path.m_nodes; }
    static SelectionList& selectionList(const ZSelectionList& list) { return *list.m_list; }

    // --- views -------------------------------------------------------------------------
    static Z3dView view(ObjectHead* host) {
        Z3dView v;
        v.m_view = ZObject(host);
        return v;
    }
    static ObjectImpl* viewImpl(const Z3dView& view) { return impl(view.m_view); }

    // --- tool contexts and their commands ------------------------------------------------
    static ToolContextRecord*& contextRecord(ZPxContext& context) { return context.m_record; }
    static ToolContextRecord* contextRecord(const ZPxContext& context) { return context.m_record; }
    static void madeByHost(ZPxToolCommand& command, PluginRecord* owner) {
        command.m_owner = owner;
        command.m_madeByHost = true;
    }
    static PluginRecord* toolCommandOwner(const ZPxToolCommand& command) { return command.m_owner; }
    static bool argIsNumber(const ZArgList& args, unsigned index) {
        return index < args.m_args.size() && args.m_args[index].isNumber;
    }
};

/// A handle to a host object (the usual way the host makes one).
inline ZObject handleOf(ObjectHead* impl) {
    return ApiAccess::object(impl);
}

}  // namespace zinnor
