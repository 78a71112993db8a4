// The animation curve and motion path node types.
#include "anim/AnimCurve.h"

#include "base/ApiAccess.h"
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
#include <cstdint>
#include <cstring>

namespace zinnor::anim {

namespace {

// Largest distance of a key from frame 0, in either direction, that addKey() accepts; the limit
// itself is allowed. Key times count film frames, 24 to the second, because compute() converts its
// input to that unit before looking up keys.
constexpr double kMostFrames = 1e9;

// The keys live in the array "keyTimeValue" (so that they are saved with the
// node); the node keeps them sorted by time for evaluation, rebuilt when the
// array changes: the hidden output "keyCount" follows the array, and its
// compute rebuilds the sorted keys.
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
        // The flag setters act on the attribute that `n` created last, so they have to stand
        // between its create call and the next one.
        n.setWritable(false);
        n.setStorable(false);
        keyTime = n.create("keyTime", "kt", ZFnNumericData::kDouble, 0.0, &s);
        if (!s) return s;
        keyValue = n.create("keyValue", "kv", ZFnNumericData::kDouble, 0.0, &s);
        if (!s) return s;
        // The two children must exist before the compound that takes them. They reach the node
        // through it, which is why the list of added attributes below leaves them out.
        keyTimeValue = n.create("keyTimeValue", "ktv", keyTime, keyValue, ZObject::kNullObj, &s);
        if (!s) return s;
        n.setArray(true);
        keyCount = n.create("keyCount", "kc", ZFnNumericData::kLong, 0.0, &s);
        if (!s) return s;
        n.setWritable(false);
        n.setStorable(false);
        n.setHidden(true);
        for (const ZObject& a : {input, output, keyTimeValue, keyCount})
            if (!(s = addAttribute(a))) return s;
        // A change of time or of a key makes the output stale. Only the keys affect keyCount, so
        // moving through time does not sort them again.
        for (const ZObject& in : {input, keyTimeValue})
            if (!(s = attributeAffects(in, output))) return s;
        return attributeAffects(keyTimeValue, keyCount);
    }
    // Serves two requests. keyCount rebuilds the sorted keys and reports how many there are;
    // output first makes sure they are current, then evaluates them at the input time. An input of
    // half a second is looked up at frame 12.
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        if (plug == keyCount) {
            rebuild();
            ZDataHandle count = block.outputValue(keyCount);
            count.set(static_cast<int>(keys.size()));
            count.setClean();
            return ZS::kSuccess;
        }
        if (!(plug == output)) return ZS::kUnknownParameter;
        // Asks the node for keyCount, which comes back into compute() through the branch above
        // when that value is stale. Reading `keys` without this could use an order from before the
        // last edit.
        ensureKeys();
        const double t = block.inputValue(input).asTime().as(ZTime::kFilm);
        ZDataHandle out = block.outputValue(output);
        out.set(evaluateKeys(keys, t));
        out.setClean();
        return ZS::kSuccess;
    }

    NodeImpl* host() const { return ApiAccess::hostNode(*this); }
    static Attribute* attributeOf(const ZObject& a) { return objectAs<Attribute>(a); }
    /// The sorted keys up to date with the array.
    void ensureKeys() { host()->evaluate(attributeOf(keyCount), -1); }
    /// The byte offsets of a key's time and value in an element of the array.
    static void offsets(size_t& time, size_t& value) {
        // Looks up the place of both children in the element's byte layout. A child that is not
        // found leaves its argument as it was, so callers set both to 0 beforehand.
        const Attribute* array = attributeOf(keyTimeValue);
        for (const Leaf& l : array->leaves) {
            if (l.attribute == attributeOf(keyTime)) time = l.offset;
            if (l.attribute == attributeOf(keyValue)) value = l.offset;
        }
    }
    /// Sorts the array's elements by time; of elements at the same time the one
    /// of the highest index counts.
    void rebuild() {
        NodeImpl* n = host();
        Attribute* array = attributeOf(keyTimeValue);
        // Brings the elements up to date before their bytes are read below.
        n->evaluateArray(array);
        keys.clear();
        elementOf.clear();
        // Everything is reset before the slot is looked up, so an array without storage yields an
        // empty curve whose next key goes to element 0.
        nextElement = 0;
        const Slot* slot = n->slotFor(array);
        if (!slot) return;
        size_t timeAt = 0, valueAt = 0;
        offsets(timeAt, valueAt);
        struct Entry {
            Key key;
            uint32_t element;
        };
        std::vector<Entry> entries;
        entries.reserve(slot->elements.size());
        for (const Element& e : slot->elements) {
            Key k{};
            // Copied bytewise because the element is raw storage, with no promise that a double is
            // aligned at that offset.
            std::memcpy(&k.time, e.data.data() + timeAt, sizeof k.time);
            std::memcpy(&k.value, e.data.data() + valueAt, sizeof k.value);
            entries.push_back({k, e.index});
            // Indices may have gaps: elements 0 and 5 give 6, so a new key never lands on an
            // element in use.
            nextElement = std::max(nextElement, e.index + 1);
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.key.time < b.key.time; });
        for (const Entry& e : entries) {
            // Equal times are neighbours after the sort, so comparing with the last key kept is
            // enough. If elements 2 and 7 both hold frame 10, one key remains, with the value and
            // index of element 7.
            if (!keys.empty() && keys.back().time == e.key.time) {
                if (e.element > elementOf.back()) {
                    keys.back() = e.key;
                    elementOf.back() = e.element;
                }
                continue;
            }
            keys.push_back(e.key);
            elementOf.push_back(e.element);
        }
    }
    /// Writes a key into element `element` of the array.
    void store(uint32_t element, const Key& k) {
        // Writes the bytes only and tells nothing downstream; addKey() does that once its own
        // lists are updated too.
        NodeImpl* n = host();
        unsigned char* p = n->valuePtr(attributeOf(keyTimeValue), static_cast<int>(element), true);
        if (!p) return;
        size_t timeAt = 0, valueAt = 0;
        offsets(timeAt, valueAt);
        std::memcpy(p + timeAt, &k.time, sizeof k.time);
        std::memcpy(p + valueAt, &k.value, sizeof k.value);
    }

    std::vector<Key> keys;            ///< in time order, one per time
    // Runs parallel to `keys`: entry i belongs to key i, so an insertion or replacement has to be
    // made in both at the same position.
    std::vector<uint32_t> elementOf;  ///< the array element of each key
    uint32_t nextElement = 0;         ///< past the highest element index in use
    // Shared by all nodes of the type and filled in by initialize(), so they are usable only after
    // registration.
    static inline ZObject input, output, keyTime, keyValue, keyTimeValue, keyCount;
};

