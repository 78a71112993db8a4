// latticeWobble: the node "latticeWobble", which displaces every point of a
// lattice by a smooth 4D noise of its position and the time, and the command
// "latticeWobble", which puts such a node between a new lattice deformer and
// its lattice, driven by the scene's time.
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <Foundation/ZString.h>
#include <Foundation/ZTime.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZDGModifier.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFn.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZFnLattice.h>
#include <OpenZinnor/ZFnLatticeData.h>
#include <OpenZinnor/ZFnLatticeDeformer.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZItSelectionList.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZPxNode.h>
#include <OpenZinnor/ZSelectionList.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace {

// Makes a lattice ripple over time. The node's compute takes each input point, looks up a 4D noise
// at its position and the scaled time, and writes the point plus a small offset to an output
// lattice. The noise blends random values from tables that are filled at its first use. The
// command sets up the graph: it creates a lattice deformer for the chosen objects, creates a node,
// puts it between lattice and deformer, and connects the scene's time. The command finds the
// node's type and attributes by name, so those names must agree in both.
const char* const kName = "latticeWobble";  // both the node type and the command
const unsigned kTypeId = 0x80010;

// --- the noise -------------------------------------------------------------------

/// A fixed permutation of 0..255.
const int noisePermutation[256] = {
    254, 91,  242, 186, 90,  204, 85,  133, 233, 50,  187, 49,  182, 224, 144, 166, 147, 132, 115,
    194, 169, 76,  60,  212, 68,  134, 162, 110, 196, 145, 69,  71,  92,  121, 107, 41,  33,  149,
    89,  52,  228, 221, 10,  14,  95,  170, 143, 22,  114, 243, 175, 172, 63,  195, 100, 213, 78,
    83,  142, 105, 27,  225, 84,  13,  17,  43,  173, 219, 200, 99,  171, 19,  235, 217, 140, 38,
    61,  30,  123, 0,   118, 190, 167, 252, 168, 247, 48,  185, 245, 176, 67,  227, 86,  9,   153,
    66,  58,  197, 249, 238, 32,  177, 155, 25,  160, 102, 246, 164, 183, 165, 44,  137, 70,  188,
    117, 62,  28,  146, 250, 158, 109, 87,  126, 138, 255, 131, 12,  141, 229, 199, 179, 193, 8,
    206, 222, 130, 42,  24,  231, 251, 239, 98,  97,  36,  18,  26,  120, 74,  64,  202, 57,  135,
    7,   178, 40,  31,  198, 101, 223, 214, 154, 6,   88,  119, 112, 226, 54,  207, 1,   189, 103,
    3,   127, 129, 108, 65,  46,  113, 47,  39,  15,  124, 111, 116, 192, 20,  96,  35,  180, 234,
    159, 253, 106, 230, 45,  72,  56,  152, 240, 139, 11,  210, 51,  205, 125, 81,  150, 75,  79,
    77,  128, 53,  156, 55,  218, 122, 21,  184, 203, 161, 211, 215, 248, 23,  232, 163, 148, 104,
    94,  174, 73,  220, 29,  93,  191, 157, 37,  244, 80,  34,  216, 82,  4,   16,  236, 241, 5,
    2,   208, 181, 151, 237, 201, 59,  136, 209,
};

/// One value triple per index, drawn once from the 48-bit generator.
float noiseValuesX[256], noiseValuesY[256], noiseValuesZ[256];
// Set once the three tables are filled. vectorNoise4 tests it on each call, so the tables need no
// separate setup step.
bool noiseTablesFilled = false;

void fillNoiseTables() {
    // The fixed seed gives the same tables in every session, so a scene wobbles the same way each
    // time it is played. The order of the draws matters too, since each drand48 call takes the
    // next number of one sequence. The generator's state belongs to the whole process, and the
    // flag keeps it from being reset at each noise call.
    srand48(23479015);
    for (int i = 0; i < 256; ++i) {
        noiseValuesX[i] = static_cast<float>(drand48());
        noiseValuesY[i] = static_cast<float>(drand48());
        noiseValuesZ[i] = static_cast<float>(drand48());
    }
    noiseTablesFilled = true;
}

// A cubic through p1 at t = 0 and p2 at t = 1, with p0 and p3 shaping the slopes so that
// neighbouring cells join smoothly. It can leave the range of its inputs: for 0, 1, 1, 0 at t =
// 0.5 it gives 1.125. That is why the noise is only near [0, 1].
float catmullRom(float t, float p0, float p1, float p2, float p3) {
    return p1 + t * (-0.5f * p0 + 0.5f * p2 +
                     t * ((p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) +
                          t * (-0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3)));
}

