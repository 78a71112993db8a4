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

/// A plug names a value of a node: node, attribute and, for arrays, the element's
/// logical index (for a child of an array element, the element's index).
///
/// A plug is a small value: it holds handles to its node and attribute (so both
/// stay valid while it exists) and checks nothing when it is made. Calls that
/// need the value check then that the node is alive and the attribute is on it,
/// and fail with kInvalidParameter "the plug is null" otherwise.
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
/// this node and downstream through connections; it does not check the writable
/// flag or incoming connections, and it is not undoable (the `setAttr` command
/// is). Numbers are converted between the plug's type and the call's: integers
/// stored are truncated toward zero and saturate, booleans are 0 or 1.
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
    ZPlug();
    /// The plug of `attribute` on `node`, with no element index. Nothing is
    /// checked here; for an array attribute it is the array plug.
    ZPlug(const ZObject& node, const ZObject& attribute);
    /// Another plug naming the same value.
    ZPlug(const ZPlug& other);
    ZPlug& operator=(const ZPlug& other);
    ~ZPlug();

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
    /// record; node and element index are not compared).
    bool operator==(const ZObject& attribute) const;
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
    /// radians), after evaluating it, converted to the argument's type as C++
    /// converts a double (fractions dropped toward zero, a boolean true for any
    /// non-zero value; a value outside a short's or int's range has no defined
    /// result). An array plug without an index reads its first element. On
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
    /// does not exist. Fails, storing nothing, with kInvalidParameter "the plug
    /// is null", "'x' is not a single number", "'x' is an array" (an array plug
    /// without an index), or kFailure "no storage" (a child of an array with no
    /// element).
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
    /// data" (data of another kind than the attribute's), or kFailure "no
    /// storage".
    ZStatus setValue(const ZObject& data);
    /// Stores a matrix, as the ZMatrix form does.
    ZStatus setValue(const ZFloatMatrix& value);
    /// Stores a matrix in a matrix attribute of either precision (converted), or
    /// as new matrix data in a typed attribute of matrix data, and dirties what
    /// depends on it. Fails with kInvalidParameter "the plug is null", "'x' is
    /// not a matrix", or kFailure "no storage".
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

  private:
    friend struct zinnor::ApiAccess;

    /// Host side.
    ZPlug(const ZObject& node, const ZObject& attribute, int elementIndex);
    int elementIndex() const { return m_index; }

  private:
    ZObject m_node;
    ZObject m_attribute;
    int m_index;  ///< logical index of the array element on the path, or -1
};
