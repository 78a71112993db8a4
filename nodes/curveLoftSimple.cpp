// curveLoftSimple: the node "simpleLoft", a bicubic surface swept from one curve along Z.
#include <Foundation/ZDoubleArray.h>
#include <Foundation/ZPointArray.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZFnNurbsSurface.h>
#include <OpenZinnor/ZFnNurbsSurfaceData.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <iostream>

namespace {

// Sweeps one curve in a straight line along Z into a surface. compute checks the plug, attaches to
// the input curve, makes an empty surface data object and lets createSurface fill it, then sets it
// on the output and marks the plug clean. The surface travels in that data object and the outcome
// in the shared status, so compute does not use the object createSurface returns. Progress and
// errors go to the standard error stream.
const char* const kNodeName = "simpleLoft";
const unsigned kTypeId = 0x80011;

class ExtrudedLoftNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new ExtrudedLoftNode; }
    static ZStatus initialize();

    // One set of attribute objects serves all nodes of the class. initialize fills them, and
    // compute uses them to address a particular node's data through its block.
    static inline ZObject inputCurve, outputSurface;

  private:
    // Static because it works from its arguments alone. The caller must pass a data object it has
    // already created, since that is where the surface is stored.
    static ZObject createSurface(const ZFnNurbsCurve& curve, const ZObject& newData,
                                 ZStatus& status);
};

ZStatus ExtrudedLoftNode::initialize() {
    using namespace attr;
    Builder b;
    // Each prefix covers the steps up to the next report call, so it is set before the step it
    // describes.
    b.report(prefixed("ERROR creating simpleLoft curve attribute"));
    b.typed(inputCurve, "inputCurve", "in", ZFnData::kNurbsCurve);
    b.report(prefixed("ERROR creating simpleLoft surface attribute"));
    b.typed(outputSurface, "outputSurface", "out", ZFnData::kNurbsSurface, notStorable);
    b.report(prefixed("addAttribute"));
    b.add(inputCurve, outputSurface);
    b.report(prefixed("attributeAffects"));
    // Ties the output to the curve, the one input compute reads. An input added to compute would
    // have to be named here too.
    b.dependsOn(outputSurface, inputCurve);
    return b.status();
}

/// Four rows of the curve's CVs, z + 0, 1, 2, 3, bicubic and open, with the
/// uniform clamped knots along the curve (its own knots are not used).
ZObject ExtrudedLoftNode::createSurface(const ZFnNurbsCurve& curve, const ZObject& newData,
                                        ZStatus& status) {
    ZPointArray cvs;
    status = curve.getCVs(cvs, ZSpace::kWorld);
    if (!status) {
        std::cerr << "Error in getting CVs: " << status << std::endl;
        std::cerr << "Error in creating surface: " << status << std::endl;
        return ZObject::kNullObj;
    }
    const int m = static_cast<int>(cvs.length());
    ZDoubleArray uKnots, vKnots;
    // Four rows of degree 3 need 4 + 2 knots, and these six make one Bézier span with u from 0 to
    // 1. As the rows are evenly spaced, z grows evenly with u: the surface starts on the curve at
    // u = 0 and ends 3 units further at u = 1.
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) uKnots.append(k);
    for (int i = 0; i < 3; ++i) vKnots.append(0.0);
    // For m CVs this makes m + 2 knots in all. With m = 7 they are 0 0 0 1 2 3 4 4 4; with m = 4
    // the loop is skipped and the knots equal those of u.
    for (int i = 1; i <= m - 4; ++i) vKnots.append(i);
    for (int i = 0; i < 3; ++i) vKnots.append(m - 3);
    ZPointArray rows;
    // Rows on the outside and CVs on the inside, so v along the curve varies fastest, as create is
    // told by the order of the two knot arrays. Only z changes; x, y and the weight w are the same
    // in all four rows. A CV at z = 2 gives 2, 3, 4 and 5.
    for (int k = 0; k < 4; ++k)
        for (const ZPoint& p : cvs) rows.append(ZPoint(p.x, p.y, p.z + k, p.w));
    // The function set is a temporary that ends with this statement; the surface itself stays in
    // newData.
    ZObject surface = ZFnNurbsSurface().create(rows, uKnots, vKnots, 3, 3, ZFnNurbsSurface::kOpen,
                                               ZFnNurbsSurface::kOpen, false, newData, &status);
    if (!status) {
        std::cerr << "Error in creating surface: " << status << std::endl;
        return ZObject::kNullObj;
    }
    return surface;
}

ZStatus ExtrudedLoftNode::compute(const ZPlug& plug, ZDataBlock& block) {
    std::cerr << "Computing...";
    if (!(plug == outputSurface)) return ZS::kUnknownParameter;
    std::cerr << "output surface" << std::endl;

    ZStatus status;
    ZDataHandle in = block.inputValue(inputCurve, &status);
    if (!status) {
        std::cerr << "ERROR getting data: " << status << std::endl;
        return status;
    }
    ZFnNurbsCurve curve(in.asNurbsCurve(), &status);
    if (!status) {
        std::cerr << "ERROR creating curve function set:" << status << std::endl;
        return status;
    }
    ZDataHandle out = block.outputValue(outputSurface, &status);
    if (!status) {
        std::cerr << "Error in getting data handle: " << status << std::endl;
        return status;
    }
    ZFnNurbsSurfaceData dataCreator;
    ZObject newData = dataCreator.create(&status);
    if (!status) {
        std::cerr << "Error creating new nurbs surface data block: " << status << std::endl;
        return status;
    }
    // Either error path in createSurface prints before it returns, so the check after this call
    // only passes the status on.
    createSurface(curve, newData, status);
    if (!status) return status;
    out.set(newData);
    status = block.setClean(plug);
    if (!status) {
        std::cerr << "Error in cleaning outputSurface plug: " << status << std::endl;
        return status;
    }
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first =
        frame::node(kNodeName, kTypeId, ExtrudedLoftNode::creator, ExtrudedLoftNode::initialize),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
