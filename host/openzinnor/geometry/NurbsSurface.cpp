/*
 * Stores, edits, evaluates and tessellates a NURBS surface whose CVs form a grid in one array,
 * with v varying fastest. create derives the CV count of each direction from its knots, checks the
 * input, then lets updateForms confirm the claimed forms. Single evaluations go through evaluate,
 * which collapses the grid in v and then in u and hands homogeneous results to point and
 * derivatives, on which normal builds. tessellate takes a different route: it evaluates a whole
 * parameter grid from shared basis functions and calls normal only where the partial derivatives
 * degenerate. toMesh turns that grid into quads with UVs and normals.
 */
#include "geometry/NurbsSurface.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zinnor {

using nurbs::HPoint;

namespace {

ZStatus checkDirection(int degree, const std::vector<double>& knots, const char* what,
                       int& numCVs) {
    // Inverts knots = CVs + degree - 1: 7 knots of degree 3 give 5 CVs. The count may come out
    // negative for a short knot vector, so it is signed and shown as 0 in the message.
    const long long n = static_cast<long long>(knots.size()) - degree + 1;
    // A degree out of range is left to checkKnots, which refuses it by name instead of reporting a
    // CV count derived from a bad degree.
    if (degree >= 1 && degree <= nurbs::kMaxDegree && n < degree + 1)
        return ZStatus(ZS::kInvalidParameter, std::string("in ") + what + ": degree " +
                                                  std::to_string(degree) + " needs at least " +
                                                  std::to_string(degree + 1) + " CVs, but " +
                                                  std::to_string(knots.size()) + " knots give " +
                                                  std::to_string(std::max(n, 0LL)));
    ZStatus s = nurbs::checkKnots(degree, n, knots, what);
    if (s) numCVs = static_cast<int>(n);
    return s;
}

ZPoint withWeight(const ZPoint& p, bool rational) {
    return ZPoint(p.x, p.y, p.z, rational ? p.w : 1.0);
}

std::string cvName(int i, int j) {
    return "CV (" + std::to_string(i) + ", " + std::to_string(j) + ")";
}

// The curve through CVs `line(0..n-1)` (homogeneous) evaluated at t.
template <class Line>
HPoint evaluateLine(Line line, const std::vector<double>& knots, int degree, int n, double t) {
    const int k = nurbs::findSpan(knots, degree, n, t);
    HPoint l[nurbs::kMaxDegree + 1];
    // Span k depends on CVs k - degree to k alone, so only those are fetched through `line`,
    // whichever direction it walks.
    for (int j = 0; j <= degree; ++j) l[j] = line(k - degree + j);
    return nurbs::deBoor(l, knots, degree, k, t, nullptr);
}

}  // namespace

std::optional<NurbsSurface> NurbsSurface::create(const std::vector<ZPoint>& cvs,
                                                 const std::vector<double>& knotsU,
                                                 const std::vector<double>& knotsV, int degreeU,
                                                 int degreeV, NurbsForm formU, NurbsForm formV,
                                                 bool rational, ZStatus& status) {
    int nu = 0, nv = 0;
    status = checkDirection(degreeU, knotsU, "u", nu);
    if (!status) return std::nullopt;
    status = checkDirection(degreeV, knotsV, "v", nv);
    if (!status) return std::nullopt;
    for (NurbsForm f : {formU, formV})
        if (f != NurbsForm::Open && f != NurbsForm::Closed && f != NurbsForm::Periodic) {
            status = ZStatus(ZS::kInvalidParameter, "unknown surface form " +
                                                        std::to_string(static_cast<int>(f)) +
                                                        " (1 open, 2 closed, 3 periodic)");
            return std::nullopt;
        }
    const long long want = static_cast<long long>(nu) * nv;
    if (want != static_cast<long long>(cvs.size())) {
        status = ZStatus(ZS::kInvalidParameter, "the knots give " + std::to_string(nu) + " × " +
                                                    std::to_string(nv) + " = " +
                                                    std::to_string(want) + " CVs but " +
                                                    std::to_string(cvs.size()) + " were given");
        return std::nullopt;
    }
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            // CV (i, j) lives at index i · nv + j; with nv = 4, CV (2, 1) is entry 9.
            status = nurbs::checkCV(cvs[static_cast<size_t>(i) * nv + j], rational, cvName(i, j));
            if (!status) return std::nullopt;
        }
    NurbsSurface s;
    s.m_degreeU = degreeU;
    s.m_degreeV = degreeV;
    s.m_numU = nu;
    s.m_numV = nv;
    s.m_rational = rational;
    s.m_knotsU = knotsU;
    s.m_knotsV = knotsV;
    s.m_cvs.reserve(cvs.size());
    for (const ZPoint& p : cvs) s.m_cvs.push_back(withWeight(p, rational));
    s.m_formU = formU;
    s.m_formV = formV;
    // The claimed forms are stored first and updateForms demotes the ones the geometry lacks, so a
    // changed form means the claim was false. If both directions fail, the message names u.
    s.updateForms();
    if (s.m_formU != formU || s.m_formV != formV) {
        const bool inU = s.m_formU != formU;
        const NurbsForm f = inU ? formU : formV;
        status =
            ZStatus(ZS::kInvalidParameter, std::string("the CVs and knots are not ") +
                                               (f == NurbsForm::Closed ? "closed" : "periodic") +
                                               " in " + (inU ? "u" : "v"));
        return std::nullopt;
    }
    status = ZS::kSuccess;
    return s;
}