// Moves a point along a curve: the time's place between startTime and endTime becomes a parameter
// in the curve's knot range, and the point there is put out as three coordinates. The motion is
// even in the parameter, not necessarily in distance.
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
        // Long and short names alternate in the table, so i = 1 takes entries 2 and 3, yCoordinate
        // and yc.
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
    // A request for any one output, a single coordinate included, computes them all. Outputs are
    // written only after the last step that can fail, so an error leaves their earlier values in
    // place and not marked clean.
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        bool mine = plug == uValue || plug == allCoordinates;
        for (const ZObject& c : coordinate) mine = mine || plug == c;
        if (!mine) return ZS::kUnknownParameter;

        // All three times are brought to one unit so that they can be compared and subtracted.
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
        // An infinite start can make the quotient infinity over infinity. std::clamp passes the
        // resulting NaN through, and this turns it into the start of the curve.
        if (!std::isfinite(f)) f = 0.0;
        // With times 0 to 48 and t = 12, f is 0.25; a knot range of 2 to 5 then gives u = 2 + 3 ·
        // 0.25 = 2.75.
        const double u = uMin + (uMax - uMin) * f;
        ZPoint p;
        if (!(s = curve.getPointAtParam(u, p))) return s;

        block.outputValue(uValue).set(u);
        ZDataHandle all = block.outputValue(allCoordinates);
        all.set(p.x, p.y, p.z);
        // Both outputs are marked, so asking for the other one next does not repeat the work.
        block.setClean(uValue);
        all.setClean();
        return ZS::kSuccess;
    }

    static inline ZObject time, startTime, endTime, geometryPath, uValue, allCoordinates;
    static inline ZObject coordinate[3];
};

