// ZArrayDataHandle: walks the elements of an array attribute during compute.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZDataHandle.h>

namespace zinnor {
class NodeImpl;
class Attribute;
}  // namespace zinnor

/// A position in an array attribute's elements, which are sparse and kept in
/// logical-index order. Made by ZDataBlock::inputArrayValue (positioned on the
/// first element, inputs up to date) or outputArrayValue.
class ZAPI ZArrayDataHandle {
  public:
    ZArrayDataHandle();

    /// Number of existing elements.
    unsigned elementCount(ZStatus* status = nullptr) const;
    /// Logical index of the current element.
    unsigned elementIndex(ZStatus* status = nullptr) const;
    /// A handle on the current element (null when there is none).
    ZDataHandle inputValue(ZStatus* status = nullptr) const;
    ZDataHandle outputValue(ZStatus* status = nullptr) const;
    /// Moves to the next element; fails after the last.
    ZStatus next();
    /// Moves to the element with this logical index; fails if there is none.
    ZStatus jumpToElement(unsigned logicalIndex);
    /// Moves to the `position`-th element; fails past the end.
    ZStatus jumpToArrayElement(unsigned position);
    /// Output arrays: creates (or finds) the element with this logical index and
    /// returns its handle; existing handles of this array stay valid only until then.
    ZDataHandle addElement(unsigned logicalIndex, ZStatus* status = nullptr);
    /// Output arrays: removes every element whose index is not in [0, count) — so
    /// that an array rebuilt with fewer elements keeps none of the old ones.
    ZStatus truncate(unsigned count);
    /// Marks the array and all its elements clean.
    ZStatus setAllClean();
    /// Alias of setAllClean (the array as a whole).
    void setClean() { setAllClean(); }

  private:
    friend struct zinnor::ApiAccess;

    /// Host side.
    ZArrayDataHandle(zinnor::NodeImpl* node, zinnor::Attribute* attribute, bool output);

  private:
    zinnor::NodeImpl* m_node;
    zinnor::Attribute* m_attr;
    unsigned m_position;
    bool m_output;
};
