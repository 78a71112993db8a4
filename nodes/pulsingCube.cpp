// pulsingCube: the node "animCube", a polygon cube whose size steps with the frame number.
#include <Foundation/ZFloatPointArray.h>
#include <Foundation/ZIntArray.h>
#include <Foundation/ZTime.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnMesh.h>
#include <OpenZinnor/ZFnMeshData.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <cmath>
#include <cstdio>

namespace {

// Turns a time into polygon data in one pass, with nothing kept between evaluations. Compute reads
// the time, creates an empty mesh data object and has createMesh build the geometry inside it.
// Only when that has succeeded is the object set on the output and the plug marked clean, so a
// failure at an earlier step returns without replacing the output.
const char* const kNodeName = "animCube";
const unsigned kTypeId = 0x80000;

class CubeMeshNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new CubeMeshNode; }
    static ZStatus initialize();

    static inline ZObject time, outputMesh;

  private:
    // Builds into outData, which the caller must have created first; success or failure comes back
    // through status.
    static ZObject createMesh(const ZTime& time, const ZObject& outData, ZStatus& status);
};

// Each message is given just before the step it names, so the order of these pairs matters.
ZStatus CubeMeshNode::initialize() {
    using namespace attr;
    Builder b;
    b.report(message("ERROR creating animCube time attribute\n"));
    b.unit(time, "time", "tm", ZFnUnitAttribute::kTime, 0.0);
    b.report(message("ERROR creating animCube output attribute\n"));
    b.typed(outputMesh, "outputMesh", "out", ZFnData::kMesh, notStorable);
    b.report(message("ERROR adding time attribute\n"));
    b.add(time);
    b.report(message("ERROR adding outputMesh attribute\n"));
    b.add(outputMesh);
    b.report(message("ERROR in attributeAffects\n"));
    // Without this link a change of time would not make the mesh stale.
    b.dependsOn(outputMesh, time);
    return b.status();
}

// The cube of half edge h: 8 corners and 6 quads, in this order.
ZObject CubeMeshNode::createMesh(const ZTime& t, const ZObject& outData, ZStatus& status) {
    // The whole frame, toward zero; frame 0 counts as 1; the remainder keeps
    // the frame's sign. In double, so that any time is defined (a time that is
    // not a number gives a cube that is not one, which creation refuses).
    double f = std::trunc(t.as(ZTime::kFilm));
    if (f == 0.0) f = 1.0;
    // Frame 24.7 becomes 24, remainder 4, so h is 2 and the edge 4; frame -13 gives -1.5. The size
    // starts over every ten frames, and a multiple of ten gives h 0, with all corners at the
    // origin.
    const float h = static_cast<float>(std::fmod(f, 10.0) * 0.5);

    // Corners 0 to 3 lie at y = -h and 4 to 7 at y = h, but the upper ring runs the other way: 4,
    // 5, 6, 7 stand above 0, 3, 2, 1. The quads index this order, so moving a corner means
    // renumbering them. For a positive h each quad winds counterclockwise seen from outside.
    const float corners[8][3] = {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h},
                                 {-h, h, -h},  {-h, h, h},  {h, h, h},  {h, h, -h}};
    const int quads[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {3, 2, 6, 5},
                             {0, 3, 5, 4}, {0, 4, 7, 1}, {1, 7, 6, 2}};
    ZFloatPointArray points;
    for (const auto& c : corners) points.append(ZFloatPoint(c[0], c[1], c[2], 1.0f));
    ZIntArray counts, connects;
    // Flattens the table into 6 counts of 4 and 24 corner indices; the counts tell where each face
    // ends.
    for (const auto& q : quads) {
        counts.append(4);
        for (int v : q) connects.append(v);
    }
    // The literal 8 and 6 must agree with the lengths of points and counts.
    return ZFnMesh().create(8, 6, points, counts, connects, outData, &status);
}

ZStatus CubeMeshNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == outputMesh)) return ZS::kUnknownParameter;

    ZStatus status;
    ZDataHandle timeData = block.inputValue(time, &status);
    if (!status) {
        std::fputs("Error getting time data handle\n", stderr);
        return ZS::kFailure;
    }
    const ZTime t = timeData.asTime();

    ZDataHandle out = block.outputValue(outputMesh, &status);
    if (!status) {
        std::fputs("ERROR getting polygon data handle\n", stderr);
        return ZS::kFailure;
    }
    ZFnMeshData dataCreator;
    ZObject newOutputData = dataCreator.create(&status);
    if (!status) {
        std::fputs("ERROR creating outputData", stderr);
        return ZS::kFailure;
    }

    // The returned object is not needed, as the geometry lands in newOutputData; status alone
    // decides whether to go on.
    createMesh(t, newOutputData, status);
    if (!status) {
        std::fputs("ERROR creating new Cube", stderr);
        return ZS::kFailure;
    }

    out.set(newOutputData);
    block.setClean(plug);
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::node(kNodeName, kTypeId, CubeMeshNode::creator, CubeMeshNode::initialize),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
