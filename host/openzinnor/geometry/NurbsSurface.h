// NURBS surface geometry: what surface data values hold, surface shapes show,
// the renderer tessellates and the surface function sets wrap.
#pragma once

#include "geometry/Mesh.h"
#include "geometry/NurbsBasis.h"

#include <Foundation/ZMatrix.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZVector.h>

#include <optional>
#include <vector>

namespace zinnor {

/// A tensor-product NURBS surface. Each direction follows the curve
/// conventions (NurbsBasis.h): numCVs + degree - 1 knots, range
/// [k[degree-1], k[numCVs-1]]. CVs are stored with u as the outer index: CV
/// (i, j) is at i · numCVsV + j; a "row" is one u index walked over v.
/// CVs are positions with the weight in w, as for curves; a non-rational
/// surface stores weight 1. Every NurbsSurface that exists has passed the
/// creation checks, and every change keeps them. Parameters are clamped to
/// their ranges.
class NurbsSurface {
  public:
    /// Builds a surface: the CV counts come from the knots (numCVsU =
    /// |knotsU| - degreeU + 1, likewise in v), each direction is checked as a
    /// curve's is (so that each has at least degree + 1 CVs), their product
    /// must be the number of CVs given, CVs must be finite (positive weights
    /// when rational), and a closed or periodic direction must have that form.
    static std::optional<NurbsSurface> create(const std::vector<ZPoint>& cvs,
                                              const std::vector<double>& knotsU,
                                              const std::vector<double>& knotsV, int degreeU,
                                              int degreeV, NurbsForm formU, NurbsForm formV,
                                              bool rational, ZStatus& status);

    int degreeU() const { return m_degreeU; }
    int degreeV() const { return m_degreeV; }
    int numCVsU() const { return m_numU; }
    int numCVsV() const { return m_numV; }
    int numCVs() const { return static_cast<int>(m_cvs.size()); }
    int numSpansU() const;
    int numSpansV() const;
    /// The forms now: an edit that breaks a direction's closure makes it open.
    NurbsForm formU() const { return m_formU; }
    NurbsForm formV() const { return m_formV; }
    bool isRational() const { return m_rational; }
    const std::vector<ZPoint>& cvs() const { return m_cvs; }
    const std::vector<double>& knotsU() const { return m_knotsU; }
    const std::vector<double>& knotsV() const { return m_knotsV; }
    double rangeStartU() const { return m_knotsU[static_cast<size_t>(m_degreeU - 1)]; }
    double rangeEndU() const { return m_knotsU[static_cast<size_t>(m_numU - 1)]; }
    double rangeStartV() const { return m_knotsV[static_cast<size_t>(m_degreeV - 1)]; }
    double rangeEndV() const { return m_knotsV[static_cast<size_t>(m_numV - 1)]; }

    /// CV (i, j), u index i, v index j (in range; outside a programming error).
    const ZPoint& cv(int i, int j) const {
        return m_cvs[static_cast<size_t>(i) * static_cast<size_t>(m_numV) + static_cast<size_t>(j)];
    }
    /// Replaces CV (i, j); refuses indices out of range or an invalid CV.
    ZStatus setCV(int i, int j, const ZPoint& p);
    /// Replaces every CV (numCVs entries, u outer).
    ZStatus setCVs(const std::vector<ZPoint>& cvs);

    ZPoint point(double u, double v) const;
    /// The point and the partial derivatives dS/du and dS/dv.
    void derivatives(double u, double v, ZPoint& point, ZVector& du, ZVector& dv) const;
    /// The unit normal, dS/du × dS/dv normalised. Where that vanishes (a
    /// collapsed edge or pole) the normal is taken just inside the range; the
    /// zero vector only when it vanishes there too.
    ZVector normal(double u, double v) const;

    /// Moves the CVs by a matrix as NurbsCurve::transform does.
    ZStatus transform(const ZMatrix& m);

  private:
    NurbsSurface() = default;
    void updateForms(int editedU = -1, int editedV = -1);
    /// Homogeneous point and derivatives at (u, v); `du`/`dv` may be null.
    void evaluate(double u, double v, nurbs::HPoint& h, nurbs::HPoint* du, nurbs::HPoint* dv) const;

    int m_degreeU = 1, m_degreeV = 1;
    int m_numU = 0, m_numV = 0;
    NurbsForm m_formU = NurbsForm::Open, m_formV = NurbsForm::Open;
    bool m_rational = false;
    std::vector<ZPoint> m_cvs;
    std::vector<double> m_knotsU, m_knotsV;
};

/// How finely to tessellate. The grid is fixed per knot span: each
/// non-empty span is cut into the same number of equal parameter steps.
/// That keeps every knot on a grid line (so creases at multiple knots, such
/// as a loft's joins between curves, stay sharp), makes neighbouring spans
/// share their boundary vertices (no cracks), is deterministic, and gives a
/// vertex count known before any work, which is what the bound checks. An
/// adaptive grid would save vertices on flat spans, but the renderer's
/// surfaces are small and a predictable count matters more.
struct TessellationOptions {
    int segmentsPerSpanU = 8;
    int segmentsPerSpanV = 8;
    /// Refuse a grid of more vertices than this (at most 2^28 is honoured).
    size_t maxVertices = size_t(1) << 22;
};

/// A grid of surface samples: `rows` u samples by `columns` v samples, the
/// boundary included; vertex (r, c) is at r · columns + c, as CVs are.
struct SurfaceTessellation {
    int rows = 0, columns = 0;
    std::vector<double> uParams;  ///< one per row
    std::vector<double> vParams;  ///< one per column
    std::vector<ZPoint> positions;
    std::vector<ZVector> normals;  ///< unit; zero where the surface has none

    int numVertices() const { return rows * columns; }
    /// The grid cells as quads (r, c), (r+1, c), (r+1, c+1), (r, c+1), which
    /// face along dS/du × dS/dv.
    void quads(std::vector<int>& faceCounts, std::vector<int>& faceConnects) const;
    /// A mesh of the quads; uvs are the parameters scaled to [0, 1] over the
    /// ranges; normals per face-vertex (the mesh's smooth normals stand in for
    /// zero ones).
    MeshGeometry toMesh() const;
};

/// Samples the surface on the fixed per-span grid. Refuses segment counts
/// below 1 and grids above the vertex bound, before allocating anything.
ZStatus tessellate(const NurbsSurface& surface, const TessellationOptions& options,
                   SurfaceTessellation& out);

}  // namespace zinnor
