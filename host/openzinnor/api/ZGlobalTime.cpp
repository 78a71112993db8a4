// ZGlobal::viewFrame: moving the scene to a time.
#include "HostState.h"
#include "anim/Time.h"
#include "base/Diagnostics.h"

#include <OpenZinnor/ZGlobal.h>

using namespace zinnor;

ZStatus ZGlobal::viewFrame(const ZTime& time) {
    if (faults().shouldFail("viewFrame"))
        return ZStatus(ZS::kFailure, Faults::message("viewFrame"));
    if (ZTime::unitsPerSecond(time.unit()) == 0.0)
        return ZStatus(ZS::kInvalidParameter, "the time has no valid unit");
    HostState& h = hostState();
    ZStatus s = anim::setCurrentTime(h.graph, time.as(ZTime::kFilm));
    if (!s) return s;
    diagnostics().count("viewFrame");
    // A failing compute keeps its plug dirty; reading it later tries again.
    anim::evaluateConnected(h.graph);
    return ZS::kSuccess;
}
