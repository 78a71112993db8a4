// A plug-in source that reaches for the host's state.
#include "HostState.h"
