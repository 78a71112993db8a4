// A plug-in source that keeps to what a plug-in may see: it builds.
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZPxNode.h>

#include "frame/frame.h"
#include "textures/placement.h"

Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject) {
    return ZS::kSuccess;
}
