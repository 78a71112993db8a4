// ZDataBlock: a node's values as `compute` sees them.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZObject.h>

class ZPlug;

namespace zinnor {
class NodeImpl;
}

/// The data block the host passes to `compute`: the node's storage with the
/// evaluation rules applied. Made by the host; valid during that call only.
class ZAPI ZDataBlock {
  public:
    /// An up-to-date input: a connected input is first evaluated from its source;
    /// a dirty computed attribute of this node is computed first.
    ZDataHandle inputValue(const ZObject& attribute, ZStatus* status = nullptr);
    ZDataHandle inputValue(const ZPlug& plug, ZStatus* status = nullptr);
    /// A handle to write an output (no evaluation).
    ZDataHandle outputValue(const ZObject& attribute, ZStatus* status = nullptr);
    ZDataHandle outputValue(const ZPlug& plug, ZStatus* status = nullptr);
    /// An array input, every connected element up to date, positioned on the first element.
    ZArrayDataHandle inputArrayValue(const ZObject& attribute, ZStatus* status = nullptr);
    ZArrayDataHandle outputArrayValue(const ZObject& attribute, ZStatus* status = nullptr);

    /// Marks that plug and its descendants clean.
    ZStatus setClean(const ZPlug& plug);
    ZStatus setClean(const ZObject& attribute);
    bool isClean(const ZObject& attribute, ZStatus* status = nullptr) const;
    bool isClean(const ZPlug& plug, ZStatus* status = nullptr) const;

  private:
    friend struct zinnor::ApiAccess;

    /// Host side.
    explicit ZDataBlock(zinnor::NodeImpl* node) : m_node(node) {}

  private:
    zinnor::NodeImpl* m_node;
};
