// The version of this build, as rendered frames record it.
#pragma once

namespace zinnor::app {

/// The project's version and the commit the build was made from
/// ("1.0.1+g0123456789ab", with "-dirty" when the tree had changes), defined in
/// a source file the build writes anew whenever it changes.
extern const char kBuildVersion[];

}  // namespace zinnor::app
