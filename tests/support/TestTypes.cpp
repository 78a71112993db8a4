/*
 * Lets a test define node types from lambdas, without building a plug-in library. FakePlugin
 * supplies a hand-made plug-in record and registers every type with the same ScriptedNode creator.
 * What tells the types apart is a process-wide table from type name to compute function, which
 * ScriptedNode consults on each call. The initialize function travels through a second shared slot
 * that is filled just before registration and emptied afterwards. The attribute helpers build the
 * numbers, triples and light records that such an initialize function needs.
 */
#include "support/TestTypes.h"

#include <OpenZinnor/ZFnLightDataAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZFnPlugin.h>
#include <OpenZinnor/ZPxNode.h>

#include <map>
#include <utility>

namespace ztest {

namespace {

std::map<std::string, Compute>& computes() {
    static std::map<std::string, Compute> table;
    return table;
}

// The initialize of the type being registered; registerNode calls it at once.
std::function<ZStatus()>& pendingInitialize() {
    static std::function<ZStatus()> init;
    return init;
}

ZStatus runPendingInitialize() {
    std::function<ZStatus()> init = std::move(pendingInitialize());
    // A moved-from std::function has an unspecified state, so the slot is emptied explicitly. This
    // happens before the call, so the function cannot be run again by a later registration.
    pendingInitialize() = nullptr;
    return init ? init() : ZStatus(ZS::kSuccess);
}

class ScriptedNode : public ZPxNode {
  public:
    static void* creator() { return new ScriptedNode; }
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        auto it = computes().find(typeName().str());
        // A type without an entry, or with an empty function, reports the plug as one it does not
        // compute.
        if (it == computes().end() || !it->second) return ZS::kUnknownParameter;
        Compute f = it->second;  // the test may replace it while it runs
        return f(plug, block);
    }
};

}  // namespace

ZObject number(const std::string& longName, const std::string& shortName, ZFnNumericData::Type type,
               double defaultValue) {
    ZFnNumericAttribute n;
    return n.create(longName, shortName, type, defaultValue);
}

// Makes three numeric children and then their parent. The suffixes must hold at least three
// characters: the long name takes each as it is and the short name takes it in lower case, so
// "aDirection", "ad" and "XYZ" give aDirectionX with adx, and so on.
Triple triple(const std::string& longName, const std::string& shortName, const char* suffixes,
              ZFnNumericData::Type type, double dx, double dy, double dz) {
    Triple t;
    const double defaults[3] = {dx, dy, dz};
    ZObject* kids[3] = {&t.x, &t.y, &t.z};
    for (int i = 0; i < 3; ++i) {
        const char upper = suffixes[i];
        const char lower =
            static_cast<char>(upper >= 'A' && upper <= 'Z' ? upper - 'A' + 'a' : upper);
        *kids[i] = number(longName + upper, shortName + lower, type, defaults[i]);
    }
    ZFnNumericAttribute n;
    t.parent = n.create(longName, shortName, t.x, t.y, t.z);
    return t;
}

LightData lightData(const std::string& longName, const std::string& prefix, bool array) {
    LightData l;
    l.direction =
        triple(prefix + "Direction", prefix + "d", "XYZ", ZFnNumericData::kFloat, 1, 1, 1);
    l.intensity =
        triple(prefix + "Intensity", prefix + "i", "RGB", ZFnNumericData::kFloat, 1, 1, 1);
    l.ambient = number(prefix + "Ambient", prefix + "a", ZFnNumericData::kBoolean, 1);
    l.diffuse = number(prefix + "Diffuse", prefix + "df", ZFnNumericData::kBoolean, 1);
    l.specular = number(prefix + "Specular", prefix + "s", ZFnNumericData::kBoolean, 0);
    l.shadowFraction = number(prefix + "Shadow", prefix + "sf", ZFnNumericData::kFloat, 0);
    // The parent comes last, because create takes the handles of the finished children.
    ZFnLightDataAttribute fn;
    l.parent = fn.create(longName, prefix, l.direction.parent, l.intensity.parent, l.ambient,
                         l.diffuse, l.specular, l.shadowFraction);
    if (array) fn.setArray(true);
    return l;
}

FakePlugin::FakePlugin(const std::string& name, const std::string& vendor,
                       const std::string& version)
    : m_record(new zinnor::PluginRecord), m_vendor(vendor), m_version(version) {
    // No library is opened: the record is marked loaded and initialized by hand, and its path is
    // only a label.
    m_record->name = name;
    m_record->path = "/nowhere/" + name + ".so";
    m_record->loaded = true;
    m_record->initialized = true;
}

FakePlugin::~FakePlugin() {
    zinnor::HostState& h = zinnor::hostState();
    zinnor::PluginRecord* r = m_record.get();
    // The order matters: nodes are destroyed while their types are still registered, since the
    // test for ownership reads each node's type, and only then are the types removed.
    h.undo.purge(r);
    h.graph.destroyIf([r](zinnor::NodeImpl* n) { return n->type->owner.plugin == r; });
    h.registry.removeAllOwnedBy(r);
    r->retired.clear();
    // The table outlives this object, so its entries must go, or a later type of the same name
    // could pick up an old function.
    for (const std::string& t : m_typeNames) computes().erase(t);
    r->loaded = false;
}

ZStatus FakePlugin::addNodeType(const std::string& name, unsigned id, std::function<ZStatus()> init,
                                Compute compute, int kind, const char* classification) {
    ZFnPlugin fn(object(), m_vendor.c_str(), m_version.c_str(), "Any");
    // registerNode takes a plain function, which cannot carry captured state, so the callable
    // waits in the shared slot for runPendingInitialize.
    pendingInitialize() = std::move(init);
    const ZString cls(classification ? classification : "");
    ZStatus s = fn.registerNode(name, ZTypeId(id), ScriptedNode::creator, runPendingInitialize,
                                kind, classification ? &cls : nullptr);
    // Needed when registration fails before it reaches initialize, which would leave the callable
    // waiting for the next type.
    pendingInitialize() = nullptr;
    if (s) {
        // Stored only on success, so a refused duplicate name does not replace the function of the
        // existing type.
        computes()[name] = std::move(compute);
        m_typeNames.push_back(name);
    }
    return s;
}

void FakePlugin::setCompute(const std::string& typeName, Compute compute) {
    // Existing nodes of the type use the new function from their next compute, since they look it
    // up by name each time.
    computes()[typeName] = std::move(compute);
}

ZStatus FakePlugin::removeNodeType(unsigned id) {
    ZFnPlugin fn(object(), m_vendor.c_str(), m_version.c_str(), "Any");
    return fn.deregisterNode(ZTypeId(id));
}

}  // namespace ztest
