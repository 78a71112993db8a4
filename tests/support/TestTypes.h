// Node types made by a test: a stand-in plug-in that owns them (so that the
// registry's owner rules apply), and a node class whose compute is a function
// the test gives.
#pragma once

#include "HostState.h"

#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZFnNumericData.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPlug.h>

#include <functional>
#include <string>
#include <vector>

namespace ztest {

/// A numeric attribute (as a type's initialize makes one).
ZObject number(const std::string& longName, const std::string& shortName,
               ZFnNumericData::Type type = ZFnNumericData::kFloat, double defaultValue = 0.0);

/// A compound of three numeric children named after it with `suffixes`
/// appended (long names upper case, short names lower case: "cR"/"cr").
struct Triple {
    ZObject parent, x, y, z;
};
Triple triple(const std::string& longName, const std::string& shortName,
              const char* suffixes = "XYZ", ZFnNumericData::Type type = ZFnNumericData::kFloat,
              double dx = 0.0, double dy = 0.0, double dz = 0.0);

/// A light-data compound whose child names start with `prefix`; its children
/// are `direction`, `intensity` (triples), then the three flags and the shadow fraction.
struct LightData {
    ZObject parent;
    Triple direction, intensity;
    ZObject ambient, diffuse, specular, shadowFraction;
};
LightData lightData(const std::string& longName, const std::string& prefix, bool array = false);

/// What an instance of a test type does when the host asks it for a plug.
using Compute = std::function<ZStatus(const ZPlug& plug, ZDataBlock& block)>;

/// A plug-in record that no library stands behind. Registrations made through
/// it carry it as their owner. When it goes, the nodes of its types, its undo
/// items and everything it registered go with it.
class FakePlugin {
  public:
    explicit FakePlugin(const std::string& name, const std::string& vendor = "Test Vendor",
                        const std::string& version = "2.5");
    ~FakePlugin();
    FakePlugin(const FakePlugin&) = delete;
    FakePlugin& operator=(const FakePlugin&) = delete;

    /// The handle the host would pass to initializePlugin.
    ZObject object() const { return handleOf(m_record.get()); }
    zinnor::PluginRecord* record() const { return m_record.get(); }

    /// Registers a node type through ZFnPlugin (with this plug-in's vendor and
    /// version); `init` runs as the type's initialize, instances compute with
    /// `compute` (kUnknownParameter for every plug when empty).
    ZStatus addNodeType(const std::string& name, unsigned id, std::function<ZStatus()> init,
                        Compute compute = {}, int kind = 0, const char* classification = nullptr);
    /// Replaces what the instances of a type registered here compute.
    void setCompute(const std::string& typeName, Compute compute);
    ZStatus removeNodeType(unsigned id);

  private:
    zinnor::Ref<zinnor::PluginRecord> m_record;
    std::string m_vendor, m_version;
    std::vector<std::string> m_typeNames;
};

}  // namespace ztest
