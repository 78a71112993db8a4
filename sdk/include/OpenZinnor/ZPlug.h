// ZPlug: one attribute of one node, possibly an array element or a child of one.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <OpenZinnor/ZObject.h>

class ZPlugArray;

/// A plug names a value of a node: node, attribute and, for arrays, the element's
/// logical index (for a child of an array element, the element's index).
///
/// `plug == attribute` is true exactly when the plug's attribute is that
/// attribute record: a compound plug is not equal to its child, nor a child to
/// its parent; element indices are ignored. This is how `compute` tells which
/// output it was asked for.
///
/// `getValue` evaluates: a dirty computed plug is computed first, a connected
/// input is brought up to date from its source. It may be called inside
/// `compute` and `draw`. `setValue` sets an input and dirties what depends on it.
class ZAPI ZPlug {
  public:
    ZPlug();
    ZPlug(const ZObject& node, const ZObject& attribute);
    ZPlug(const ZPlug& other);
    ZPlug& operator=(const ZPlug& other);
    ~ZPlug();

    bool isNull() const;
    ZObject node(ZStatus* status = nullptr) const;
    ZObject attribute(ZStatus* status = nullptr) const;

    /// "node.attribute" with long names, elements as "[i]" and children after a
    /// dot: "m1.lightDataArray[0].lightDirection".
    ZString name() const;
    /// The same without the node: "lightDataArray[0].lightDirection"; with
    /// `useLongNames` false, short names: "ltd[0].ld".
    ZString partialName(bool useLongNames = true) const;

    bool operator==(const ZObject& attribute) const;
    bool operator!=(const ZObject& attribute) const { return !(*this == attribute); }
    /// Same node, attribute and element index.
    bool operator==(const ZPlug& other) const;
    bool operator!=(const ZPlug& other) const { return !(*this == other); }

    bool isArray() const;     ///< an array attribute without an element index
    bool isElement() const;   ///< an element of an array
    bool isCompound() const;  ///< has children
    bool isChild() const;     ///< a child of a compound
    unsigned numChildren() const;
    ZPlug child(unsigned index, ZStatus* status = nullptr) const;
    ZPlug child(const ZObject& attribute, ZStatus* status = nullptr) const;
    ZPlug parent(ZStatus* status = nullptr) const;
    /// The array plug of an element plug.
    ZPlug array(ZStatus* status = nullptr) const;
    unsigned logicalIndex(ZStatus* status = nullptr) const;
    /// The element with logical index `index` (created when first used as a destination).
    ZPlug elementByLogicalIndex(unsigned index, ZStatus* status = nullptr) const;
    /// The `position`-th existing element, in index order.
    ZPlug elementByPhysicalIndex(unsigned position, ZStatus* status = nullptr) const;
    unsigned numElements(ZStatus* status = nullptr) const;

    bool isConnected() const;
    bool isSource() const;
    bool isDestination() const;
    /// The plugs connected to this one: its source when `asDestination`, its
    /// destinations when `asSource`. Returns the number found.
    unsigned connectedTo(ZPlugArray& plugs, bool asDestination, bool asSource,
                         ZStatus* status = nullptr) const;

    ZStatus getValue(bool& value) const;
    ZStatus getValue(short& value) const;
    ZStatus getValue(int& value) const;
    ZStatus getValue(float& value) const;
    ZStatus getValue(double& value) const;
    ZStatus getValue(ZString& value) const;
    ZStatus getValue(ZObject& data) const;
    ZStatus getValue(ZFloatMatrix& value) const;
    ZStatus getValue(ZMatrix& value) const;
    ZStatus setValue(bool value);
    ZStatus setValue(short value);
    ZStatus setValue(int value);
    ZStatus setValue(float value);
    ZStatus setValue(double value);
    ZStatus setValue(const ZString& value);
    ZStatus setValue(const char* value) { return setValue(ZString(value)); }
    ZStatus setValue(const ZObject& data);
    ZStatus setValue(const ZFloatMatrix& value);
    ZStatus setValue(const ZMatrix& value);

    bool asBool(ZStatus* status = nullptr) const;
    short asShort(ZStatus* status = nullptr) const;
    int asInt(ZStatus* status = nullptr) const;
    float asFloat(ZStatus* status = nullptr) const;
    double asDouble(ZStatus* status = nullptr) const;
    ZString asString(ZStatus* status = nullptr) const;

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
