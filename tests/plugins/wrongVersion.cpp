// Broken test plug-in: built for another API version.
#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>

Z_PLUGIN_EXPORT const char ZApiVersion[] = "0.9.7";
// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject) {
    return ZS::kSuccess;
}
// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject) {
    return ZS::kSuccess;
}
