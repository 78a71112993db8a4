// ZPlug: one attribute of one node, possibly an array element or a child of one.
#pragma once

#include <Foundation/ZAngle.h>
#include <Foundation/ZApi.h>
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZTime.h>
#include <OpenZinnor/ZDGContext.h>
#include <OpenZinnor/ZObject.h>

class ZPlugArray;
class ZPxData;

/// A plug names a value of a node: node, attribute and, for arrays, the element's
/// logical index (for a child of an array element, the element's index).
///
/// A plug is a small value: it holds handles to its node and attribute (so both
/// stay valid while it exists) and checks nothing when it is made. Calls that
/// need the value check then that the node is alive and the attribute is on it,
/// and fail with kInvalidParameter "the plug is null" otherwise. (The plug the
/// host hands to ZPxNode::compute is valid for that call only and holds no
/// references of its own; a copy of it is an ordinary plug.)
///
/// Comparing with an attribute: `plug == attribute` is true exactly when the
/// plug's attribute is that attribute record: a compound plug is not equal to
/// its child, nor a child to its parent; node and element index are ignored.
/// This is how `compute` tells which output it was asked for.
///
/// Values: `getValue` evaluates first: a dirty computed plug is computed, a
/// connected input is brought up to date from its source. It may be called
/// anywhere on the host's thread, inside `compute` and `draw` included (the
/// calls nest). `setValue` stores a value and dirties what depends on it, on
/// this node and downstream through connections; it refuses what the `setAttr`
/// command refuses (an attribute that is not writable, a destination a
/// connection feeds), and it is not undoable (`setAttr` is). Numbers are
/// converted between the plug's type and the call's: integers are truncated
/// toward zero and saturate, booleans are 0 or 1.
///
/// Threading: the host's thread, like every SDK call.
///
/// Example, reading and setting a node's input from a command:
/// \code
///     ZFnDependencyNode fn(node);
///     ZStatus status;
///     ZPlug bias = fn.findPlug("uBias", &status);  // long or short name
///     if (!status) return status;
///     double value = 0.0;
///     status = bias.getValue(value);
///     if (status) status = bias.setValue(value * 0.5);
/// \endcode
class ZAPI ZPlug {
  public:
    /// A null plug.
    ZPlug() : m_index(-1) {}
    /// The plug of `attribute` on `node`, with no element index. Nothing is
    /// checked here; for an array attribute it is the array plug.
    ZPlug(const ZObject& node, const ZObject& attribute)
        : m_node(node), m_attribute(attribute), m_index(-1) {}
    /// Another plug naming the same value.
    ZPlug(const ZPlug& other)
        : m_node(other.m_node), m_attribute(other.m_attribute), m_index(other.m_index) {}
    ZPlug& operator=(const ZPlug& other);
    ~ZPlug() {
        if (m_borrowed) m_node.m_impl = m_attribute.m_impl = nullptr;
    }

    /// Whether node or attribute is a null handle. A plug on a deleted node, or
    /// with an attribute that is not on the node, is not null, but its value
    /// calls fail with "the plug is null".
    bool isNull() const;
    /// The node handle; `status` receives kInvalidParameter "the plug is null"
    /// when the plug is null, kSuccess otherwise.
    ZObject node(ZStatus* status = nullptr) const;
    /// The attribute handle; `status` as for node().
    ZObject attribute(ZStatus* status = nullptr) const;

    /// "node.attribute" with long names, the element index as "[i]" after the
    /// array attribute and children after a dot:
    /// "m1.lightDataArray[0].lightDirection"; an array plug has no "[i]". The
    /// node's current name is used (also for a deleted node); empty for a null
    /// plug.
    ZString name() const;
    /// The same without the node: "lightDataArray[0].lightDirection"; with
    /// `useLongNames` false, short names, long ones where there is no short name:
    /// "ltd[0].ld". Empty when there is no attribute.
    ZString partialName(bool useLongNames = true) const;
    /// A text describing the plug for reports: the same text as name(),
    /// "node.attribute" with long names, the element index as "[i]" and
    /// children after a dot ("checker1.outColor", "m1.lightDataArray[0]").
    /// Empty with kInvalidParameter "the plug is null" for a null plug.
    ZString info(ZStatus* status = nullptr) const;

