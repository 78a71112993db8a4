// aimRotation: the node "buildRotation", the rotation that carries Y onto an up vector and Z toward
// a forward one.
#include <Foundation/ZEulerRotation.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZVector.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>
#include <OpenZinnor/ZSpace.h>
#include <OpenZinnor/ZTransformationMatrix.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <cmath>
#include <cstdio>

namespace {

const char* const kNodeName = "buildRotation";
const unsigned kTypeId = 0x80004;

class RotationFromVectorsNode : public ZPxNode {
  public:
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;

    static void* creator() { return new RotationFromVectorsNode; }
    static ZStatus initialize();

    static inline ZObject upX, upY, upZ, up;
    static inline ZObject forwardX, forwardY, forwardZ, forward;
    static inline ZObject rotateOrder;
    static inline ZObject rotateX, rotateY, rotateZ, rotate;
    static inline ZObject rotateMatrix;
};

ZStatus RotationFromVectorsNode::initialize() {
    using namespace attr;
    Builder b;
    b.number(upX, "upX", "ux", kDouble, 0.0, notStorable);
    b.number(upY, "upY", "uy", kDouble, 0.0, notStorable);
    b.number(upZ, "upZ", "uz", kDouble, 0.0, notStorable);
    b.compound(up, "up", "u", upX, upY, upZ, notStorable, Double3{0.0, 1.0, 0.0});
    b.number(forwardX, "forwardX", "fx", kDouble, 0.0, notStorable);
    b.number(forwardY, "forwardY", "fy", kDouble, 0.0, notStorable);
    b.number(forwardZ, "forwardZ", "fz", kDouble, 1.0, notStorable);
    b.compound(forward, "forward", "f", forwardX, forwardY, forwardZ, notStorable,
               Double3{0.0, 0.0, 1.0});
    b.enumeration(rotateOrder, "rotateOrder", "ro", 0,
                  {{"xyz", 0}, {"yzx", 1}, {"zxy", 2}, {"xzy", 3}, {"yxz", 4}, {"zyx", 5}},
                  notStorable);
    b.unit(rotateX, "rotateX", "rx", ZFnUnitAttribute::kAngle, 0.0, notStorable);
    b.unit(rotateY, "rotateY", "ry", ZFnUnitAttribute::kAngle, 0.0, notStorable);
    b.unit(rotateZ, "rotateZ", "rz", ZFnUnitAttribute::kAngle, 0.0, notStorable);
    b.compound(rotate, "rotate", "r", rotateX, rotateY, rotateZ, notStorable);
    b.matrix(rotateMatrix, "rotateMatrix", "rm", notStorable | connectable,
             ZFnMatrixAttribute::kDouble);

    b.report(prefixed("addAttribute"));
    b.add(upX, upY, upZ, up, forwardX, forwardY, forwardZ, forward, rotateX, rotateY, rotateZ,
          rotate, rotateOrder, rotateMatrix);
    b.report(prefixed("attributeAffects"));
    b.dependsOn({rotate, rotateMatrix}, up, forward, rotateOrder);
    return b.status();
}

ZStatus RotationFromVectorsNode::compute(const ZPlug& plug, ZDataBlock& block) {
    if (!(plug == rotate) && !(plug == rotateMatrix)) return ZS::kUnknownParameter;

    ZStatus status;
    const ZVector u = block.inputValue(up, &status).asVector();
    if (!status) {
        std::fputs("ERROR getting up vector data", stderr);
        return ZS::kFailure;
    }
    ZVector f = block.inputValue(forward, &status).asVector();
    if (!status) {
        std::fputs("ERROR getting forward vector data", stderr);
        return ZS::kFailure;
    }
    const short order = block.inputValue(rotateOrder).asShort();

    // 1. The forward direction made perpendicular to up (scaled by |u|²),
    //    on the side it was.
    if (std::fabs(u * f) > 0.001) {
        ZVector w = (u ^ f) ^ u;
        if (f * w < 0.0) w = -w;
        f = w;
    }
    // 2. R1 carries Y onto up. Up along +Y needs no turn (a zero axis gives
    //    the identity); up along -Y, whose axis is zero too, is a half turn
    //    about X.
    ZVector axis = ZVector::yAxis ^ u;
    const double toUp = ZVector::yAxis.angle(u);
    if (axis.length() == 0.0 && u * ZVector::yAxis < 0.0) axis = ZVector::xAxis;
    axis.normalize();
    ZTransformationMatrix turn;
    turn.setToRotationAxis(axis, toUp);
    const ZMatrix R1 = turn.asMatrix();
    // 3-4. The forward direction in the frame where up is Y, and its signed
    //      angle to Z about Y. With forward along up it has no direction: the
    //      angle is then 0.
    ZVector e = R1 * f;
    e.normalize();
    double a = e.angle(ZVector::zAxis);
    if (e.x < 0.0) a = -a;
    // 5-6. The turn about up, after R1 (none when up is the zero vector).
    ZTransformationMatrix aboutUp;
    aboutUp.setToRotationAxis(u, a);
    const ZMatrix R2 = aboutUp.asMatrix();
    const ZMatrix M = R1 * R2;

    // 7. The enum's values 0-5 are the rotation orders xyz ... zyx; another
    //    value has no order, and the angles are given in xyz.
    const ZEulerRotation::RotationOrder ro =
        order >= 0 && order <= 5 ? static_cast<ZEulerRotation::RotationOrder>(order + 1)
                                 : ZEulerRotation::kXYZ;
    ZTransformationMatrix tm(M);
    tm.reorderRotation(ro);
    double angles[3];
    ZEulerRotation::RotationOrder given;
    tm.getRotation(angles, given, ZSpace::kTransform);

    // 8. Both outputs, each handle marked clean.
    ZDataHandle r = block.outputValue(rotate);
    r.set(angles[0], angles[1], angles[2]);
    r.setClean();
    ZDataHandle m = block.outputValue(rotateMatrix);
    m.set(M);
    m.setClean();
    return ZS::kSuccess;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::node(kNodeName, kTypeId, RotationFromVectorsNode::creator,
                         RotationFromVectorsNode::initialize),
};

}  // namespace

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
