// ZDataBlock: a node's values as `compute` sees them.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZObject.h>

class ZPlug;

/// The data block the host passes to ZPxNode::compute: the node's own storage,
/// with the evaluation rules applied when a value is read.
///
/// Lifetime: made by the host for one `compute` call and valid during that call
/// only, like every handle obtained from it; do not keep either. A plug-in
/// never makes a data block.
///
/// Reading and writing: `inputValue` and `inputArrayValue` bring the value up to
/// date first (a connected input is pulled from its source, a dirty computed
/// attribute of this node is computed) and give a handle to read;
/// `outputValue` and `outputArrayValue` give a handle to write, with no
/// evaluation. After writing an output, mark it clean (`setClean` here or on the
/// handle); see ZPxNode::compute for what the host does otherwise.
///
/// Every call here takes an attribute (or a plug) of this block's node: one of
/// its type's attributes or one of its dynamic attributes. A plug of any other
/// node is refused ("the plug is not on this node").
///
/// Threading: the host's thread, inside `compute`.
///
/// Example, the body of a compute that reads two inputs and writes a colour:
/// \code
///     ZStatus status;
///     const float u = block.inputValue(uCoord, &status).asFloat();
///     if (!status) return status;
///     const ZFloatVector c = block.inputValue(color1).asFloatVector();
///     ZDataHandle out = block.outputValue(outColor);
///     out.asFloatVector() = c * u;
///     out.setClean();
///     return ZS::kSuccess;
/// \endcode
class ZAPI ZDataBlock {
  public:
    /// A handle to read an up-to-date value of `attribute`. Before the handle is
    /// made, a connected input is evaluated from its source and copied in, and a
    /// dirty computed attribute of this node is computed (a nested `compute`
    /// call). Whether that evaluation succeeded is not reported: after a failed
    /// compute the handle shows the stored value.
    ///
    /// A child of an array attribute asked for without an element reads the first
    /// element. On success `status` (when not null) receives kSuccess. On failure
    /// the handle is null (its readers give zero scratch values and count a host
    /// warning) and `status` receives kInvalidParameter with:
    /// - "the attribute is not on this node" for a null handle, another object, or
    ///   an attribute of another type;
    /// - "'x' is an array; use an array handle" for an array attribute (use
    ///   inputArrayValue);
    /// - "'x' has no such element" for a child of an array with no elements;
    /// and with kFailure "'x' holds no data" for a typed attribute whose value
    /// holds no data object (nothing connected and no default, or a source that
    /// holds none): such an input cannot be read.
    ///
    /// Cost: inline for the common read, a number, compound or matrix of the
    /// node's type outside arrays that is clean, with no status asked for (a
    /// few loads and compares); anything else calls into the host.
    ZDataHandle inputValue(const ZObject& attribute, ZStatus* status = nullptr) {
        const zinnor::AttributeHead* a = attribute.m_impl ? attribute.m_impl->m_attribute : nullptr;
        const zinnor::NodeHead* n = m_node;
        if (a && !status && a->owner == n->type) {
            const zinnor::ValueEntry& e = n->table[a->index];
            if ((e.flags & (zinnor::ValueEntry::kValue | zinnor::ValueEntry::kTyped)) ==
                    zinnor::ValueEntry::kValue &&
                (n->stamps[e.state] >= n->epoch || n->rootStamps[e.root] >= n->epoch))
                return ZDataHandle(m_node, a, -1, n->rootData[e.root] + e.offset, false, e.reader);
        }
        return made(a, input(attribute, status), false);
    }
    /// The same for a plug of this node: its attribute at its element index (an
    /// element plug, or a child of one, reads that element). An element that
    /// does not exist is not created: the call fails with "'x' has no such
    /// element". A plug of another node fails with kInvalidParameter "the plug
    /// is not on this node".
    ZDataHandle inputValue(const ZPlug& plug, ZStatus* status = nullptr);
    /// A handle to write `attribute`'s value, with no evaluation: its readers
    /// return writable references into the node's storage, and its `set` calls
    /// store values. Fails as inputValue does (kInvalidParameter, null handle).
    /// Inline for an attribute of the node's type outside arrays.
    ZDataHandle outputValue(const ZObject& attribute, ZStatus* status = nullptr) {
        const zinnor::AttributeHead* a = attribute.m_impl ? attribute.m_impl->m_attribute : nullptr;
        const zinnor::NodeHead* n = m_node;
        if (a && !status && a->owner == n->type) {
            const zinnor::ValueEntry& e = n->table[a->index];
            if (e.flags & zinnor::ValueEntry::kValue)
                return ZDataHandle(m_node, a, -1, n->rootData[e.root] + e.offset, true, e.reader);
        }
        return made(a, output(attribute, status), true);
    }
    /// The same for a plug of this node (another node's fails as inputValue's
    /// does); an element plug's element is created when it does not exist yet.
    ZDataHandle outputValue(const ZPlug& plug, ZStatus* status = nullptr);
    /// A handle to walk the elements of an array input, positioned on the first
    /// element (by logical index). When the array is dirty, every connected
    /// element is first pulled from its source and, when the array is computed
    /// on this node, `compute` is called for it. Fails with kInvalidParameter
    /// "not an array attribute of this node" (null handle) for anything but an
    /// array attribute of this node.
    ///
    /// Cost: inline for an array of the node's type that is clean, with no
    /// status asked for.
    ZArrayDataHandle inputArrayValue(const ZObject& attribute, ZStatus* status = nullptr) {
        const zinnor::AttributeHead* a = attribute.m_impl ? attribute.m_impl->m_attribute : nullptr;
        const zinnor::NodeHead* n = m_node;
        if (a && !status && a->owner == n->type) {
            const zinnor::ValueEntry& e = n->table[a->index];
            if ((e.flags & zinnor::ValueEntry::kArray) && !n->arrayDirty[a->index])
                return ZArrayDataHandle(m_node, a, n->arrays[e.slot], false);
        }
        return inputArray(attribute, status);
    }
    /// A handle to write the elements of an array output, with no evaluation;
    /// positioned on the first element. Fails as inputArrayValue does.
    ZArrayDataHandle outputArrayValue(const ZObject& attribute, ZStatus* status = nullptr);

