// Broken test plug-in: built for another API version.
#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZObject.h>

Z_PLUGIN_EXPORT const char ZApiVersion[] = "0.9.7";
Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject) {
    return ZS::kSuccess;
}
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject) {
    return ZS::kSuccess;
}
