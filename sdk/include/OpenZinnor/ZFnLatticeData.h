// ZFnLatticeData: lattice data objects, the values of lattice attributes.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>

/// Makes and reads lattice data objects: the values that typed attributes of
/// ZFnData::kLattice hold (a lattice shape's "latticeOutput", a lattice
/// deformer's "deformedLatticePoints"). Each holds one lattice geometry,
/// which ZFnLattice reads and edits.
///
/// A node that outputs a lattice usually reuses the data object its output
/// already holds and makes one only the first time:
/// \code
///     ZDataHandle out = block.outputValue(output, &status);
///     ZObject data = out.data();
///     ZFnLatticeData dataFn;
///     if (data.isNull()) data = dataFn.create(&status);
///     else dataFn.setObject(data);
///     ZFnLattice lattice(dataFn.lattice(&status), &status);
///     ... lattice.setDivisions(...), lattice.point(s, t, u) = ...
///     out.set(data);
///     out.setClean();
/// \endcode
///
/// Ownership: a data object is reference counted; it lives as long as a
/// handle or an attribute value holds it. The data object an output handle
/// gives is the output's own (a value handed on before is copied first), so
/// editing it changes nothing already passed downstream.
///
/// Threading: the host's thread, like every SDK call.
class ZAPI ZFnLatticeData {
  public:
    /// A function set that refers to no data object.
    ZFnLatticeData();
    /// A function set on a lattice data object; `status` receives kSuccess, or
    /// kInvalidParameter "not lattice data" (the function set then refers to none).
    explicit ZFnLatticeData(const ZObject& data, ZStatus* status = nullptr);
    ~ZFnLatticeData();

    /// Refers to a lattice data object; fails as the constructor does.
    ZStatus setObject(const ZObject& data);
    /// The data object the function set refers to; null when none.
    ZObject object() const { return m_data; }

    /// Makes a new lattice data object holding a lattice of 2 × 2 × 2 points
    /// on the regular grid over [−0.5, 0.5]³, and refers to it. Fails only
    /// when the host's fault injection makes "createData" fail: then returns
    /// null with kFailure "injected failure of createData".
    ZObject create(ZStatus* status = nullptr);
    /// The lattice geometry inside the data object, for ZFnLattice (the
    /// handle refers to the value itself: editing it edits this value). Null
    /// with kInvalidParameter "the function set has no lattice data" when the
    /// function set refers to none.
    ZObject lattice(ZStatus* status = nullptr) const;

  private:
    ZObject m_data;
};