    /// Marks `plug` (its attribute at its element index) and its descendants
    /// clean. When it lies in an array element and no element of the array is
    /// dirty any more, the array becomes clean too. Fails with kInvalidParameter
    /// "the plug is not on this node" for a plug of another node or with an
    /// attribute that is not this node's.
    ZStatus setClean(const ZPlug& plug);
    /// Marks `attribute` and its descendants clean; inside an array, in every
    /// element. Fails with kInvalidParameter "the attribute is not on this node".
    ZStatus setClean(const ZObject& attribute);
    /// Whether `attribute` is clean (not waiting for an evaluation). An attribute
    /// inside an array is clean when it is clean in every element. On failure
    /// returns false and `status` receives kInvalidParameter "the attribute is
    /// not on this node".
    bool isClean(const ZObject& attribute, ZStatus* status = nullptr) const;
    /// Whether `plug` (its attribute at its element index) is clean; a missing
    /// element counts as clean. On failure returns false and `status` receives
    /// kInvalidParameter "the plug is not on this node".
    bool isClean(const ZPlug& plug, ZStatus* status = nullptr) const;

  private:
    friend struct zinnor::ApiAccess;

    /// Host side.
    explicit ZDataBlock(zinnor::NodeHead* node) : m_node(node) {}
    /// Where a value is, as the host's inputValue and outputValue find it
    /// (small enough to come back in registers): null data for a failure.
    struct Found {
        unsigned char* data;
        int element;
    };
    Found input(const ZObject& attribute, ZStatus* status);
    ZArrayDataHandle inputArray(const ZObject& attribute, ZStatus* status);
    Found output(const ZObject& attribute, ZStatus* status);
    ZDataHandle made(const zinnor::AttributeHead* a, Found f, bool output) const {
        if (!f.data) return ZDataHandle();
        return ZDataHandle(m_node, a, f.element, f.data, output, a->reader);
    }

  private:
    zinnor::NodeHead* m_node;
};
