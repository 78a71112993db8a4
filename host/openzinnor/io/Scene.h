// What a scene file holds, statement by statement: the interface between the
// scene's capture and the writers on one side, the readers and the builder on
// the other.
#pragma once

#include "dg/Attribute.h"
#include "dg/Data.h"

#include <Foundation/ZMatrix.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zinnor::io {

/// Where a statement stands in its file: a line of the text form, a byte offset
/// of the binary form (the start of its chunk).
struct Location {
    size_t line = 0;
    uint64_t offset = 0;
    bool binary = false;
    std::string describe() const;  ///< "line 12" or "offset 4096"
};

/// A dynamic attribute as a file describes it: everything needed to make the
/// same attribute again, its children included.
struct AttrDecl {
    AttrKind kind = AttrKind::Numeric;
    std::string longName, shortName;
    ZFnNumericData::Type numericType = ZFnNumericData::kInvalid;
    bool lightData = false;
    int matrixType = 1;
    DataKind dataKind = DataKind::None;
    unsigned dataTypeId = 0;   ///< plug-in data
    std::string dataTypeName;  ///< plug-in data, as far as it is known
    int unitKind = 0;
    uint32_t flags = kDefaultFlags;
    double defaultValue = 0.0;
    ZMatrix matrixDefault;
    std::vector<std::pair<short, std::string>> enumFields;
    bool hasMin = false, hasMax = false;
    double minValue[3] = {0, 0, 0}, maxValue[3] = {0, 0, 0};
    std::vector<AttrDecl> children;
};

/// The declaration of an attribute (and its children).
AttrDecl describeAttribute(const Attribute& attribute);
/// A new attribute made from a declaration, after checking it (names, kinds,
/// children, nesting of arrays); null with `error` set when it is not sound.
Ref<Attribute> buildAttribute(const AttrDecl& decl, std::string& error);

/// How a number of a value is stored, so that it is written back exactly.
enum class NumberKind : unsigned char { Integer = 0, Float = 1, Double = 2, Angle = 3 };

/// One value of a plug: the numbers of its leaves (in storage units: angles in
/// radians unless `degrees`), a matrix, or a data object.
struct SceneValue {
    enum class Kind { Numbers, Matrix, Data };
    Kind kind = Kind::Numbers;
    std::vector<double> numbers;
    std::vector<NumberKind> numberKinds;  ///< one per number (empty: read from text)
    bool degrees = false;                 ///< angles given in degrees (a hand-written text)
    ZMatrix matrix;
    bool floatMatrix = false;
    /// Data values: string, matrix, mesh, curve, surface, point array or
    /// plug-in data (live, or raw as a file gave it).
    Ref<DataObject> data;
};

/// A plug-in the scene needs: for its node types, or only for the data types of
/// its values (`dataOnly`: the scene opens without it, its values kept raw). A
/// requirement may name one data type the scene uses from the plug-in, so that
/// its name and provider are known even while the plug-in is missing.
struct Requirement {
    std::string plugin, version;
    bool dataOnly = false;
    std::string dataType;     ///< empty for none
    unsigned dataTypeId = 0;  ///< with `dataType`
};

/// Receives a scene statement by statement, in the order a file holds them:
/// the plug-ins needed first, then the nodes (in creation order), the DAG,
/// dynamic attributes, values, connections and shading assignments. Each call
/// returns false to stop, with `error` saying why.
class SceneSink {
  public:
    virtual ~SceneSink();
    virtual bool require(const Requirement& requirement, const Location& at) = 0;
    virtual bool node(const std::string& type, const std::string& name, const Location& at) = 0;
    /// `parent` holds `child`: as its first parent, or as a further one (an instance).
    virtual bool parent(const std::string& child, const std::string& parent, bool instance,
                        const Location& at) = 0;
    virtual bool attribute(const std::string& node, const AttrDecl& decl, const Location& at) = 0;
    /// The value of `plug` ("translate", "lightDataArray[2].lightDirection") of `node`.
    virtual bool value(const std::string& node, const std::string& plug, const SceneValue& value,
                       const Location& at) = 0;
    /// A connection between two plugs, each "node.attribute[i].child".
    virtual bool connection(const std::string& source, const std::string& destination,
                            const Location& at) = 0;
    /// `shape` is shaded by the shading group `group`.
    virtual bool shading(const std::string& shape, const std::string& group,
                         const Location& at) = 0;

    std::string error;
};

}  // namespace zinnor::io
