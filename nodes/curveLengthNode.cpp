// curveLengthNode: the node "arcLen", the arc length of a curve as placed in the world.
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

namespace {

const char* const kNodeName = "arcLen";
const unsigned kTypeId = 0x80001;

// Computes the length on request: initialize declares that output depends on inputCurve, and
// compute measures the curve and fills output.
class ArcLengthNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new ArcLengthNode; }
    static ZStatus initialize();

    // Shared by all instances of the node. initialize fills them, and compute needs them to
    // recognise plugs and find data.
    static inline ZObject inputCurve, output;
};

ZStatus ArcLengthNode::initialize() {
    using namespace attr;
    Builder b;
    b.report(prefixed("ERROR creating arcLen curve attribute"));
    b.typed(inputCurve, "inputCurve", "in", ZFnData::kNurbsCurve);
    b.report(prefixed("ERROR creating arcLen output attribute"));
    b.number(output, "output", "out", kDouble, 0.0, notWritable);
    b.report(prefixed("addAttribute(inputCurve)"));
    b.add(inputCurve);
    b.report(prefixed("addAttribute(output)"));
    b.add(output);
    b.report(prefixed("attributeAffects(inputCurve, output)"));
    // Without this link a changed curve would not cause the length to be computed again.
    b.dependsOn(output, inputCurve);
    return b.status();
}

ZStatus ArcLengthNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == output)) return ZS::kUnknownParameter;

    // A missing curve is reported, and the output keeps its last value.
    ZStatus status;
    ZDataHandle in = block.inputValue(inputCurve, &status);
    if (!status) {
        status.perror("ERROR getting data");
        return ZS::kSuccess;
    }
    ZFnNurbsCurve curve(in.asNurbsCurveTransformed(), &status);
    if (!status) {
        status.perror("ERROR creating curve function set");
        return ZS::kSuccess;
    }

    const double length = curve.length(0.001, &status);
    if (!status) {
        status.perror("ERROR measuring the curve");
        // Unlike the two failures above, this one is passed on to the caller; output is not
        // written here either.
        return status;
    }
    ZDataHandle out = block.outputValue(output);
    out.set(length);
    // Comes after the value is set, because a clean plug is read from the data block without
    // another compute.
    block.setClean(plug);
    return ZS::kSuccess;
}

// Both entry points below pass this one record, so unloading names the same node that loading
// registered.
const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::node(kNodeName, kTypeId, ArcLengthNode::creator, ArcLengthNode::initialize),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