int NurbsSurface::numSpansU() const {
    int count = 0;
    for (int k = m_degreeU; k < m_numU; ++k)
        if (m_knotsU[static_cast<size_t>(k - 1)] < m_knotsU[static_cast<size_t>(k)]) ++count;
    return count;
}

int NurbsSurface::numSpansV() const {
    int count = 0;
    for (int k = m_degreeV; k < m_numV; ++k)
        if (m_knotsV[static_cast<size_t>(k - 1)] < m_knotsV[static_cast<size_t>(k)]) ++count;
    return count;
}

// A direction keeps a closed or periodic form only while the geometry has it;
// otherwise it becomes open. After an edit of CV (i, j) only the lines through
// it need a look.
void NurbsSurface::updateForms(int editedU, int editedV) {
    // Says whether the geometry has `form` along one direction. The lines tested are counted
    // across it: closure along u is tested at each v index, so an edited CV (i, j) matters only to
    // line j there. A negative edited index tests every line.
    auto has = [&](bool alongU, NurbsForm form) {
        const int n = alongU ? m_numU : m_numV;
        const int across = alongU ? m_numV : m_numU;
        const int edited = alongU ? editedV : editedU;
        const int first = edited >= 0 ? edited : 0;
        const int last = edited >= 0 ? edited + 1 : across;
        const int degree = alongU ? m_degreeU : m_degreeV;
        const std::vector<double>& knots = alongU ? m_knotsU : m_knotsV;
        auto at = [&](int along, int other) -> const ZPoint& {
            return alongU ? cv(along, other) : cv(other, along);
        };
        if (form == NurbsForm::Closed) {
            // Every line of CVs along the direction must end where it starts.
            for (int o = first; o < last; ++o) {
                auto line = [&](int i) { return nurbs::homogeneous(at(i, o)); };
                const HPoint a =
                    evaluateLine(line, knots, degree, n, knots[static_cast<size_t>(degree - 1)]);
                const HPoint b =
                    evaluateLine(line, knots, degree, n, knots[static_cast<size_t>(n - 1)]);
                ZPoint pa = nurbs::cartesian(a), pb = nurbs::cartesian(b);
                // cartesian sets w to 1, so the blended weights are put back to make coincide
                // compare them as well. Neighbouring lines are blended by weight, so equal end
                // positions with different weights would not make the surface's edges meet.
                pa.w = a.w;
                pb.w = b.w;
                if (!nurbs::coincide(pa, pb)) return false;
            }
            return true;
        }
        // 7 CVs of degree 3 have period 4, which pairs index 0 with 4, 1 with 5 and 2 with 6 on
        // each line.
        const int period = n - degree;
        for (int o = first; o < last; ++o)
            for (int i = 0; i < degree; ++i)
                if (!nurbs::coincide(at(i, o), at(i + period, o))) return false;
        return nurbs::knotSpacingIsPeriodic(knots, degree, n);
    };
    // Each direction is judged on its own, and a demotion is final: later edits do not bring back
    // a lost form.
    if (m_formU != NurbsForm::Open && !has(true, m_formU)) m_formU = NurbsForm::Open;
    if (m_formV != NurbsForm::Open && !has(false, m_formV)) m_formV = NurbsForm::Open;
}