/// The lattice cell of a coordinate: its integer part reduced modulo 256 (the
/// noise's period, so the value is the same) before it becomes an index, and
/// the fraction. A coordinate beyond the range of an int stays defined; one
/// that is not finite counts as 0.
void cellOf(float x, int& cell, float& fraction) {
    if (!std::isfinite(x)) x = 0.0f;
    const float whole = std::floor(x);
    // Taken from the floor and not by truncation, so it is never negative. For x = -0.25 the floor
    // is -1 and the fraction 0.75.
    fraction = x - whole;
    double reduced = std::fmod(static_cast<double>(whole), 256.0);
    // fmod keeps the sign of its first argument, so a negative cell is moved up by one period: -1
    // becomes 255, while 300 has already become 44. The result always lies in 0 to 255.
    if (reduced < 0) reduced += 256.0;
    cell = static_cast<int>(reduced);
}

// Folds four cell numbers into one table index, starting with d and stirring in one more at each
// step. The caller passes values from -1 to 257, and the mask wraps them: -1 to 255, 256 to 0 and
// 257 to 1. So the neighbours at the edge of the period are the right ones, and no index leaves
// the table.
int hash(int a, int b, int c, int d) {
    const int* P = noisePermutation;
    return P[(P[(P[(P[d & 255] + c) & 255] + b) & 255] + a) & 255];
}

struct Float3 {
    float x, y, z;
};

/// 4D vector value noise, each component near [0, 1].
Float3 vectorNoise4(float x, float y, float z, float w) {
    // Has to come before the first table read; until then the tables hold only zeros.
    if (!noiseTablesFilled) fillNoiseTables();
    int ix, iy, iz, iw;
    float fx, fy, fz, fw;
    cellOf(x, ix, fx);
    cellOf(y, iy, fy);
    cellOf(z, iz, fz);
    cellOf(w, iw, fw);
    // Along x for every (y, z, w) neighbour, then y, then z, then w.
    Float3 alongW[4];
    // The four-point curve needs one neighbour before the cell and two after it, hence the offsets
    // -1 to 2 along each axis. Over four axes that makes 256 lookups for each call, and each level
    // of the loops then reduces four values to one.
    for (int dw = 0; dw < 4; ++dw) {
        Float3 alongZ[4];
        for (int dz = 0; dz < 4; ++dz) {
            Float3 alongY[4];
            for (int dy = 0; dy < 4; ++dy) {
                float X[4], Y[4], Z[4];
                for (int dx = 0; dx < 4; ++dx) {
                    // One hash serves all three components. They still differ, because each has
                    // its own table.
                    const int h = hash(ix + dx - 1, iy + dy - 1, iz + dz - 1, iw + dw - 1);
                    X[dx] = noiseValuesX[h];
                    Y[dx] = noiseValuesY[h];
                    Z[dx] = noiseValuesZ[h];
                }
                alongY[dy] = {catmullRom(fx, X[0], X[1], X[2], X[3]),
                              catmullRom(fx, Y[0], Y[1], Y[2], Y[3]),
                              catmullRom(fx, Z[0], Z[1], Z[2], Z[3])};
            }
            alongZ[dz] = {catmullRom(fy, alongY[0].x, alongY[1].x, alongY[2].x, alongY[3].x),
                          catmullRom(fy, alongY[0].y, alongY[1].y, alongY[2].y, alongY[3].y),
                          catmullRom(fy, alongY[0].z, alongY[1].z, alongY[2].z, alongY[3].z)};
        }
        alongW[dw] = {catmullRom(fz, alongZ[0].x, alongZ[1].x, alongZ[2].x, alongZ[3].x),
                      catmullRom(fz, alongZ[0].y, alongZ[1].y, alongZ[2].y, alongZ[3].y),
                      catmullRom(fz, alongZ[0].z, alongZ[1].z, alongZ[2].z, alongZ[3].z)};
    }
    return {catmullRom(fw, alongW[0].x, alongW[1].x, alongW[2].x, alongW[3].x),
            catmullRom(fw, alongW[0].y, alongW[1].y, alongW[2].y, alongW[3].y),
            catmullRom(fw, alongW[0].z, alongW[1].z, alongW[2].z, alongW[3].z)};
}

// --- the node ---------------------------------------------------------------------

class LatticeWobbleNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new LatticeWobbleNode; }
    static ZStatus initialize();

    // Static, so one set serves all nodes of this type; the values of a particular node are
    // reached through the data block.
    static inline ZObject input, amplitude, frequency, time, output;
};

