// ZFnMeshData: mesh data objects, the values of mesh attributes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>

/// Makes mesh data objects: the values that typed attributes of
/// ZFnData::kMesh hold and that ZFnMesh::create builds a mesh in.
///
/// A new mesh data object holds no mesh ("empty"): ZDataHandle::asMesh and
/// ZFnMesh answer that there is none until ZFnMesh::create is given it as the
/// parent. The usual order inside `compute`:
/// \code
///     ZDataHandle out = block.outputValue(outMesh, &status);
///     ZFnMeshData dataFn;
///     ZObject data = dataFn.create(&status);
///     ZFnMesh().create(numVertices, numPolygons, points, counts, connects, data, &status);
///     out.set(data);
///     out.setClean();
/// \endcode
///
/// Ownership: a data object is reference counted; it lives as long as a handle
/// or an attribute value holds it. One that is created and never stored goes
/// when its last handle does.
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnMeshData {
  public:
    /// A function set that refers to no data object.
    ZFnMeshData();
    /// A function set on a mesh data object. When `status` is not null it
    /// receives kSuccess, or kInvalidParameter "not mesh data" for anything
    /// else (the function set then refers to none).
    explicit ZFnMeshData(const ZObject& data, ZStatus* status = nullptr);
    ~ZFnMeshData();

    /// Makes a new, empty mesh data object and returns it; the function set
    /// refers to it. Fails only when the host's fault injection makes
    /// "createData" fail: then returns null and `status` (when not null)
    /// receives kFailure "injected failure of createData".
    ZObject create(ZStatus* status = nullptr);
    /// The data object the function set refers to; null when none.
    ZObject object() const { return m_data; }
    /// Whether the data object holds a mesh (false for an empty one and when
    /// the function set refers to none).
    bool hasMesh() const;

  private:
    ZObject m_data;
};
