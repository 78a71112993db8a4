// nurbsPlane: a flat NURBS surface of a given degree and span counts.
#include "HostState.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/SceneUndo.h"
#include "command/Words.h"
#include "dag/Shapes.h"

#include <cmath>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

constexpr int kMaxDegree = 7;
constexpr int kMaxSpans = 256;

/// A clamped, uniform knot vector of `spans` spans (CVs + degree - 1 knots):
/// `degree` zeros, 1 ... spans - 1, `degree` times `spans`.
std::vector<double> clampedKnots(int degree, int spans) {
    std::vector<double> k(static_cast<size_t>(degree), 0.0);
    for (int i = 1; i < spans; ++i) k.push_back(i);
    k.insert(k.end(), static_cast<size_t>(degree), spans);
    return k;
}

/// The CV parameters that make the surface a linear map of its parameters
/// (each CV at the average of the `degree` knots it spans), scaled to [0, 1].
std::vector<double> grevilleFractions(const std::vector<double>& knots, int degree, int spans) {
    std::vector<double> out;
    const size_t numCVs = knots.size() - static_cast<size_t>(degree) + 1;
    for (size_t i = 0; i < numCVs; ++i) {
        double sum = 0;
        for (int j = 0; j < degree; ++j) sum += knots[i + static_cast<size_t>(j)];
        out.push_back(sum / degree / spans);
    }
    return out;
}

int wholeNumber(Words& w, const char* flag, int fallback, int least, int most) {
    const double v = w.number(flag, fallback);
    if (!(v >= least && v <= most && v == std::floor(v)) && w.problem.empty())
        w.problem = "flag '" + std::string(flag) + "' needs a whole number from " +
                    std::to_string(least) + " to " + std::to_string(most);
    return static_cast<int>(v);
}

/// The plane lies in the xz plane facing +y, centred on the origin: u runs
/// along +x, v along -z, so that dS/du x dS/dv points up.
CommandOutcome nurbsPlane(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-n", "-name", 1},
                    {"-d", "-degree", 1},
                    {"-u", "-patchesU", 1},
                    {"-v", "-patchesV", 1},
                    {"-w", "-width", 1},
                    {"-lr", "-lengthRatio", 1}});
    const int degree = wholeNumber(w, "-d", 3, 1, kMaxDegree);
    const int spansU = wholeNumber(w, "-u", 1, 1, kMaxSpans);
    const int spansV = wholeNumber(w, "-v", 1, 1, kMaxSpans);
    const double width = w.number("-w", 1.0);
    const double ratio = w.number("-lr", 1.0);
    if (w.problem.empty() && !(width > 0 && std::isfinite(width)))
        w.problem = "flag '-w' needs a positive width";
    if (w.problem.empty() && !(ratio > 0 && std::isfinite(ratio) && std::isfinite(width * ratio)))
        w.problem = "flag '-lr' needs a positive length ratio";
    if (!w.problem.empty()) return error(w.problem);
    if (!w.positional.empty()) return usageError();

    const std::vector<double> knotsU = clampedKnots(degree, spansU);
    const std::vector<double> knotsV = clampedKnots(degree, spansV);
    const std::vector<double> fu = grevilleFractions(knotsU, degree, spansU);
    const std::vector<double> fv = grevilleFractions(knotsV, degree, spansV);
    const double length = width * ratio;
    std::vector<ZPoint> cvs;
    for (double a : fu)
        for (double b : fv) cvs.emplace_back(width * (a - 0.5), 0.0, length * (0.5 - b));
    ZStatus status;
    std::optional<NurbsSurface> surface = NurbsSurface::create(
        cvs, knotsU, knotsV, degree, degree, NurbsForm::Open, NurbsForm::Open, false, status);
    if (!surface) return error(status.errorString().str());

    const Value* name = w.value("-n");
    NodeImpl* t = nullptr;
    NodeImpl* s = nullptr;
    status = dag::createShape(h.registry, h.graph, "nurbsSurface", name ? name->asString() : "",
                              "nurbsPlane", t, s);
    if (!status) return error(status.errorString().str());
    status = setNurbsSurfaceGeometry(s, std::move(*surface));
    if (!status) {
        h.graph.destroy(s);
        h.graph.destroy(t);
        return error(status.errorString().str());
    }
    queueCreation(h, "nurbsPlane -n " + t->name, {t, s});
    return ok(Value::fromStringArray({t->name, s->name}));
}

}  // namespace

void registerNurbsCommands(HostState& h) {
    h.dispatcher.addBuiltin(
        "nurbsPlane", [&h](auto& w) { return nurbsPlane(h, w); },
        "nurbsPlane [-n NAME] [-d DEGREE] [-u SPANS] [-v SPANS] [-w WIDTH] [-lr LENGTHRATIO]");
}

}  // namespace zinnor