ZStatus LatticeWobbleNode::initialize() {
    using namespace attr;
    Builder b;
    b.report(prefixed("ERROR creating latticeWobbleNode input lattice attribute"));
    // The names input, output and time are looked up as strings by the command's doIt, so a new
    // name here has to be used there as well.
    b.typed(input, "input", "in", ZFnData::kLattice);
    b.report(prefixed("ERROR creating latticeWobbleNode amplitude attribute"));
    // The command sets neither amplitude nor frequency, so the nodes it makes start with these
    // defaults.
    b.number(amplitude, "amplitude", "amp", kFloat, 0.2);
    b.report(prefixed("ERROR creating latticeWobbleNode frequency attribute"));
    b.number(frequency, "frequency", "fq", kFloat, 4.0);
    b.report(prefixed("ERROR creating latticeWobbleNode time attribute"));
    b.unit(time, "time", "tm", ZFnUnitAttribute::kTime, 0.0);
    b.report(prefixed("ERROR creating latticeWobbleNode output attribute"));
    b.typed(output, "output", "out", ZFnData::kLattice, notWritable);
    b.report(prefixed("addAttribute"));
    b.add(input, amplitude, frequency, time, output);
    b.report(prefixed("attributeAffects"));
    // Each input that compute reads is listed. Without time the output would not be asked to
    // follow the playback.
    b.dependsOn(output, input, amplitude, frequency, time);
    return b.status();
}

ZStatus LatticeWobbleNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == output)) return ZS::kUnknownParameter;

    // The input lattice.
    ZStatus status;
    ZDataHandle inHandle = block.inputValue(input, &status);
    if (!status) {
        std::cerr << "ERROR getting lattice data handle\n";
        return ZS::kFailure;
    }
    ZFnLatticeData inData(inHandle.data());
    ZFnLattice inLattice(inData.lattice(), &status);
    if (!status) {
        std::cerr << "ERROR getting lattice geometry\n";
        return ZS::kFailure;
    }

    // The output lattice: the data object the output holds, or a new one.
    ZDataHandle outHandle = block.outputValue(output, &status);
    if (!status) {
        std::cerr << "ERROR getting lattice data handle\n";
        return ZS::kFailure;
    }
    // Whichever branch follows, outObject ends up as the object that outData works on, and it is
    // the one set on the handle at the end.
    ZObject outObject = outHandle.data();
    ZFnLatticeData outData;
    if (outObject.isNull())
        outObject = outData.create(&status);
    else
        status = outData.setObject(outObject);
    ZFnLattice outLattice(outData.lattice(), &status);
    if (!status) {
        std::cerr << "ERROR getting lattice geometry\n";
        return ZS::kFailure;
    }

    const float amp = block.inputValue(amplitude, &status).asFloat();
    if (!status) {
        std::cerr << "ERROR getting amplitude\n";
        return ZS::kFailure;
    }
    const float freq = block.inputValue(frequency, &status).asFloat();
    if (!status) {
        std::cerr << "ERROR getting frequency\n";
        return ZS::kFailure;
    }
    const ZTime t = block.inputValue(time, &status).asTime();
    if (!status) {
        std::cerr << "ERROR getting time data handle\n";
        return ZS::kFailure;
    }
    // The frequency scales time only, not space: it is the speed at which the points move through
    // the fourth dimension. Half a second at the default 4 gives 2. The noise repeats after 256,
    // so at that speed the wobble repeats after 64 seconds, and at frequency 0 it stands still.
    const float tau = static_cast<float>(t.as(ZTime::kSeconds)) * freq;
    // Not a number (or no end) in the amplitude or the noise's fourth
    // coordinate would make every point one: the output keeps what it had.
    if (!std::isfinite(amp) || !std::isfinite(tau)) {
        std::cerr << "ERROR the amplitude, frequency and time of a lattice wobble must be "
                     "finite\n";
        return ZS::kFailure;
    }

    unsigned S, T, U;
    inLattice.getDivisions(S, T, U);
    // The output must take on the input's divisions before the loops, since they address both
    // lattices with the same indices.
    outLattice.setDivisions(S, T, U);
    for (unsigned s = 0; s < S; ++s)
        for (unsigned tt = 0; tt < T; ++tt)
            for (unsigned u = 0; u < U; ++u) {
                const ZPoint& p = inLattice.point(s, tt, u);
                // The noise is sampled at the input point, not at the last result, so the
                // displacement depends only on the input and the time and does not add up from
                // frame to frame. Space is not scaled: one unit is one noise cell.
                const Float3 n = vectorNoise4(static_cast<float>(p.x), static_cast<float>(p.y),
                                              static_cast<float>(p.z), tau);
                ZPoint& q = outLattice.point(s, tt, u);
                // 2n - 1 maps the noise from about [0, 1] to about [-1, 1], so points move both
                // ways. With an amplitude of 0.2, n = 0.5 leaves the coordinate where it is and n
                // = 0.75 adds 0.1. As the noise can overshoot, so can the offset, slightly.
                q.x = p.x + (2 * n.x - 1) * amp;
                q.y = p.y + (2 * n.y - 1) * amp;
                q.z = p.z + (2 * n.z - 1) * amp;
            }

    outHandle.set(outObject);
    outHandle.setClean();
    return ZS::kSuccess;
}

