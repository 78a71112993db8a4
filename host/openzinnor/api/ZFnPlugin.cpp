// ZFnPlugin and ZGlobal over the registries and the interpreter.
#include "HostState.h"
#include "base/Diagnostics.h"

#include <OpenZinnor/ZFnPlugin.h>
#include <OpenZinnor/ZGlobal.h>

#include <cstdio>

using namespace zinnor;

namespace {

PluginRecord* recordOf(const ZObject& plugin) {
    return dynamic_cast<PluginRecord*>(plugin.impl());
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
ZString ZFnPlugin::name() const {
    PluginRecord* r = recordOf(m_plugin);
    return r ? ZString(r->name) : ZString();
}
ZString ZFnPlugin::loadPath() const {
    PluginRecord* r = recordOf(m_plugin);
    return r ? ZString(r->path) : ZString();
}

#define Z_OWNER ownerOf(m_plugin, m_vendor, m_version, m_apiVersion)
#define Z_CHECK_PLUGIN \
    if (!recordOf(m_plugin)) return noPlugin()

ZStatus ZFnPlugin::registerNode(const ZString& typeName, const ZTypeId& typeId,
                                ZCreatorFunction creator, ZInitializeFunction initialize, int kind,
                                const ZString* classification) {
    Z_CHECK_PLUGIN;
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
    return hostState().registry.registerContextCommand(Z_OWNER, name.str(), creator, nullptr,
                                                       nullptr);
}

ZStatus ZFnPlugin::registerContextCommand(const ZString& name, ZCreatorFunction creator,
                                          const ZString& toolName, ZCreatorFunction toolCreator) {
    Z_CHECK_PLUGIN;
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
    return hostState().registry.registerData(Z_OWNER, typeName.str(), typeId.id(), creator);
}

ZStatus ZFnPlugin::deregisterData(const ZTypeId& typeId) {
    Z_CHECK_PLUGIN;
    return hostState().registry.deregisterData(Z_OWNER, typeId.id());
}

ZStatus ZFnPlugin::registerIkSolver(const ZString& solverName, ZCreatorFunction creator) {
    Z_CHECK_PLUGIN;
    return hostState().registry.registerIkSolver(Z_OWNER, solverName.str(), creator);
}

ZStatus ZFnPlugin::deregisterIkSolver(const ZString& solverName) {
    Z_CHECK_PLUGIN;
    return hostState().registry.deregisterIkSolver(Z_OWNER, solverName.str());
}

// --- ZGlobal ------------------------------------------------------------------

namespace {

ZStatus execute(const ZString& command, bool display, bool undoEnabled, lang::Value* value) {
    HostState& h = hostState();
    if (faults().shouldFail("executeCommand")) {
        diagnostics().recordExecuted({command.str(), display, undoEnabled, false});
        return ZStatus(ZS::kFailure, Faults::message("executeCommand"));
    }
    if (display) {
        std::fputs(command.asChar(), stdout);
        if (command.isEmpty() || command.asChar()[command.length() - 1] != '\n')
            std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    // Texts are recorded in the order they are sent (a text a command sends
    // while running comes after the text that ran the command).
    const size_t record =
        diagnostics().recordExecuted({command.str(), display, undoEnabled, false});
    // Plug-ins send single commands without the closing ';' ("freehandSelect");
    // such a text runs as if it had one.
    std::string text = command.str();
    if (!lang::Interpreter::parses(text) && lang::Interpreter::parses(text + ";")) text += ";";
    if (!undoEnabled) h.undo.suspend();
    // The caller gets the error; whoever runs the caller decides whether it is shown.
    const bool reporting = h.interpreter.reportsErrors();
    ++h.quietDepth;
    h.interpreter.setReportErrors(false);
    lang::ExecResult r = h.interpreter.execute(text, "executeCommand");
    --h.quietDepth;
    h.interpreter.setReportErrors(reporting);
    if (!undoEnabled) h.undo.resume();
    diagnostics().setExecutedResult(record, r.ok);
    if (!r.ok) return ZStatus(ZS::kFailure, r.error);
    if (value) *value = r.value;
    return ZS::kSuccess;
}

}  // namespace

ZStatus ZGlobal::executeCommand(const ZString& command, bool displayEnabled, bool undoEnabled) {
    return execute(command, displayEnabled, undoEnabled, nullptr);
}

ZStatus ZGlobal::executeCommand(const ZString& command, int& result, bool displayEnabled,
                                bool undoEnabled) {
    lang::Value v;
    ZStatus s = execute(command, displayEnabled, undoEnabled, &v);
    if (s) result = static_cast<int>(v.asInt());
    return s;
}

ZStatus ZGlobal::executeCommand(const ZString& command, double& result, bool displayEnabled,
                                bool undoEnabled) {
    lang::Value v;
    ZStatus s = execute(command, displayEnabled, undoEnabled, &v);
    if (s) result = v.asFloat();
    return s;
}

ZStatus ZGlobal::executeCommand(const ZString& command, ZString& result, bool displayEnabled,
                                bool undoEnabled) {
    lang::Value v;
    ZStatus s = execute(command, displayEnabled, undoEnabled, &v);
    if (s) result = ZString(v.asString());
    return s;
}

ZStatus ZGlobal::executeCommand(const ZString& command, ZStringArray& result, bool displayEnabled,
                                bool undoEnabled) {
    lang::Value v;
    ZStatus s = execute(command, displayEnabled, undoEnabled, &v);
    if (s) {
        result.clear();
        for (size_t i = 0; i < v.size(); ++i) result.append(ZString(v.element(i).asString()));
    }
    return s;
}

ZStatus ZGlobal::executeCommand(const ZString& command, ZIntArray& result, bool displayEnabled,
                                bool undoEnabled) {
    lang::Value v;
    ZStatus s = execute(command, displayEnabled, undoEnabled, &v);
    if (s) {
        result.clear();
        for (size_t i = 0; i < v.size(); ++i) result.append(static_cast<int>(v.element(i).asInt()));
    }
    return s;
}

ZStatus ZGlobal::executeCommand(const ZString& command, ZDoubleArray& result, bool displayEnabled,
                                bool undoEnabled) {
    lang::Value v;
    ZStatus s = execute(command, displayEnabled, undoEnabled, &v);
    if (s) {
        result.clear();
        for (size_t i = 0; i < v.size(); ++i) result.append(v.element(i).asFloat());
    }
    return s;
}

void ZGlobal::displayError(const ZString& text) {
    diagnostics().recordDisplayed({DisplayedMessage::Kind::Error, text.str()});
    std::fprintf(stderr, "Error: %s\n", text.asChar());
    std::fflush(stderr);
}

void ZGlobal::displayWarning(const ZString& text) {
    diagnostics().recordDisplayed({DisplayedMessage::Kind::Warning, text.str()});
    std::fprintf(stderr, "Warning: %s\n", text.asChar());
    std::fflush(stderr);
}

void ZGlobal::displayInfo(const ZString& text) {
    diagnostics().recordDisplayed({DisplayedMessage::Kind::Info, text.str()});
    std::fprintf(stdout, "%s\n", text.asChar());
    std::fflush(stdout);
}

ZString ZGlobal::apiVersion() {
    return ZString(Z_API_VERSION_TEXT);
}