ZStatus NurbsSurface::setCV(int i, int j, const ZPoint& p) {
    if (i < 0 || i >= m_numU || j < 0 || j >= m_numV)
        return ZStatus(ZS::kInvalidParameter, cvName(i, j) + " is out of range (" +
                                                  std::to_string(m_numU) + " × " +
                                                  std::to_string(m_numV) + " CVs)");
    ZStatus s = nurbs::checkCV(p, m_rational, cvName(i, j));
    if (!s) return s;
    m_cvs[static_cast<size_t>(i) * m_numV + j] = withWeight(p, m_rational);
    updateForms(i, j);
    return ZS::kSuccess;
}

ZStatus NurbsSurface::setCVs(const std::vector<ZPoint>& cvs) {
    if (cvs.size() != m_cvs.size())
        return ZStatus(ZS::kInvalidParameter, "the surface has " + std::to_string(m_cvs.size()) +
                                                  " CVs but " + std::to_string(cvs.size()) +
                                                  " were given");
    // Checks the whole array before storing any of it. Entry k is named by k / m_numV and k %
    // m_numV, so entry 9 of a grid 4 wide is reported as CV (2, 1).
    for (size_t k = 0; k < cvs.size(); ++k) {
        ZStatus s = nurbs::checkCV(
            cvs[k], m_rational, cvName(static_cast<int>(k / m_numV), static_cast<int>(k % m_numV)));
        if (!s) return s;
    }
    for (size_t k = 0; k < cvs.size(); ++k) m_cvs[k] = withWeight(cvs[k], m_rational);
    updateForms();
    return ZS::kSuccess;
}

// Works in homogeneous space and returns undivided values, so callers must still project them. du
// and dv may be null, which skips the derivative work.
void NurbsSurface::evaluate(double u, double v, HPoint& h, HPoint* du, HPoint* dv) const {
    const int ku = nurbs::findSpan(m_knotsU, m_degreeU, m_numU, u);
    const int kv = nurbs::findSpan(m_knotsV, m_degreeV, m_numV, v);
    u = std::clamp(std::isnan(u) ? rangeStartU() : u, rangeStartU(), rangeEndU());
    v = std::clamp(std::isnan(v) ? rangeStartV() : v, rangeStartV(), rangeEndV());
    // Each row of the u span evaluated in v, then those points in u.
    HPoint rows[nurbs::kMaxDegree + 1], rowsDv[nurbs::kMaxDegree + 1], l[nurbs::kMaxDegree + 1];
    for (int r = 0; r <= m_degreeU; ++r) {
        const int i = ku - m_degreeU + r;
        for (int c = 0; c <= m_degreeV; ++c) l[c] = nurbs::homogeneous(cv(i, kv - m_degreeV + c));
        // deBoor overwrites its input, so l is refilled for each row, while rows and rowsDv are
        // each consumed once, after the loop. The v derivative is taken here because v is gone
        // once the rows are reduced to points.
        rows[r] = nurbs::deBoor(l, m_knotsV, m_degreeV, kv, v, dv ? &rowsDv[r] : nullptr);
    }
    // The u blend does not depend on v, so blending the rows' v derivatives in u gives the
    // surface's v derivative.
    if (dv) *dv = nurbs::deBoor(rowsDv, m_knotsU, m_degreeU, ku, u, nullptr);
    h = nurbs::deBoor(rows, m_knotsU, m_degreeU, ku, u, du);
}

ZPoint NurbsSurface::point(double u, double v) const {
    HPoint h;
    evaluate(u, v, h, nullptr, nullptr);
    return nurbs::cartesian(h);
}

void NurbsSurface::derivatives(double u, double v, ZPoint& p, ZVector& du, ZVector& dv) const {
    HPoint h, hu, hv;
    evaluate(u, v, h, &hu, &hv);
    nurbs::rationalize(h, hu, p, du);
    nurbs::rationalize(h, hv, p, dv);
}

