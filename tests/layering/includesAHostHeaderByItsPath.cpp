// A plug-in source that reaches for a host header by its place in the repository.
#include "host/openzinnor/base/Diagnostics.h"
