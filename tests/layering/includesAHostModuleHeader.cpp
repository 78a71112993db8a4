// A plug-in source that reaches for a host module's header as the host writes it.
#include "base/Diagnostics.h"

Z_PLUGIN_EXPORT void initializePlugin() {
    zinnor::diagnostics().warn("reached");
}
