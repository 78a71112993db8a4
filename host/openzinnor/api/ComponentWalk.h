// What the component iterators share: the geometry of one shape (or of one data
// object), the elements to visit in order, and how reads and moves reach it.
#pragma once

#include "base/Object.h"
#include "dg/Attribute.h"
#include "dg/Data.h"
#include "dg/Node.h"
#include "select/Selection.h"

#include <Foundation/ZMatrix.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZSpace.h>

#include <vector>

namespace zinnor::api {

/// One walk over the CVs or vertices of one piece of geometry.
///
/// Reads come from the geometry as it is (a shape's evaluated output), or from
/// the copy this walk stored as the shape's own value while that copy is still
/// the shape's and nobody else holds it; a move then changes that copy in place
/// and dirties what depends on the shape. So a walk that reads and moves every
/// element costs one copy of the geometry, not one per move. A data object is
/// read and changed in place.
class ComponentWalk {
  public:
    using Element = ComponentImpl::Element;

    /// Attaches to the geometry a path names (a shape of `dataKind`, or a
    /// transform with one directly under it) and the elements of `component`
    /// (every element when null, in index order). `componentKind` is the kind
    /// the iterator walks (kCurveCVComponent, kSurfaceCVComponent,
    /// kMeshVertComponent). `rowsAlongV`: surfaces only, rows are fixed u walked
    /// over v (true) or fixed v walked over u.
    ZStatus open(const ZDagPath& path, const ZObject& component, DataKind dataKind,
                 ZFn::Type componentKind, bool rowsAlongV = true);
    /// Attaches to a data object, a shape or a transform above one, every element.
    ZStatus openObject(const ZObject& object, DataKind dataKind, ZFn::Type componentKind);

    bool isOpen() const { return m_open; }
    size_t size() const { return m_elements.size(); }
    bool done() const { return m_at >= m_elements.size(); }
    size_t at() const { return m_at; }
    void next() { ++m_at; }
    void reset() { m_at = 0; }
    const Element& current() const { return m_elements[m_at]; }
    /// Surfaces: the element positions where rows start (the first is 0).
    const std::vector<size_t>& rowStarts() const { return m_rowStarts; }
    void moveTo(size_t position) { m_at = position; }

    /// The current element in `space` (w: the CV's weight, 1 for vertices).
    ZStatus position(ZSpace::Space space, ZPoint& out) const;
    /// Moves the current element to `point` given in `space` (x, y, z; the
    /// weight is kept).
    ZStatus setPosition(const ZPoint& point, ZSpace::Space space);
    /// Moves the current element by `offset` given in `space`.
    ZStatus translateBy(const ZVector& offset, ZSpace::Space space);
    /// Brings the shape's outputs up to date (the host's refresh after edits).
    ZStatus update(const char* operation);
    /// A component object holding the current element alone.
    ZObject currentComponent() const;

  private:
    ZStatus attach(NodeImpl* shape, const dag::Path& route, DataKind dataKind);
    void layOutRows(bool rowsAlongV);
    /// The geometry to read: the walk's own copy when still current, else the
    /// shape's output (evaluated) or the data object.
    const DataObject* geometry() const;
    /// Applies `edit` to writable geometry (see the class notes).
    template <class Edit>
    ZStatus edit(Edit edit);
    bool ownCopyIsCurrent() const;
    /// Whether everything the shape's input affects on the shape is dirty.
    bool dependentsDirty() const;

    bool m_open = false;
    DataKind m_kind = DataKind::Mesh;
    ZFn::Type m_componentKind = ZFn::kInvalid;
    Ref<NodeImpl> m_shape;   ///< null for a data object
    Ref<DataObject> m_data;  ///< a data object walked in place
    Ref<DataObject> m_own;   ///< the copy stored as the shape's own value
    Attribute* m_input = nullptr;
    Attribute* m_output = nullptr;
    ZMatrix m_world, m_worldInverse;  ///< object to world, by the route given
    std::vector<Element> m_elements;
    std::vector<size_t> m_rowStarts;
    size_t m_at = 0;
};

}  // namespace zinnor::api