ZVector NurbsSurface::normal(double u, double v) const {
    // Leaves the cross product in n and says whether it is usable. Its length over the lengths of
    // the two factors is the sine of their angle, so the test does not depend on the surface's
    // scale: lengths 2 and 3 need a product longer than 6e-12. A vanishing derivative, as at a
    // pole, fails through scale > 0.
    auto at = [&](double uu, double vv, ZVector& n) {
        ZPoint p;
        ZVector su, sv;
        derivatives(uu, vv, p, su, sv);
        n = su ^ sv;
        const double scale = su.length() * sv.length();
        return scale > 0 && n.length() > 1e-12 * scale;
    };
    // Clamped before the step below, which compares u and v with the middle of the range and moves
    // inward from them.
    u = std::clamp(std::isnan(u) ? rangeStartU() : u, rangeStartU(), rangeEndU());
    v = std::clamp(std::isnan(v) ? rangeStartV() : v, rangeStartV(), rangeEndV());
    ZVector n;
    if (!at(u, v, n)) {
        // Step a little toward the middle of the range.
        const double du = 1e-6 * (rangeEndU() - rangeStartU()) *
                          (u < 0.5 * (rangeStartU() + rangeEndU()) ? 1 : -1);
        const double dv = 1e-6 * (rangeEndV() - rangeStartV()) *
                          (v < 0.5 * (rangeStartV() + rangeEndV()) ? 1 : -1);
        // Tries u, then v, then both, and stops at the first success, whose vector is left in n. A
        // zero vector tells callers that no normal was found.
        if (!at(u + du, v, n) && !at(u, v + dv, n) && !at(u + du, v + dv, n)) return ZVector();
    }
    n.normalize();
    return n;
}

ZStatus NurbsSurface::transform(const ZMatrix& m) {
    std::vector<ZPoint> moved;
    moved.reserve(m_cvs.size());
    for (size_t k = 0; k < m_cvs.size(); ++k) {
        const ZPoint& p = m_cvs[k];
        // The point is moved with w = 1 and keeps its own weight. Moved CVs gather in a separate
        // vector, so a refusal leaves the surface as it was.
        const ZPoint q = ZPoint(p.x, p.y, p.z, 1.0) * m;
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
            return ZStatus(ZS::kInvalidParameter,
                           "the matrix moves " +
                               cvName(static_cast<int>(k / m_numV), static_cast<int>(k % m_numV)) +
                               " to a point that is not finite");
        moved.emplace_back(q.x, q.y, q.z, p.w);
    }
    m_cvs = std::move(moved);
    updateForms();
    return ZS::kSuccess;
}

// --- tessellation ----------------------------------------------------------------

namespace {

// The parameters of one direction: `segments` equal steps per non-empty span, and the end.
std::vector<double> gridParams(const std::vector<double>& knots, int degree, int n, int segments) {
    std::vector<double> t;
    // Each span contributes its start but not its end, so shared knots appear once and the range
    // end is added last. Knots 0 0 1 2 2 with degree 2, 4 CVs and 2 segments give 0, 0.5, 1, 1.5,
    // 2.
    for (int k = degree; k < n; ++k) {
        const double a = knots[static_cast<size_t>(k - 1)], b = knots[static_cast<size_t>(k)];
        if (!(a < b)) continue;
        for (int s = 0; s < segments; ++s)
            t.push_back(a + (b - a) * (static_cast<double>(s) / segments));
    }
    t.push_back(knots[static_cast<size_t>(n - 1)]);
    return t;
}

}  // namespace

