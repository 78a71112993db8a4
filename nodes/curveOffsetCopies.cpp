// curveOffsetCopies: the node "multiCurve", copies of a curve shifted along world X by multiples of
// an offset.
#include <Foundation/ZPointArray.h>
#include <OpenZinnor/ZArrayDataBuilder.h>
#include <OpenZinnor/ZArrayDataHandle.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZFnNurbsCurveData.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <algorithm>

namespace {

// Fills an array output with shifted copies of one input curve. compute reads the count, the
// offset and the curve, builds a complete set of elements in an array builder, and only then hands
// the builder to the output and marks the whole array clean. Each copy has its own data object and
// starts from the same input curve, so a shift never builds on the one before.
const char* const kNodeName = "multiCurve";
const unsigned kTypeId = 0x8000A;

class multiCurve : public ZPxNode {  // the class's lower-case name is intended
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& data) override;

    static void* creator() { return new multiCurve; }
    static ZStatus initialize();

    static inline ZObject numCurves, curveOffset, inputCurve, outputCurves;
};

ZStatus multiCurve::initialize() {
    using namespace attr;
    Builder b;
    b.report(prefixed("initialize create numCurves attribute"));
    // The types chosen here go with the accessors in compute: kLong with asLong and kDouble with
    // asDouble. With the defaults of 5 and 1.0 a new node makes five copies, 1 to 5 units along X.
    b.number(numCurves, "numCurves", "nc", kLong, 5.0, keyable);
    b.report(prefixed("addAttribute(numCurves)"));
    b.add(numCurves);
    b.report(prefixed("initialize create curveOffset attribute"));
    b.number(curveOffset, "curveOffset", "co", kDouble, 1.0, keyable);
    b.report(prefixed("addAttribute(curveOffset)"));
    b.add(curveOffset);
    b.report(prefixed("initialize create inputCurve attribute"));
    b.typed(inputCurve, "inputCurve", "ic", ZFnData::kNurbsCurve, notReadable | writable);
    b.report(prefixed("addAttribute(inputCurve)"));
    b.add(inputCurve);
    b.report(prefixed("initialize create outputCurves attribute"));
    // compute replaces the elements through a ZArrayDataBuilder, which is what
    // usesArrayDataBuilder declares, so the flag and that code belong together.
    b.typed(outputCurves, "outputCurves", "oc", ZFnData::kNurbsCurve,
            array | readable | notWritable | usesArrayDataBuilder);
    b.report(prefixed("addAttribute(outputCurves)"));
    b.add(outputCurves);
    // One prefix for a failure of any of the three relations.
    b.report(prefixed("attributeAffects(inputCurve, outputCurves)"));
    // All three inputs are named because compute reads all three; a change to any of them makes
    // the copies out of date.
    b.dependsOn(outputCurves, numCurves, curveOffset, inputCurve);
    return b.status();
}

ZStatus multiCurve::compute(const ZPlug& plug, ZDataBlock& data) {
    // The test is on the attribute alone. compute does not look at which element was asked for,
    // and one run makes the entire array.
    if (!(plug == outputCurves)) return ZS::kUnknownParameter;

    ZStatus stat;
    const int count = data.inputValue(numCurves, &stat).asLong();
    if (!stat) {
        stat.perror("multiCurve::compute getting numCurves");
        return stat;
    }
    const double offset = data.inputValue(curveOffset, &stat).asDouble();
    if (!stat) {
        stat.perror("multiCurve::compute getting curveOffset");
        return stat;
    }
    ZDataHandle in = data.inputValue(inputCurve, &stat);
    if (!stat) {
        stat.perror("multiCurve::compute getting inputCurve");
        return stat;
    }
    // Since the placement is already in this curve, adding to x further down shifts along world X
    // and not along the curve's own axis.
    const ZObject curve = in.asNurbsCurveTransformed();  // the curve as placed in the world

    ZArrayDataHandle out = data.outputArrayValue(outputCurves, &stat);
    if (!stat) {
        stat.perror("multiCurve::compute getting output data handle");
        return stat;
    }
    // A negative count is no copies at all, never a size for the builder.
    const int n = std::max(count, 0);
    // With n = 0 the builder stays empty and the loop is skipped, but the builder is still set
    // below, so the output becomes an empty array instead of keeping earlier copies.
    ZArrayDataBuilder builder(outputCurves, n, &stat);
    if (!stat) {
        stat.perror("multiCurve::compute creating builder");
        return stat;
    }

    for (int i = 0; i < n; ++i) {
        ZDataHandle element = builder.addElement(static_cast<unsigned>(i));
        ZFnNurbsCurveData dataCreator;
        // The place where this element's copy is stored. The input curve is only read, and the
        // changes to the CVs are made in the copy.
        ZObject newCurveData = dataCreator.create();
        ZFnNurbsCurve copy;
        copy.copy(curve, newCurveData, &stat);
        if (!stat) {
            stat.perror("multiCurve::compute copying curve");
            // Leaving here drops the builder before it has reached the output, so a half-built set
            // is not handed on.
            return stat;
        }
        ZPointArray cvs;
        copy.getCVs(cvs, ZSpace::kWorld);
        // The factor is i + 1 so that the first copy already stands one offset away from the
        // input. An offset of 2.5 with three copies gives shifts of 2.5, 5 and 7.5; a negative
        // offset goes the other way, and 0 puts all copies on the input.
        for (ZPoint& p : cvs) p.x += (i + 1) * offset;
        // cvs is a separate array, so the shifted points count only once they are written back to
        // the copy, and that has to happen before the element is set.
        copy.setCVs(cvs, ZSpace::kObject);
        element.set(newCurveData);
    }

    stat = out.set(builder);
    if (!stat) {
        stat.perror("multiCurve::compute setting the builder");
        return stat;
    }
    // Cleans all elements together, since the builder has just supplied them all; cleaning only
    // the requested plug would leave the rest to be computed again.
    stat = out.setAllClean();
    if (!stat) {
        stat.perror("multiCurve::compute cleaning outputCurves");
        return stat;
    }
    return stat;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::node(kNodeName, kTypeId, multiCurve::creator, multiCurve::initialize),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
