// Export and version macros shared by every SDK header.
#pragma once

/// Marks a class or function of the host libraries as part of the public API.
/// Plug-ins are built with hidden visibility; SDK symbols stay visible so that
/// plug-ins bind to the host's single copy of them.
#define ZAPI __attribute__((visibility("default")))

/// Marks a plug-in's entry points and its version text, the only symbols a
/// plug-in library exports (unmangled, visible):
/// \code
///     Z_PLUGIN_EXPORT const char ZApiVersion[] = Z_API_VERSION_TEXT;
///     Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin);
///     Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin);
/// \endcode
#define Z_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

/// The host API version this SDK describes; every plug-in stores it in
/// its exported `ZApiVersion` array and the host refuses any other value
/// ("'path' is not a usable plug-in: it was built for API version 'x', this
/// host provides 1.0.1"). ZGlobal::apiVersion returns the same text.
#define Z_API_VERSION_TEXT "1.0.1"

namespace zinnor {
/// The host's own access to the host-side members of the SDK classes (private
/// to plug-ins).
struct ApiAccess;
}  // namespace zinnor
