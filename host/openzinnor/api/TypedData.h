// What the SDK classes share about typed data: which data a typed attribute
// accepts, copy-on-write of a held value, and the geometry behind a handle
// (a data object, a shape, or a transform above a shape).
#pragma once

#include "base/Object.h"
#include "dg/Attribute.h"
#include "dg/Data.h"
#include "dg/Node.h"

#include <Foundation/ZMatrix.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZSpace.h>

#include <string>

namespace zinnor::api {

/// The data kind's name in messages ("mesh", "nurbsCurve", "string", ...).
std::string dataKindName(DataKind kind, unsigned pluginTypeId = 0);
/// What a data object is, for messages ("mesh data", "data of plug-in type 0x80010").
std::string describeData(const DataObject* data);

/// Whether typed attribute `a` may hold `data` (null always fits: it clears
/// the value). A generic typed attribute takes any data; otherwise the kinds
/// must agree, and for plug-in data the type ids too. On a refusal `why` says
/// "'x' holds mesh data, not string data".
bool dataFits(const Attribute* a, const DataObject* data, std::string& why);

/// The data object held in the typed value at `p`, made the value's own first
/// when anyone else holds it too (copy on write): a clone replaces the shared
/// object in the value, so that editing it changes nothing handed on before.
/// Null when the value holds none (or its kind cannot be cloned).
DataObject* ownData(unsigned char* p);

// --- geometry behind a handle -------------------------------------------------

/// Where a geometry shape keeps its own value and where it shows its result.
struct ShapeSlots {
    const char* input;
    const char* output;
};
/// The slots of a shape of this data kind ("inMesh"/"outMesh",
/// "create"/"local"); null for other kinds.
const ShapeSlots* shapeSlots(DataKind kind);

/// The geometry a handle names, of one data kind.
struct Geometry {
    Ref<DataObject> data;       ///< the value: the data object, or the shape's result
    NodeImpl* shape = nullptr;  ///< the shape it belongs to (null for a data object)
    /// The matrix that takes its coordinates to `space` (identity for a data
    /// object and for every space but world).
    ZMatrix toSpace(ZSpace::Space space) const;
};

/// Resolves a handle for reading: a data object of `kind`, a shape of that
/// kind (its evaluated output), or a transform with one directly under it.
/// Fails with kInvalidParameter "not a mesh" (or "not a NURBS curve", ...) for
/// anything else, and "the mesh data holds no mesh" for an empty data object.
ZStatus resolveGeometry(const ZObject& object, DataKind kind, Geometry& out);

/// After an edit of a copy of a shape's geometry: stores `data` as the shape's
/// own value and dirties what depends on it. Fails with kFailure when the
/// shape's input is connected (its geometry comes from elsewhere).
ZStatus commitShapeGeometry(NodeImpl* shape, DataKind kind, DataObject* data);

/// Checks a space code: kTransform, kObject or kWorld.
ZStatus checkSpace(ZSpace::Space space);

/// The data object a parent handle names for a creation call: a data object
/// of `kind` (returned), null when the handle is null (the caller makes a
/// shape), or a refusal.
ZStatus creationParent(const ZObject& parent, DataKind kind, DataObject*& data,
                       NodeImpl*& transform);

/// Makes a shape for new geometry when a creation call has no data object:
/// under `transform` when given, else a new transform and shape named after
/// `base` ("curve1"/"curveShape1"), and stores `data` as its own value.
/// `made` receives the transform made (or the shape, under a given transform).
ZStatus makeShapeFor(DataKind kind, DataObject* data, NodeImpl* transform, const char* base,
                     ZObject& made);

}  // namespace zinnor::api
