// curveLoftFull: the node "fullLoft", a bicubic surface through an ordered array of curves.
#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZPointArray.h>
#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZFnNurbsSurface.h>
#include <OpenZinnor/ZFnNurbsSurfaceData.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

namespace {

// Builds one surface out of all the curves on an array input. When outputSurface is asked for,
// compute makes an empty surface data object and passes it to loft with the array handle. loft
// walks the array, lays the curves' CVs down row by row and creates the surface inside that data
// object, which compute then puts on the output. The two share one status, through which compute
// learns that loft failed. The attribute objects that initialize fills are what compute later uses
// to find its data.
const char* const kNodeName = "fullLoft";
const unsigned kTypeId = 0x80008;

class fullLoft : public ZPxNode {  // the class's lower-case name is intended
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& data) override;

    static void* creator() { return new fullLoft; }
    static ZStatus initialize();

    static inline ZObject inputCurve, outputSurface;

  private:
    ZObject loft(ZArrayDataHandle& inputArray, const ZObject& newSurfData, ZStatus& status);
};

ZStatus fullLoft::initialize() {
    using namespace attr;
    Builder b;
    // The text given to report is the prefix for a failure in the steps after it, so each call has
    // to stand before the step it names.
    b.report(prefixed("initialize create input attribute"));
    b.typed(inputCurve, "inputCurve", "in", ZFnData::kNurbsCurve);
    b.report(prefixed("initialize set input attribute array"));
    b.set(inputCurve, array);
    b.report(prefixed("initialize create output attribute"));
    b.typed(outputSurface, "outputSurface", "out", ZFnData::kNurbsSurface);
    b.report(prefixed("initialize set output attribute storable"));
    b.set(outputSurface, notStorable);
    b.report(prefixed("addAttribute(inputCurve)"));
    b.add(inputCurve);
    b.report(prefixed("addAttribute(outputSurface)"));
    b.add(outputSurface);
    b.report(prefixed("attributeAffects(inputCurve, outputSurface)"));
    // The output comes first here and the input second, the reverse of the order in the message
    // above.
    b.dependsOn(outputSurface, inputCurve);
    return b.status();
}

/// The loft through the array's curves: each span between two curves a cubic
/// Bézier segment whose first row is the earlier curve and whose other three
/// are the later one, so that the surface passes through every curve; along
/// the curves the uniform clamped knots (the curves' own are not used).
ZObject fullLoft::loft(ZArrayDataHandle& inputArray, const ZObject& newSurfData, ZStatus& status) {
    ZFnNurbsSurface surfFn;
    ZPointArray cvs;
    ZDoubleArray uKnots, vKnots;

    const int numCurves = static_cast<int>(inputArray.elementCount());
    // The status is left as it came, a success from compute's last check, so an empty array is not
    // a failure and compute carries on.
    if (numCurves <= 0) return ZObject::kNullObj;

    inputArray.jumpToElement(0);  // with no element 0, the walk starts at the first one
    // Read ahead only for its CV count, which sets the row length and the v knots. The handle is
    // not moved, so the main loop reads this element again as its first row.
    ZFnNurbsCurve first(inputArray.inputValue(&status).asNurbsCurve(), &status);
    if (!status) {
        status.perror("fullLoft::loft: inputValue");
        return ZObject::kNullObj;
    }
    const int numCVs = first.numCVs(&status);
    if (!status) {
        status.perror("fullLoft::loft counting CVs");
        return ZObject::kNullObj;
    }

    // The u direction runs across the curves. n curves give 3n - 2 rows and need 3n knots, the row
    // count plus degree minus one. Three curves give 7 rows and the knots 0 0 0 1 1 1 2 2 2, so
    // curve i lies at u = i.
    for (int i = 0; i < numCurves; ++i)
        for (int k = 0; k < 3; ++k) uKnots.append(i);
    for (int k = 0; k < 3; ++k) vKnots.append(0.0);
    // Interior knots along the curve, numCVs + 2 knots in all. With 6 CVs the three loops give 0 0
    // 0 1 2 3 3 3; with 4 this one adds nothing and a single span is left.
    for (int i = 1; i <= numCVs - 4; ++i) vKnots.append(i);
    for (int k = 0; k < 3; ++k) vKnots.append(numCVs - 3);

    for (int curveNum = 0; curveNum < numCurves; ++curveNum) {
        ZFnNurbsCurve curve(inputArray.inputValue(&status).asNurbsCurve(), &status);
        ZPointArray curveCVs;
        // Run only if the curve could be attached, so the one check below covers both steps.
        if (status) status = curve.getCVs(curveCVs, ZSpace::kWorld);
        if (!status) {
            status.perror("fullLoft::loft getting CVs");
            return ZObject::kNullObj;
        }
        // The CV array is flat, with nothing to mark where a row ends, so one row of another
        // length would shift all the rows after it. The status is still a success here and has to
        // be set by hand for compute to see the failure.
        if (static_cast<int>(curveCVs.length()) != numCVs) {
            status = ZS::kFailure;
            status.perror("fullLoft::loft inconsistent number of CVs - rebuild curves");
            return ZObject::kNullObj;
        }
        // The first curve once, every later one three times.
        const int copies = curveNum == 0 ? 1 : 3;
        // Whole rows are appended, so the index along the curve varies fastest, matching u across
        // and v along. Curves A and B of 4 CVs each give the rows A B B B, 16 points.
        for (int c = 0; c < copies; ++c)
            for (const ZPoint& p : curveCVs) cvs.append(p);
        inputArray.next();
    }

    ZObject surface = surfFn.create(cvs, uKnots, vKnots, 3, 3, ZFnNurbsSurface::kOpen,
                                    ZFnNurbsSurface::kOpen, false, newSurfData, &status);
    if (!status) {
        status.perror("fullLoft::Loft create surface");
        return ZObject::kNullObj;
    }
    return surface;
}

ZStatus fullLoft::compute(const ZPlug& plug, ZDataBlock& data) {
    if (!(plug == outputSurface)) return ZS::kUnknownParameter;

    ZStatus stat;
    ZArrayDataHandle inputArray = data.inputArrayValue(inputCurve, &stat);
    if (!stat) {
        stat.perror("fullLoft::compute getting input array data");
        return stat;
    }
    ZDataHandle surfHandle = data.outputValue(outputSurface, &stat);
    if (!stat) {
        stat.perror("fullLoft::compute getting output data handle");
        return stat;
    }
    ZFnNurbsSurfaceData dataCreator;
    ZObject newSurfData = dataCreator.create(&stat);
    if (!stat) {
        stat.perror("fullLoft::compute creating new nurbs surface data block");
        return stat;
    }

    // With no curves the output receives an empty surface data object.
    loft(inputArray, newSurfData, stat);
    // loft has already printed its own message for the failure, so nothing is added here.
    if (!stat) return stat;

    stat = surfHandle.set(newSurfData);
    if (!stat) {
        stat.perror("fullLoft::compute setting surface handle");
        return stat;
    }
    // Marked clean only once the new data is on the output; the error returns above leave before
    // this.
    stat = data.setClean(plug);
    if (!stat) {
        stat.perror("fullLoft::compute cleaning outputSurface plug");
        return stat;
    }
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::node(kNodeName, kTypeId, fullLoft::creator, fullLoft::initialize),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