// The cast is valid only for a live node of exactly this type, so null, destroyed and other nodes
// are turned away first. The functions below rely on this check.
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

// The list belongs to the node: the pointer must not outlive it, and a later addKey() or rebuild
// changes what it points to. A node that is not a curve gives null.
const std::vector<Key>* keysOf(const NodeImpl* node) {
    AnimCurveNode* c = curveNode(node);
    if (!c) return nullptr;
    c->ensureKeys();
    return &c->keys;
}

// Adds a key, or replaces the one at exactly the same time. The sorted list is edited in place
// alongside the array, which spares a full rebuild for each key when many are added in a row.
ZStatus addKey(NodeImpl* node, double frame, double value) {
    AnimCurveNode* c = curveNode(node);
    if (!c) return ZStatus(ZS::kInvalidParameter, "not an animation curve");
    if (!std::isfinite(frame) || std::fabs(frame) > kMostFrames)
        return ZStatus(ZS::kInvalidParameter,
                       "a key's time must be a finite number of frames within ±1e9");
    if (!std::isfinite(value))
        return ZStatus(ZS::kInvalidParameter, "a key's value must be a finite number");
    // The position, element numbers and next free index used below are right only if the lists
    // match the array.
    c->ensureKeys();
    std::vector<Key>& keys = c->keys;
    // Keys mostly come in time order: the end is the place to look first.
    const auto at = !keys.empty() && keys.back().time < frame
                        ? keys.end()
                        : std::lower_bound(keys.begin(), keys.end(), frame,
                                           [](const Key& k, double t) { return k.time < t; });
    // Taken as a number because inserting into `keys` invalidates `at`, while elementOf still
    // needs the same place afterwards.
    const size_t position = static_cast<size_t>(at - keys.begin());
    const Key key{frame, value};
    if (at != keys.end() && at->time == frame) {
        *at = key;
        c->store(c->elementOf[position], key);
    } else {
        // With frames 0, 10 and 20 in elements 0, 1 and 2, a key at 15 gets element 3 and position
        // 2, so elementOf becomes 0, 1, 3, 2. The array itself stays in order of creation.
        const uint32_t element = c->nextElement++;
        c->store(element, key);
        keys.insert(at, key);
        c->elementOf.insert(c->elementOf.begin() + static_cast<long>(position), element);
    }
    // What the curve drives follows; the sorted keys are already up to date.
    Attribute* array = node->findAttribute("keyTimeValue");
    Attribute* count = node->findAttribute("keyCount");
    // The change also makes keyCount stale, so it has to be sent before the count is written and
    // marked clean below. In the other order the next evaluation would sort all keys again.
    propagateChange(node, array, -1);
    if (unsigned char* p = node->valuePtr(count, -1, true)) {
        const int32_t n = static_cast<int32_t>(keys.size());
        std::memcpy(p, &n, sizeof n);
        node->markClean(count, -1);
    }
    return ZS::kSuccess;
}

// Straight lines between keys, with the first and last values held outside them; no keys give 0.
// The keys must be in time order with no time repeated, as rebuild() and addKey() leave them.
double evaluateKeys(const std::vector<Key>& keys, double frame) {
    if (keys.empty()) return 0.0;
    if (!(frame > keys.front().time)) return keys.front().value;  // NaN holds the first too
    if (frame >= keys.back().time) return keys.back().value;
    // The two tests above place the frame after the first key and before the last, so there is a
    // key on each side and both `next` and `next - 1` can be read.
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](double t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    // Gives the stored value exactly, even where the difference of two huge values would overflow
    // and turn the product with 0 into NaN.
    if (frame == a.time) return a.value;
    // Between a key of 2 at frame 10 and one of 6 at frame 20, frame 15 gives 2 + 4 · 0.5 = 4.
    // Distinct key times keep the divisor above zero.
    return a.value + (b.value - a.value) * ((frame - a.time) / (b.time - a.time));
}

}  // namespace zinnor::anim
