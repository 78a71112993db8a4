// ZTypeId: the identifier of a node type or data type.
#pragma once

#include <Foundation/ZApi.h>

/// A 32-bit type identifier, given to ZFnPlugin::registerNode and
/// registerData. Node types and data types share one id namespace; the host's
/// messages show ids in hexadecimal ("0x81006"). Id 0 is what ZPxNode::typeId
/// and ZFnDependencyNode::typeId answer when there is no node. A plain value.
///
/// Each plug-in type needs an id of its own, fixed for good: scene files and
/// the registries know a type by it. Plug-ins keep it as a static of the node
/// or data class:
/// \code
///     ZTypeId CheckerNode::id(0x81006);
/// \endcode
class ZAPI ZTypeId {
  public:
    /// Id 0.
    ZTypeId() : m_id(0) {}
    /// The id `id`.
    explicit ZTypeId(unsigned id) : m_id(id) {}
    /// The number.
    unsigned id() const { return m_id; }
    /// Whether the numbers are equal.
    bool operator==(const ZTypeId& other) const { return m_id == other.m_id; }
    bool operator!=(const ZTypeId& other) const { return m_id != other.m_id; }

  private:
    unsigned m_id;
};
