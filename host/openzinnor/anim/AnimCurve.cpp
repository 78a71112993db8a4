// The animation curve and motion path node types.
#include "anim/AnimCurve.h"

#include "dg/Node.h"
#include "plugin/Registry.h"

#include <Foundation/ZTime.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZFnNurbsCurve.h>
#include <OpenZinnor/ZFnTypedAttribute.h>
#include <OpenZinnor/ZFnUnitAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <algorithm>
#include <cmath>

namespace zinnor::anim {

namespace {

constexpr double kMostFrames = 1e9;

class AnimCurveNode : public ZPxNode {
  public:
    static void* creator() { return new AnimCurveNode; }
    static ZStatus initialize() {
        ZStatus s;
        ZFnUnitAttribute u;
        input = u.create("input", "i", ZFnUnitAttribute::kTime, 0.0, &s);
        if (!s) return s;
        ZFnNumericAttribute n;
        output = n.create("output", "o", ZFnNumericData::kDouble, 0.0, &s);
        if (!s) return s;
        n.setWritable(false);
        n.setStorable(false);
        for (const ZObject& a : {input, output})
            if (!(s = addAttribute(a))) return s;
        return attributeAffects(input, output);
    }
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        if (!(plug == output)) return ZS::kUnknownParameter;
        const double t = block.inputValue(input).asTime().as(ZTime::kFilm);
        ZDataHandle out = block.outputValue(output);
        out.set(evaluateKeys(keys, t));
        out.setClean();
        return ZS::kSuccess;
    }

    std::vector<Key> keys;  ///< in time order, one per time
    static inline ZObject input, output;
};

class MotionPathNode : public ZPxNode {
  public:
    static void* creator() { return new MotionPathNode; }
    static ZStatus initialize() {
        ZStatus s;
        ZFnUnitAttribute u;
        time = u.create("time", "tm", ZFnUnitAttribute::kTime, 0.0, &s);
        if (!s) return s;
        startTime = u.create("startTime", "stt", ZFnUnitAttribute::kTime, 0.0, &s);
        if (!s) return s;
        endTime = u.create("endTime", "et", ZFnUnitAttribute::kTime, 48.0, &s);
        if (!s) return s;
        ZFnTypedAttribute t;
        geometryPath = t.create("geometryPath", "gp", ZFnData::kNurbsCurve, &s);
        if (!s) return s;
        ZFnNumericAttribute n;
        uValue = n.create("uValue", "u", ZFnNumericData::kDouble, 0.0, &s);
        if (!s) return s;
        n.setWritable(false);
        n.setStorable(false);
        const char* const names[6] = {"xCoordinate", "xc",          "yCoordinate",
                                      "yc",          "zCoordinate", "zc"};
        for (size_t i = 0; i < 3; ++i) {
            coordinate[i] =
                n.create(names[2 * i], names[2 * i + 1], ZFnNumericData::kDouble, 0.0, &s);
            if (!s) return s;
        }
        allCoordinates =
            n.create("allCoordinates", "ac", coordinate[0], coordinate[1], coordinate[2], &s);
        if (!s) return s;
        n.setWritable(false);
        n.setStorable(false);
        for (const ZObject& a : {time, startTime, endTime, geometryPath, uValue, allCoordinates})
            if (!(s = addAttribute(a))) return s;
        for (const ZObject& in : {time, startTime, endTime, geometryPath})
            for (const ZObject& out : {uValue, allCoordinates})
                if (!(s = attributeAffects(in, out))) return s;
        return ZS::kSuccess;
    }
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        bool mine = plug == uValue || plug == allCoordinates;
        for (const ZObject& c : coordinate) mine = mine || plug == c;
        if (!mine) return ZS::kUnknownParameter;

        const double t = block.inputValue(time).asTime().as(ZTime::kFilm);
        const double start = block.inputValue(startTime).asTime().as(ZTime::kFilm);
        const double end = block.inputValue(endTime).asTime().as(ZTime::kFilm);
        ZStatus s;
        ZFnNurbsCurve curve(block.inputValue(geometryPath).asNurbsCurveTransformed(), &s);
        if (!s) return ZStatus(ZS::kFailure, "the motion path has no curve");
        double uMin = 0, uMax = 0;
        if (!(s = curve.getKnotDomain(uMin, uMax))) return s;

        // The fraction of the range at t; a range that is empty or not a
        // number jumps from the start to the end at `end`.
        double f = 0.0;
        if (end > start)
            f = std::clamp((t - start) / (end - start), 0.0, 1.0);
        else
            f = t >= end ? 1.0 : 0.0;
        if (!std::isfinite(f)) f = 0.0;
        const double u = uMin + (uMax - uMin) * f;
        ZPoint p;
        if (!(s = curve.getPointAtParam(u, p))) return s;

        block.outputValue(uValue).set(u);
        ZDataHandle all = block.outputValue(allCoordinates);
        all.set(p.x, p.y, p.z);
        block.setClean(uValue);
        all.setClean();
        return ZS::kSuccess;
    }

    static inline ZObject time, startTime, endTime, geometryPath, uValue, allCoordinates;
    static inline ZObject coordinate[3];
};

AnimCurveNode* curveNode(const NodeImpl* node) {
    if (!node || !node->alive() || node->type->id != hostTypes::kAnimCurve) return nullptr;
    return static_cast<AnimCurveNode*>(node->user);
}

}  // namespace

void registerAnimTypes(Registry& registry) {
    registry.registerHostType("animCurve", hostTypes::kAnimCurve, AnimCurveNode::creator,
                              AnimCurveNode::initialize, ZFn::kAnimCurve, false);
    registry.registerHostType("motionPath", hostTypes::kMotionPath, MotionPathNode::creator,
                              MotionPathNode::initialize, ZFn::kMotionPath, false);
}

bool isAnimCurve(const NodeImpl* node) {
    return curveNode(node) != nullptr;
}

const std::vector<Key>* keysOf(const NodeImpl* node) {
    AnimCurveNode* c = curveNode(node);
    return c ? &c->keys : nullptr;
}

ZStatus addKey(NodeImpl* node, double frame, double value) {
    AnimCurveNode* c = curveNode(node);
    if (!c) return ZStatus(ZS::kInvalidParameter, "not an animation curve");
    if (!std::isfinite(frame) || std::fabs(frame) > kMostFrames)
        return ZStatus(ZS::kInvalidParameter,
                       "a key's time must be a finite number of frames within ±1e9");
    if (!std::isfinite(value))
        return ZStatus(ZS::kInvalidParameter, "a key's value must be a finite number");
    std::vector<Key>& keys = c->keys;
    // Keys mostly come in time order: the end is the place to look first.
    auto at = !keys.empty() && keys.back().time < frame
                  ? keys.end()
                  : std::lower_bound(keys.begin(), keys.end(), frame,
                                     [](const Key& k, double t) { return k.time < t; });
    if (at != keys.end() && at->time == frame)
        at->value = value;
    else
        keys.insert(at, Key{frame, value});
    Attribute* in = node->findAttribute("input");
    if (in) propagateChange(node, in, -1);
    return ZS::kSuccess;
}

double evaluateKeys(const std::vector<Key>& keys, double frame) {
    if (keys.empty()) return 0.0;
    if (!(frame > keys.front().time)) return keys.front().value;  // NaN holds the first too
    if (frame >= keys.back().time) return keys.back().value;
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](double t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    if (frame == a.time) return a.value;
    return a.value + (b.value - a.value) * ((frame - a.time) / (b.time - a.time));
}

}  // namespace zinnor::anim