    /// Whether the plug's attribute is `attribute` (identity of the attribute
    /// record; node and element index are not compared). Inline: one pointer
    /// comparison, cheap enough for compute's test of the plug asked for.
    bool operator==(const ZObject& attribute) const { return m_attribute == attribute; }
    bool operator!=(const ZObject& attribute) const { return !(*this == attribute); }
    /// Same node, same attribute and same element index (none counts as an index).
    bool operator==(const ZPlug& other) const;
    bool operator!=(const ZPlug& other) const { return !(*this == other); }

    /// An array attribute without an element index (the array as a whole).
    bool isArray() const;
    /// An element of an array: an array attribute with an element index. A child
    /// of an element is not itself an element.
    bool isElement() const;
    /// The attribute has children (a compound, whatever the element).
    bool isCompound() const;
    /// The attribute is a child of a compound.
    bool isChild() const;
    /// Number of children of the attribute (0 when none or no attribute).
    unsigned numChildren() const;
    /// The plug of the child at `index`, on the same node and at the same
    /// element (none when the child is itself an array). Fails with
    /// kInvalidParameter "no child N" (a null plug).
    ZPlug child(unsigned index, ZStatus* status = nullptr) const;
    /// The plug of the child `attribute` (a direct child), as child(index).
    /// Fails with kInvalidParameter "not a child of this plug" (a null plug).
    ZPlug child(const ZObject& attribute, ZStatus* status = nullptr) const;
    /// The plug of the compound above, at the same element (none when this
    /// attribute is itself the array). Fails with kInvalidParameter "the plug
    /// has no parent" (a null plug).
    ZPlug parent(ZStatus* status = nullptr) const;
    /// The array plug of an element plug. Fails with kInvalidParameter "the
    /// plug is not an array element" (a null plug) for anything else, a child of
    /// an element included.
    ZPlug array(ZStatus* status = nullptr) const;
    /// The element index of an element plug or of a child of one. Returns 0 and
    /// fails with kInvalidParameter "the plug is not an array element" when the
    /// plug has none.
    unsigned logicalIndex(ZStatus* status = nullptr) const;
    /// The plug of the element with logical index `index` of this array (any
    /// index; the element itself is created only when a value is set or
    /// connected to it). Fails with kInvalidParameter "the plug is not an array"
    /// (a null plug) when the attribute is not an array.
    ZPlug elementByLogicalIndex(unsigned index, ZStatus* status = nullptr) const;
    /// The plug of the `position`-th existing element (0-based, in logical-index
    /// order; nothing is evaluated). Fails with kInvalidParameter "no element at
    /// position N" (a null plug) past the end, for a plug that is not an array,
    /// and for a deleted node.
    ZPlug elementByPhysicalIndex(unsigned position, ZStatus* status = nullptr) const;
    /// The number of existing elements, after bringing the array up to date
    /// (connected elements pulled, a computed array computed). Returns 0 and
    /// fails with kInvalidParameter "the plug is not an array" for anything
    /// else, a deleted node included.
    unsigned numElements(ZStatus* status = nullptr) const;

    /// Whether a connection starts or ends at this plug. Only connections of
    /// this very attribute count (not those of its children or parent); an array
    /// plug counts the connections of all its elements. False for a null plug
    /// and a deleted node.
    bool isConnected() const;
    /// Whether a connection starts at this plug (see isConnected).
    bool isSource() const;
    /// Whether a connection ends at this plug (see isConnected).
    bool isDestination() const;
    /// Replaces the contents of `plugs` with the plugs connected to this one:
    /// first its source when `asDestination`, then its destinations when
    /// `asSource` (same counting rule as isConnected). Returns the number found.
    /// Fails with kInvalidParameter "the plug is null" (0, `plugs` empty) for a
    /// null plug, a deleted node or an attribute not on the node.
    unsigned connectedTo(ZPlugArray& plugs, bool asDestination, bool asSource,
                         ZStatus* status = nullptr) const;