ZStatus tessellate(const NurbsSurface& surface, const TessellationOptions& options,
                   SurfaceTessellation& out) {
    if (options.segmentsPerSpanU < 1 || options.segmentsPerSpanV < 1)
        return ZStatus(ZS::kInvalidParameter,
                       "a tessellation needs at least one segment per span (got " +
                           std::to_string(options.segmentsPerSpanU) + " in u and " +
                           std::to_string(options.segmentsPerSpanV) + " in v)");
    // Spans times segments plus one is the number of parameters gridParams produces, so an
    // excessive size is refused before anything is allocated. Two spans of 3 segments give 7 rows.
    const unsigned long long rows =
        static_cast<unsigned long long>(surface.numSpansU()) * options.segmentsPerSpanU + 1;
    const unsigned long long columns =
        static_cast<unsigned long long>(surface.numSpansV()) * options.segmentsPerSpanV + 1;
    // The cap of 2^28 holds even when the caller allows more; it keeps the row and column casts
    // and every vertex index inside an int.
    const unsigned long long limit = std::min<unsigned long long>(options.maxVertices, 1ULL << 28);
    // Each factor is below 2^31 · 2^31, so the product is tested without overflow.
    if (rows > limit || columns > limit || rows * columns > limit)
        return ZStatus(ZS::kInvalidParameter, "a tessellation of " + std::to_string(rows) + " × " +
                                                  std::to_string(columns) +
                                                  " vertices exceeds the limit of " +
                                                  std::to_string(limit) + " vertices");
    SurfaceTessellation t;
    t.uParams = gridParams(surface.knotsU(), surface.degreeU(), surface.numCVsU(),
                           options.segmentsPerSpanU);
    t.vParams = gridParams(surface.knotsV(), surface.degreeV(), surface.numCVsV(),
                           options.segmentsPerSpanV);
    t.rows = static_cast<int>(t.uParams.size());
    t.columns = static_cast<int>(t.vParams.size());
    t.positions.reserve(static_cast<size_t>(rows * columns));
    t.normals.reserve(static_cast<size_t>(rows * columns));

    // The grid shares its parameters: the basis functions of every column are
    // computed once, and each row first folds its u basis into one line of
    // homogeneous points (and their u derivatives) along v.
    const int du = surface.degreeU(), dv = surface.degreeV();
    const int nu = surface.numCVsU(), nv = surface.numCVsV();
    std::vector<HPoint> h(surface.cvs().size());
    for (size_t k = 0; k < h.size(); ++k) h[k] = nurbs::homogeneous(surface.cvs()[k]);
    // Column c owns entries c · strideV to c · strideV + dv of both tables, one per basis function
    // that is non-zero on its span.
    const size_t strideV = static_cast<size_t>(dv) + 1;
    std::vector<int> spanV(static_cast<size_t>(t.columns));
    std::vector<double> basisV(static_cast<size_t>(t.columns) * strideV);
    std::vector<double> slopeV(basisV.size());
    for (int c = 0; c < t.columns; ++c) {
        const double v = t.vParams[static_cast<size_t>(c)];
        spanV[static_cast<size_t>(c)] = nurbs::findSpan(surface.knotsV(), dv, nv, v);
        nurbs::basisFunctions(surface.knotsV(), dv, spanV[static_cast<size_t>(c)], v,
                              &basisV[static_cast<size_t>(c) * strideV],
                              &slopeV[static_cast<size_t>(c) * strideV]);
    }
    std::vector<HPoint> line(static_cast<size_t>(nv)), lineU(static_cast<size_t>(nv));
    double bu[nurbs::kMaxDegree + 1], su[nurbs::kMaxDegree + 1];
    auto madd = [](HPoint& acc, double f, const HPoint& p) {
        acc.x += f * p.x;
        acc.y += f * p.y;
        acc.z += f * p.z;
        acc.w += f * p.w;
    };
    for (int r = 0; r < t.rows; ++r) {
        const double u = t.uParams[static_cast<size_t>(r)];
        const int ku = nurbs::findSpan(surface.knotsU(), du, nu, u);
        nurbs::basisFunctions(surface.knotsU(), du, ku, u, bu, su);
        // Folds the whole v width, although one column reads only dv + 1 entries, because all
        // columns of the row share the line. The u sums are thus done once per row instead of once
        // per vertex.
        for (int j = 0; j < nv; ++j) {
            HPoint p, pu;
            for (int a = 0; a <= du; ++a) {
                const HPoint& q = h[static_cast<size_t>(ku - du + a) * nv + j];
                madd(p, bu[a], q);
                madd(pu, su[a], q);
            }
            line[static_cast<size_t>(j)] = p;
            lineU[static_cast<size_t>(j)] = pu;
        }
        for (int c = 0; c < t.columns; ++c) {
            const int first = spanV[static_cast<size_t>(c)] - dv;
            const double* bv = &basisV[static_cast<size_t>(c) * strideV];
            const double* sv = &slopeV[static_cast<size_t>(c) * strideV];
            // The point takes basis values in both directions; pu takes slopes in u with values in
            // v, and pv the reverse.
            HPoint p, pu, pv;
            for (int b = 0; b <= dv; ++b) {
                const size_t j = static_cast<size_t>(first) + static_cast<size_t>(b);
                madd(p, bv[b], line[j]);
                madd(pu, bv[b], lineU[j]);
                madd(pv, sv[b], line[j]);
            }
            ZPoint point;
            ZVector dsu, dsv;
            nurbs::rationalize(p, pu, point, dsu);
            nurbs::rationalize(p, pv, point, dsv);
            t.positions.push_back(point);
            ZVector n = dsu ^ dsv;
            const double scale = dsu.length() * dsv.length();
            // The same degeneracy test as in NurbsSurface::normal. Where it fails, normal is asked
            // to step off the spot; it may still return zero, which toMesh handles.
            if (scale > 0 && n.length() > 1e-12 * scale)
                n.normalize();
            else
                n = surface.normal(u, t.vParams[static_cast<size_t>(c)]);
            t.normals.push_back(n);
        }
    }
    out = std::move(t);
    return ZS::kSuccess;
}

