// ZFnPlugin over the registries: what a plug-in registers, with its vendor and version.
#include "HostState.h"
#include "base/Diagnostics.h"
#include "plugin/DataValues.h"

#include <OpenZinnor/ZFnPlugin.h>

using namespace zinnor;

namespace {

// Passes a plug-in's registrations on to the host's registry, each labelled with an Owner built
// from the plug-in record and the vendor, version and API strings given at construction. The
// registering and deregistering methods first check that the handle leads to a PluginRecord and
// then return the registry's own status. Data types need a further step on both sides, since
// values of the type can exist before it is registered and after it is gone.
PluginRecord* recordOf(const ZObject& plugin) {
    return objectAs<PluginRecord>(plugin);
}

Owner ownerOf(const ZObject& plugin, const ZString& vendor, const ZString& version,
              const ZString& api) {
    Owner o;
    o.plugin = recordOf(plugin);
    o.vendor = vendor.str();
    o.version = version.str();
    o.apiVersion = api.str();
    return o;
}

ZStatus noPlugin() {
    return ZStatus(ZS::kFailure, "the function set is not attached to a plug-in");
}

}  // namespace

// Null strings become empty ones. Construction also writes to the shared record: with a valid
// plug-in it replaces the stored vendor, version and API version, so a null vendor blanks the one
// recorded before.
ZFnPlugin::ZFnPlugin(const ZObject& plugin, const char* vendor, const char* version,
                     const char* requiredApiVersion)
    : m_plugin(plugin),
      m_vendor(vendor ? vendor : ""),
      m_version(version ? version : ""),
      m_apiVersion(requiredApiVersion ? requiredApiVersion : "") {
    if (PluginRecord* r = recordOf(m_plugin)) {
        r->vendor = m_vendor.str();
        r->version = m_version.str();
        r->apiVersion = m_apiVersion.str();
    }
}

ZFnPlugin::~ZFnPlugin() = default;

ZString ZFnPlugin::vendor() const {
    return m_vendor;
}
ZString ZFnPlugin::version() const {
    return m_version;
}
ZString ZFnPlugin::apiVersion() const {
    return m_apiVersion;
}
// Read from the record on each call, unlike vendor, version and apiVersion, which answer from the
// members and so work without a plug-in too. Detached, the name is empty.
ZString ZFnPlugin::name() const {
    PluginRecord* r = recordOf(m_plugin);
    return r ? ZString(r->name) : ZString();
}
ZString ZFnPlugin::loadPath() const {
    PluginRecord* r = recordOf(m_plugin);
    return r ? ZString(r->path) : ZString();
}

// Builds a new Owner at each use from the members, so it works inside ZFnPlugin's methods alone.
#define Z_OWNER ownerOf(m_plugin, m_vendor, m_version, m_apiVersion)
// Returns from the enclosing method, which must therefore give back a ZStatus. It has to come
// before Z_OWNER, whose plugin pointer would otherwise be null.
#define Z_CHECK_PLUGIN \
    if (!recordOf(m_plugin)) return noPlugin()

ZStatus ZFnPlugin::registerNode(const ZString& typeName, const ZTypeId& typeId,
                                ZCreatorFunction creator, ZInitializeFunction initialize, int kind,
                                const ZString* classification) {
    Z_CHECK_PLUGIN;
    // The text lives in a local so that its address can be passed on. A null classification stays
    // a null pointer, which keeps "none given" apart from an empty string.
    std::string cls = classification ? classification->str() : "";
    return hostState().registry.registerNode(Z_OWNER, typeName.str(), typeId.id(), creator,
                                             initialize, kind, classification ? &cls : nullptr);
}

ZStatus ZFnPlugin::deregisterNode(const ZTypeId& typeId) {
    Z_CHECK_PLUGIN;
    return hostState().registry.deregisterNode(Z_OWNER, typeId.id());
}

ZStatus ZFnPlugin::registerCommand(const ZString& commandName, ZCreatorFunction creator) {
    Z_CHECK_PLUGIN;
    return hostState().registry.registerCommand(Z_OWNER, commandName.str(), creator);
}

ZStatus ZFnPlugin::deregisterCommand(const ZString& commandName) {
    Z_CHECK_PLUGIN;
    return hostState().registry.deregisterCommand(Z_OWNER, commandName.str());
}

ZStatus ZFnPlugin::registerContextCommand(const ZString& name, ZCreatorFunction creator) {
    Z_CHECK_PLUGIN;
    // The two nulls are the tool name and tool creator: this form registers a context command
    // without a tool.
    return hostState().registry.registerContextCommand(Z_OWNER, name.str(), creator, nullptr,
                                                       nullptr);
}

ZStatus ZFnPlugin::registerContextCommand(const ZString& name, ZCreatorFunction creator,
                                          const ZString& toolName, ZCreatorFunction toolCreator) {
    Z_CHECK_PLUGIN;
    // Kept in a local because the registry takes the tool name by pointer, and the string must
    // last through the call.
    std::string tool = toolName.str();
    return hostState().registry.registerContextCommand(Z_OWNER, name.str(), creator, &tool,
                                                       toolCreator);
}

ZStatus ZFnPlugin::deregisterContextCommand(const ZString& name) {
    Z_CHECK_PLUGIN;
    return hostState().registry.deregisterContextCommand(Z_OWNER, name.str(), nullptr);
}

ZStatus ZFnPlugin::deregisterContextCommand(const ZString& name, const ZString& toolName) {
    Z_CHECK_PLUGIN;
    std::string tool = toolName.str();
    return hostState().registry.deregisterContextCommand(Z_OWNER, name.str(), &tool);
}

ZStatus ZFnPlugin::registerData(const ZString& typeName, const ZTypeId& typeId,
                                ZCreatorFunction creator) {
    Z_CHECK_PLUGIN;
    // Registration comes first, as the entry looked up below exists only once it has succeeded. On
    // failure no raw value is touched.
    ZStatus s = hostState().registry.registerData(Z_OWNER, typeName.str(), typeId.id(), creator);
    // Values kept raw while the type was away are read back now.
    if (s)
        if (const DataTypeEntry* type = hostState().registry.dataType(typeId.id())) {
            noteDataType(*type);
            resolveRawValues(*type);
        }
    return s;
}

ZStatus ZFnPlugin::deregisterData(const ZTypeId& typeId) {
    Z_CHECK_PLUGIN;
    // Values are retired only after the registry has let the type go. If it refuses, the type
    // stays registered and its values are left as they are.
    ZStatus s = hostState().registry.deregisterData(Z_OWNER, typeId.id());
    // The type's values outlive it as raw data.
    if (s) retireValues(typeId.id());
    return s;
}

ZStatus ZFnPlugin::registerIkSolver(const ZString& solverName, ZCreatorFunction creator) {
    Z_CHECK_PLUGIN;
    return hostState().registry.registerIkSolver(Z_OWNER, solverName.str(), creator);
}

ZStatus ZFnPlugin::deregisterIkSolver(const ZString& solverName) {
    Z_CHECK_PLUGIN;
    return hostState().registry.deregisterIkSolver(Z_OWNER, solverName.str());
}
