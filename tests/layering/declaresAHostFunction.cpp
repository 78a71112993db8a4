// A plug-in that declares a host function itself, without any host header: it
// compiles, but cannot link, since the host library does not export it.
#include <Foundation/ZApi.h>

namespace zinnor {
class Diagnostics;
Diagnostics& diagnostics();
}  // namespace zinnor

Z_PLUGIN_EXPORT void* initializePlugin() {
    return &zinnor::diagnostics();
}
