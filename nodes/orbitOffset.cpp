// orbitOffset: the node "transCircle", a translation carried round a circle in X-Z and lifted by
// one in Y.
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <cmath>
#include <iostream>

namespace {

// Each evaluation works from the plugs alone: the node class has no per-instance fields, only
// attribute handles shared by every node of the type. Initialization fills those handles and
// declares which inputs make which outputs stale, so it has to run before compute can match a plug
// against them. Compute then turns the phase into a sine for X and a cosine for Z, and writes the
// three components together whichever output was asked for. One registration record ties name,
// number, creator and initializer together for both plugin entry points.
const char* const kNodeName = "transCircle";
const unsigned kTypeId = 0x80013;

class TransCircleValueNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new TransCircleValueNode; }
    static ZStatus initialize();

    static inline ZObject input;
    // The three components come before their compound here and in initialize, because the compound
    // is built from their handles.
    static inline ZObject inputTranslateX, inputTranslateY, inputTranslateZ, inputTranslate;
    static inline ZObject outputTranslateX, outputTranslateY, outputTranslateZ, outputTranslate;
    static inline ZObject scale, frames;
};

// Creates the attributes, adds them, then links them; the handles must be filled before add and
// dependsOn can use them.
ZStatus TransCircleValueNode::initialize() {
    using namespace attr;
    // One set of flags for the three output components and their compound, so that they stay
    // alike.
    const Flags output = notWritable | storable;
    Builder b;
    b.number(input, "input", "in", kDouble, 0.0, storable);
    b.number(inputTranslateX, "inputTranslateX", "itX", kDouble, 0.0, storable);
    b.number(inputTranslateY, "inputTranslateY", "itY", kDouble, 0.0, storable);
    b.number(inputTranslateZ, "inputTranslateZ", "itZ", kDouble, 0.0, storable);
    b.compound(inputTranslate, "inputTranslate", "it", inputTranslateX, inputTranslateY,
               inputTranslateZ, storable, Double3{0.0, 0.0, 0.0});
    b.number(outputTranslateX, "outputTranslateX", "otX", kDouble, 0.0, output);
    b.number(outputTranslateY, "outputTranslateY", "otY", kDouble, 0.0, output);
    b.number(outputTranslateZ, "outputTranslateZ", "otZ", kDouble, 0.0, output);
    b.compound(outputTranslate, "outputTranslate", "ot", outputTranslateX, outputTranslateY,
               outputTranslateZ, output, Double3{0.0, 0.0, 0.0});
    b.number(scale, "scale", "sc", kDouble, 10.0, storable);
    b.number(frames, "frames", "fr", kDouble, 48.0, storable);

    b.report(prefixed("addAttribute"));
    b.add(inputTranslateX, inputTranslateY, inputTranslateZ, inputTranslate, input, scale, frames,
          outputTranslateX, outputTranslateY, outputTranslateZ, outputTranslate);
    b.report(prefixed("attributeAffects"));
    // Component by component: a change to one input axis reaches the same output axis. The next
    // call covers a change to the input translation as a whole.
    b.dependsOn(outputTranslateX, inputTranslateX);
    b.dependsOn(outputTranslateY, inputTranslateY);
    b.dependsOn(outputTranslateZ, inputTranslateZ);
    b.dependsOn({outputTranslateX, outputTranslateY, outputTranslateZ, outputTranslate},
                inputTranslate);
    // The phase moves X and Z: input, scale and frames affect those as well
    // as Y, and the whole translation (declaring X and Y alone left Z stale).
    b.dependsOn({outputTranslateX, outputTranslateY, outputTranslateZ, outputTranslate}, input,
                scale, frames);
    return b.status();
}

// Accepts the compound or any one of its components, since a single pass yields them all; any
// other plug is turned down before an input is read.
ZStatus TransCircleValueNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outputTranslateX) && !(plug == outputTranslateY) && !(plug == outputTranslateZ) &&
        !(plug == outputTranslate))
        return ZS::kUnknownParameter;

    ZStatus status;
    const double3& it = block.inputValue(inputTranslate, &status).asDouble3();
    const double in = block.inputValue(input, &status).asDouble();
    const double sc = block.inputValue(scale, &status).asDouble();
    const double fr = block.inputValue(frames, &status).asDouble();
    if (!status) {
        std::cerr << "ERROR getting data" << std::endl;
        return ZS::kSuccess;
    }

    // Double precision throughout; a phase of no frames stays at 0.
    const double angle = fr == 0.0 ? 0.0 : in / fr * 6.2831853;
    ZDataHandle out = block.outputValue(outputTranslate);
    // With scale 10 and frames 48, input 0 adds (0, 1, 10) to the incoming translation, and input
    // 12, a quarter turn, adds about (10, 1, 0). Y gets its constant 1 whatever the phase or
    // scale.
    out.set(std::sin(angle) * sc + it[0], it[1] + 1.0, std::cos(angle) * sc + it[2]);
    // The whole translation is written; only the plug asked for is clean.
    block.setClean(plug);
    return ZS::kSuccess;
}

// Used by both loading and unloading, so the two cannot disagree on the name or number.
const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::node(kNodeName, kTypeId, TransCircleValueNode::creator,
                         TransCircleValueNode::initialize),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
