// Broken test plug-in: it has no initializePlugin.
#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>

Z_PLUGIN_EXPORT const char ZApiVersion[] = Z_API_VERSION_TEXT;
// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject) {
    return ZS::kSuccess;
}
