// ZArrayDataHandle: walks the elements of an array attribute during compute.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZDataHandle.h>

#include <cstdint>

class ZArrayDataBuilder;

namespace zinnor {

/// One element of an array as the inline members see it: its bytes and its
/// logical index. Host-owned layout (see AttributeHead).
struct ElementRef {
    unsigned char* data;
    uint32_t index;
};

/// An array attribute's elements in a node, in logical-index order, kept
/// current by the host whenever elements are made or removed. Host-owned
/// layout (see AttributeHead).
struct ArrayHead {
    const ElementRef* elements = nullptr;
    uint32_t count = 0;
};

}  // namespace zinnor

/// A position in the elements of an array attribute of a node.
///
/// Elements are sparse: each has a logical index (the `[i]` of
/// "lightDataArray[3]"), only the elements that were set, connected or added
/// exist, and they are kept in logical-index order. The handle walks them in that
/// order; its position counts existing elements (0 is the first one, whatever
/// its logical index).
///
/// Made by ZDataBlock::inputArrayValue (inputs up to date, positioned on the
/// first element) or ZDataBlock::outputArrayValue (positioned on the first
/// element); a default-constructed handle refers to no array and its calls fail
/// with kFailure "no array". Valid during the `compute` call that made it.
///
/// The element handles it gives are valid until elements of the array are
/// added or removed (`addElement`, `truncate`); get them again afterwards.
///
/// Cost: the array's storage is found once, when the handle is made; walking
/// it (elementCount, elementIndex, inputValue, outputValue, next) is inline and
/// checks only the position, unless a status is asked for.
///
/// Threading: the host's thread, inside `compute`.
///
/// Example, summing the intensities of the lights a shader receives:
/// \code
///     ZArrayDataHandle lights = block.inputArrayValue(lightDataArray, &status);
///     if (!status) return status;
///     ZFloatVector sum;
///     const unsigned count = lights.elementCount();
///     for (unsigned k = 0; k < count; ++k) {
///         sum += lights.inputValue().child(lightIntensity).asFloatVector();
///         if (!lights.next()) break;  // fails after the last element
///     }
/// \endcode
class ZAPI ZArrayDataHandle {
  public:
    /// A handle on no array.
    ZArrayDataHandle();

    /// Number of existing elements (not the highest logical index). Returns 0
    /// and fails with kFailure "no array" for a handle on no array.
    unsigned elementCount(ZStatus* status = nullptr) const {
        if (m_array && !status) return m_array->count;
        return count(status);
    }
    /// Logical index of the current element. Returns 0 and fails with kFailure
    /// "no current element" when the array is empty, the handle has moved past
    /// the last element, or there is no array.
    unsigned elementIndex(ZStatus* status = nullptr) const {
        if (m_array && !status && m_position < m_array->count)
            return m_array->elements[m_position].index;
        return index(status);
    }
    /// A handle to read the current element (the array was brought up to date
    /// when this handle was made; nothing is evaluated here). Returns a null
    /// handle and fails with kFailure "no current element" as elementIndex does.
    ZDataHandle inputValue(ZStatus* status = nullptr) const { return current(status, false); }
    /// A handle to write the current element; fails as inputValue does.
    ZDataHandle outputValue(ZStatus* status = nullptr) const { return current(status, true); }
    /// Moves to the next element. Fails with kFailure and no message of its own
    /// (errorString "failure") when the current element is the last one, and the
    /// handle is then past the end; this is the normal way out of a loop.
    ZStatus next() {
        if (!m_array) return ZS::kFailure;
        if (m_position + 1 >= m_array->count) {
            m_position = m_array->count;
            return ZS::kFailure;  // no message: walking off the end is the normal way out
        }
        ++m_position;
        return ZS::kSuccess;
    }
    /// Moves to the element with this logical index. Fails with kFailure "no
    /// element N" when there is none (the position does not change), or "no
    /// array".
    ZStatus jumpToElement(unsigned logicalIndex);
    /// Moves to the `position`-th existing element (0-based). Fails with
    /// kFailure "no element at position N" past the end or with no array (the
    /// position does not change).
    ZStatus jumpToArrayElement(unsigned position);
    /// For output arrays: creates the element with this logical index, with the
    /// attribute's default values, or finds it when it exists, and returns an
    /// output handle on it. The current position stays the same number, so it may
    /// now be on another element; element handles got before are no longer
    /// valid. A new element of a computed array starts dirty: write it and mark
    /// it clean. Fails with kFailure "no array" (null handle).
    ZDataHandle addElement(unsigned logicalIndex, ZStatus* status = nullptr);
    /// For output arrays: removes every element whose logical index is `count`
    /// or more, with the connections into or out of them, so that an array
    /// rebuilt with fewer elements keeps none of the old ones. Element handles
    /// got before are no longer valid. Fails with kFailure "no array".
    ZStatus truncate(unsigned count);
    /// Marks the array and every element (and everything in them) clean. Fails
    /// with kFailure "no array".
    ZStatus setAllClean();
    /// The same as setAllClean, for the array as a whole (the status is dropped).
    void setClean() { setAllClean(); }

    // --- array data builders ------------------------------------------------
    // (ZArrayDataBuilder.h; implemented with the builder.)

    /// For output arrays: the array takes the builder's elements, with their
    /// values, and only those (elements the builder lacks are dropped; their
    /// connections stay). The elements are left as the builder had them: mark
    /// the array clean afterwards (setAllClean). The position goes back to the
    /// first element. Fails with kFailure "no array", or kInvalidParameter "the
    /// builder is for 'x', not 'y'" when it was made for another attribute.
    ZStatus set(const ZArrayDataBuilder& builder);

  private:
    friend struct zinnor::ApiAccess;
    friend class ZDataBlock;

    /// Host side.
    ZArrayDataHandle(zinnor::NodeHead* node, const zinnor::AttributeHead* attribute,
                     zinnor::ArrayHead* array, bool output)
        : m_node(node), m_attr(attribute), m_array(array), m_position(0), m_output(output) {}
    /// The calls with a status to set, or no array, in the host.
    unsigned count(ZStatus* status) const;
    unsigned index(ZStatus* status) const;
    ZDataHandle element(ZStatus* status, bool output) const;
    ZDataHandle current(ZStatus* status, bool output) const {
        if (m_array && !status && m_position < m_array->count) {
            const zinnor::ElementRef& e = m_array->elements[m_position];
            return ZDataHandle(m_node, m_attr, static_cast<int>(e.index), e.data, output,
                               m_attr->reader);
        }
        return element(status, output);
    }

  private:
    zinnor::NodeHead* m_node;
    const zinnor::AttributeHead* m_attr;
    zinnor::ArrayHead* m_array;  ///< the array's elements in the node (its storage)
    unsigned m_position;
    bool m_output;
};
