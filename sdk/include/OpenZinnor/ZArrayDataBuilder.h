// ZArrayDataBuilder: the elements of an array output, built before they are set.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZObject.h>

namespace zinnor {
struct ArrayBuilderElements;
}

/// A set of array elements, by logical index, for an array attribute, built
/// during `compute` and then handed to the output array in one step with
/// ZArrayDataHandle::set. The output then holds exactly the builder's elements:
/// elements it had that the builder lacks are dropped (their connections stay,
/// and give nothing until the element exists again).
///
/// Each element starts with the attribute's default value; `addElement` gives
/// an output handle to write it. Those handles write into the builder, not
/// into the node: they need no `setClean` (the array is marked clean as a
/// whole after `set`, with ZArrayDataHandle::setAllClean). A handle stays valid
/// while the builder lives and the element is not removed.
///
/// A builder holds references to the data objects stored in its elements (it
/// shares them with the output after `set`). It can be copied; the copy has
/// elements of its own.
///
/// Example, an array of new curves:
/// \code
///     ZArrayDataHandle out = block.outputArrayValue(outputCurves, &status);
///     ZArrayDataBuilder builder(outputCurves, count, &status);
///     for (int i = 0; i < count; ++i) {
///         ZDataHandle element = builder.addElement(i);
///         element.set(makeCurve(i));
///     }
///     out.set(builder);
///     out.setAllClean();
/// \endcode
///
/// Threading: the host's thread, inside `compute`.
class ZAPI ZArrayDataBuilder {
  public:
    /// A builder for no attribute: `addElement` fails.
    ZArrayDataBuilder();
    /// A builder for the array attribute `attribute`, with no elements.
    /// `initialSize` is how many elements are expected: room is made for that
    /// many (at most 65536 up front; more still fit), and a negative size counts
    /// as 0. When `status` is not null it receives kSuccess, or kInvalidParameter
    /// "not an array attribute" (the builder is then for no attribute).
    ZArrayDataBuilder(const ZObject& attribute, int initialSize, ZStatus* status = nullptr);
    ZArrayDataBuilder(const ZArrayDataBuilder& other);
    ZArrayDataBuilder& operator=(const ZArrayDataBuilder& other);
    ~ZArrayDataBuilder();

    /// The attribute the builder is for (null when none).
    ZObject attribute() const;
    /// Adds the element with logical index `index` (the attribute's default
    /// value), or finds it when it is there, and returns an output handle to
    /// write it. Fails with kFailure "the builder has no attribute" (a null
    /// handle).
    ZDataHandle addElement(unsigned index, ZStatus* status = nullptr);
    /// Adds an element after the last one (index 0 in an empty builder), as
    /// addElement.
    ZDataHandle addLast(ZStatus* status = nullptr);
    /// Removes the element with logical index `index`; kFailure "no element N"
    /// when there is none.
    ZStatus removeElement(unsigned index);
    /// Number of elements.
    unsigned elementCount() const;

  private:
    friend class ZArrayDataHandle;
    zinnor::ArrayBuilderElements* m_elements;
};