    /// Reads a single number (a numeric, enum or unit attribute: angles in
    /// radians), after evaluating it, converted to the argument's type:
    /// fractions dropped toward zero, a boolean true for any non-zero value, and
    /// for a short or an int a value outside its range saturates at the
    /// nearest limit (NaN reads 0), as values stored into such attributes do.
    /// An array plug without an index reads its first element. On
    /// failure `value` is left unchanged and the status is:
    /// - kInvalidParameter "the plug is null" (a null plug, a deleted node, an
    ///   attribute not on the node);
    /// - kInvalidParameter "'x' is not a single number";
    /// - kFailure "'x' has no such element" for a missing element.
    ZStatus getValue(bool& value) const;
    ZStatus getValue(short& value) const;
    ZStatus getValue(int& value) const;
    ZStatus getValue(float& value) const;
    ZStatus getValue(double& value) const;
    /// The same read in a context; this host has the normal one only (see
    /// ZDGContext), so the value is the one at the current time.
    ZStatus getValue(double& value, const ZDGContext& context) const;
    /// The text of the string data of a typed attribute, after evaluating it;
    /// "" when it holds none or other data. Fails as getValue(ZObject&) does.
    ZStatus getValue(ZString& value) const;
    /// The data object of a typed attribute (mesh, curve, string, plug-in data,
    /// ...), after evaluating it, as a new handle to the same object (shared, not
    /// copied); null when it holds none or the element does not exist. Fails,
    /// leaving `data` unchanged, with kInvalidParameter "the plug is null" or
    /// "'x' is not typed data".
    ZStatus getValue(ZObject& data) const;
    /// A matrix attribute of either precision, converted; fails as the ZMatrix
    /// form does.
    ZStatus getValue(ZFloatMatrix& value) const;
    /// A matrix attribute of either precision, or the matrix data of a typed
    /// attribute, after evaluating it. Fails, leaving `value` unchanged, with
    /// kInvalidParameter "the plug is null", kFailure "no such element", or
    /// kInvalidParameter "'x' is not a matrix" (a typed attribute holding no
    /// matrix data included).
    ZStatus getValue(ZMatrix& value) const;
    /// Stores a single number (converted to the attribute's type) and dirties
    /// what depends on it. The element of an element plug is created when it
    /// does not exist. Fails, storing nothing (and making no element), with
    /// kInvalidParameter "the plug is null", "'x' is not a single number", "'x'
    /// is an array" (an array plug without an index); kFailure "'n.x' is not
    /// writable", "'n.x' is connected from 'm.y'; disconnect it first", or "no
    /// storage" (a child of an array with no element).
    ZStatus setValue(bool value);
    ZStatus setValue(short value);
    ZStatus setValue(int value);
    ZStatus setValue(float value);
    ZStatus setValue(double value);
    /// Stores new string data holding `value` in a typed attribute; fails as
    /// setValue(const ZObject&) does.
    ZStatus setValue(const ZString& value);
    /// The same with a C text.
    ZStatus setValue(const char* value) { return setValue(ZString(value)); }
    /// Stores the data object `data` in a typed attribute (shared, not copied;
    /// null clears it) and dirties what depends on it. Fails, storing nothing,
    /// with kInvalidParameter "the plug is null", "'x' is not typed data", "not
    /// a data object" (some other object), "'x' holds mesh data, not string
    /// data" (data of another kind than the attribute's), "'x' is an array";
    /// kFailure with the writable and connection refusals of the number form,
    /// or "no storage".
    ZStatus setValue(const ZObject& data);
    /// Stores a matrix, as the ZMatrix form does.
    ZStatus setValue(const ZFloatMatrix& value);
    /// Stores a matrix in a matrix attribute of either precision (converted), or
    /// as new matrix data in a typed attribute of matrix data, and dirties what
    /// depends on it. Fails, storing nothing (and making no element), with
    /// kInvalidParameter "the plug is null", "'x' is not a matrix", "'x' is an
    /// array"; kFailure with the writable and connection refusals of the number
    /// form, or "no storage".
    ZStatus setValue(const ZMatrix& value);