// --- the command --------------------------------------------------------------------

class LatticeWobbleCmd : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new LatticeWobbleCmd; }
};

ZStatus LatticeWobbleCmd::doIt(const ZArgList& args) {
    std::cerr << "Lattice Wobble Command\n";

    // What to deform: the objects named, or the selection.
    ZSelectionList list;
    // Names given as arguments replace the selection and are not added to it. They are all
    // resolved before anything is created, so a bad name ends the command with the scene
    // unchanged.
    if (args.length() > 0) {
        for (unsigned i = 0; i < args.length(); ++i) {
            ZString name;
            if (!args.get(i, name)) {
                std::cerr << "Invalid argument type" << std::endl;
                return ZS::kFailure;
            }
            if (!list.add(name)) {
                std::cerr << "Invalid object" << std::endl;
                return ZS::kFailure;
            }
        }
    } else {
        ZGlobal::getActiveSelectionList(list);
    }

    ZStatus status;
    ZFnLatticeDeformer deformerFn;
    // The three numbers are the lattice's divisions, so the node has 2 * 5 * 2 = 20 points to
    // displace.
    ZObject deformer = deformerFn.create(2, 5, 2, &status);
    if (!status) {
        std::cerr << "Deformer creation failed" << std::endl;
        return ZS::kFailure;
    }
    // The filter lets through only deformable geometry. Anything else in the list is passed over
    // without a message.
    for (ZItSelectionList it(list, ZFn::kDeformableGeometry); !it.isDone(); it.next()) {
        ZObject object;
        it.getDependNode(object);
        deformerFn.addGeometry(object);
    }
    // Called after the loop, so that it acts on a deformer that already has its geometry.
    deformerFn.resetLattice(true);

    ZFnDependencyNode nodeFn;
    // Creates the node by its type name, which therefore has to be registered before the command
    // can work.
    ZObject node = nodeFn.create(kName, ZString(), &status);
    if (!status) {
        std::cerr << "Lattice wobble node creation failed" << std::endl;
        return ZS::kFailure;
    }
    const ZObject inputAttr = nodeFn.attribute("input");
    const ZObject outputAttr = nodeFn.attribute("output");
    const ZObject timeAttr = nodeFn.attribute("time");
    const ZObject deformedPoints = deformerFn.attribute("deformedLatticePoints");

    ZObject lattice = deformerFn.deformLattice(&status);
    if (!status) {
        std::cerr << "Could not get the deformed lattice node" << std::endl;
        return ZS::kFailure;
    }
    ZFnLattice latticeFn(lattice);
    const ZObject latticeOutput = latticeFn.attribute("latticeOutput");

    // The wobble goes between the lattice and the deformer.
    ZDGModifier modifier;
    // The modifier only collects changes; the graph stays as it is until its doIt is called. The
    // direct link is taken away first, because the deformer's input can have only one source and
    // the wobble node is to be that source.
    status = modifier.disconnect(lattice, latticeOutput, deformer, deformedPoints);
    if (!status) {
        std::cerr << "Could not disconnect nodes" << std::endl;
        return ZS::kFailure;
    }
    // With this and the next connection the points run from latticeOutput to the node's input, and
    // from its output to deformedLatticePoints.
    modifier.connect(lattice, latticeOutput, node, inputAttr);
    modifier.connect(node, outputAttr, deformer, deformedPoints);

    // The scene's time drives it.
    ZSelectionList timeList;
    timeList.clear();
    timeList.add("time1");
    ZObject timeNode;
    status = timeList.getDependNode(0, timeNode);
    // Returning here leaves the old connection in place, since none of the collected changes has
    // been made yet.
    if (!status) {
        std::cerr << "Could not get the time node" << std::endl;
        return ZS::kFailure;
    }
    ZFnDependencyNode timeFn(timeNode);
    modifier.connect(timeNode, timeFn.attribute("outTime"), node, timeAttr);

    // Carries out the disconnection and the three connections together, in the order in which they
    // were added.
    status = modifier.doIt();
    if (!status) {
        std::cerr << "Error changing deformer graph connections" << std::endl;
        return ZS::kFailure;
    }
    // Leaves the lattice as the only selected object, in place of what was selected before.
    ZGlobal::selectByName(latticeFn.name(), ZGlobal::kReplaceList);
    return status;
}

// The node is registered first and removed first.
const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::node(kName, kTypeId, LatticeWobbleNode::creator, LatticeWobbleNode::initialize),
    .second = frame::command(kName, LatticeWobbleCmd::creator),
    .removeInRegistrationOrder = true,
};

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    // Both entry points pass the same record, so what is removed on unloading is what was
    // registered on loading.
    return frame::initialize(plugin, kRegistration);
}
// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