void SurfaceTessellation::quads(std::vector<int>& faceCounts,
                                std::vector<int>& faceConnects) const {
    // Without the guard, an empty grid would turn rows - 1 = -1 into a huge size_t.
    const size_t cells = rows > 1 && columns > 1
                             ? static_cast<size_t>(rows - 1) * static_cast<size_t>(columns - 1)
                             : 0;
    faceCounts.assign(cells, 4);
    faceConnects.clear();
    faceConnects.reserve(cells * 4);
    // Corners go one step in u, then one in v, so the winding agrees with the normals from
    // tessellate. With 2 rows and 3 columns the faces are 0 3 4 1 and 1 4 5 2.
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c)
            for (int idx : {r * columns + c, (r + 1) * columns + c, (r + 1) * columns + c + 1,
                            r * columns + c + 1})
                faceConnects.push_back(idx);
}

MeshGeometry SurfaceTessellation::toMesh() const {
    MeshGeometry g;
    g.points = positions;
    const double u0 = uParams.empty() ? 0 : uParams.front(),
                 u1 = uParams.empty() ? 1 : uParams.back();
    const double v0 = vParams.empty() ? 0 : vParams.front(),
                 v1 = vParams.empty() ? 1 : vParams.back();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // UVs are rescaled to 0 to 1 whatever the knot range: on a range of 2 to 6, u = 3
            // becomes 0.25. The division relies on a range of non-zero length, which surface
            // creation checks.
            g.u.push_back(static_cast<float>((uParams[static_cast<size_t>(r)] - u0) / (u1 - u0)));
            g.v.push_back(static_cast<float>((vParams[static_cast<size_t>(c)] - v0) / (v1 - v0)));
        }
    quads(g.faceCounts, g.faceConnects);
    // There is one UV per vertex in the same row order as the points, so the faces' vertex indices
    // serve as UV indices too.
    g.uvIds = g.faceConnects;
    bool anyZero = false;
    // An exact zero is how normal reports failure. The mesh normals that replace it are computed
    // only when needed, and after the points and faces are in place.
    for (const ZVector& n : normals) anyZero = anyZero || (n.x == 0 && n.y == 0 && n.z == 0);
    const std::vector<ZVector> smooth = anyZero ? g.vertexNormals() : std::vector<ZVector>();
    g.normals.reserve(g.faceConnects.size());
    // Normals are stored per face corner, not per vertex, so a vertex shared by four quads has its
    // normal written four times.
    for (int idx : g.faceConnects) {
        const ZVector& n = normals[static_cast<size_t>(idx)];
        g.normals.push_back((n.x == 0 && n.y == 0 && n.z == 0) ? smooth[static_cast<size_t>(idx)]
                                                               : n);
    }
    return g;
}

}  // namespace zinnor