    /// The value read with getValue, or 0 (false, "") when that fails; `status`
    /// receives getValue's status.
    bool asBool(ZStatus* status = nullptr) const;
    short asShort(ZStatus* status = nullptr) const;
    int asInt(ZStatus* status = nullptr) const;
    float asFloat(ZStatus* status = nullptr) const;
    double asDouble(ZStatus* status = nullptr) const;
    ZString asString(ZStatus* status = nullptr) const;

    // --- values with units ------------------------------------------------------
    // (Implemented apart from the calls above; ZFnUnitAttribute gives the unit
    // rules.)

    /// An angle attribute's value, after evaluating it, in radians. Fails,
    /// leaving `value` unchanged, as getValue(double&) does, or with
    /// kInvalidParameter "'x' is not an angle" for any other attribute.
    ZStatus getValue(ZAngle& value) const;
    /// A time attribute's value, after evaluating it, in film frames; fails as
    /// the angle form ("'x' is not a time").
    ZStatus getValue(ZTime& value) const;
    /// Stores an angle (converted to radians) in an angle attribute and dirties
    /// what depends on it; fails as setValue(double) does, or with
    /// kInvalidParameter "'x' is not an angle".
    ZStatus setValue(const ZAngle& value);
    /// Stores a time (converted to film frames) in a time attribute; fails as
    /// the angle form ("'x' is not a time").
    ZStatus setValue(const ZTime& value);

    // --- values of plug-in data types (ZPxData) --------------------------------
    // Reading one back: getValue(ZObject&) gives the data object, and
    // ZFnPluginData on it the ZPxData.

    /// Stores `data`, a value made by the plug-in with `new`, in a typed attribute
    /// of its data type (or a typed attribute that takes any data), and dirties
    /// what depends on it. The host takes `data` over whatever happens: on success
    /// it owns and stores it (deleting it when nothing holds it any more, or
    /// keeping it in raw form when its type is deregistered), on failure it
    /// deletes it at once, so the caller never deletes it. Fails, storing nothing,
    /// with kInvalidParameter:
    /// - "the plug is null" (a null plug, a deleted node, an attribute not on it);
    /// - "no data" (`data` is null);
    /// - "'x' is not typed data";
    /// - "'x' holds data of type 0x80002, not 0x80003" (another data type);
    /// - "data type 0x80003 is not registered";
    /// - "'x' is an array" (an array plug without an index);
    /// or kFailure "no storage" (a child of an array with no element).
    ZStatus setValue(ZPxData* data);
    /// getValue(ZObject&) evaluated in `context`; this host has one context, the
    /// normal one (ZDGContext::fsNormal), so the two are the same.
    ZStatus getValue(ZObject& data, const ZDGContext& context) const;

  private:
    friend struct zinnor::ApiAccess;

    /// Host side.
    ZPlug(const ZObject& node, const ZObject& attribute, int elementIndex);
    /// Host side: the plug the host hands to compute refers to its node and
    /// attribute without holding references (the host keeps both alive for the
    /// call); a copy holds them as any plug does.
    enum BorrowTag { kBorrowed };
    ZPlug(BorrowTag, zinnor::ObjectHead* node, zinnor::ObjectHead* attribute, int elementIndex)
        : m_index(elementIndex), m_borrowed(true) {
        m_node.m_impl = node;
        m_attribute.m_impl = attribute;
    }
    int elementIndex() const { return m_index; }

  private:
    ZObject m_node;
    ZObject m_attribute;
    int m_index;  ///< logical index of the array element on the path, or -1
    bool m_borrowed = false;
};
