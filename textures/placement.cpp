// The placement mapping shared by the solid textures.
#include "textures/placement.h"

namespace placement {

ZFloatVector placementPoint(const ZFloatVector& p, const ZFloatMatrix& m) {
    ZFloatVector q;
    q.x = 0.5f * (m[0][0] * p.x + 1.0f) + m[1][0] * p.y + m[2][0] * p.z + m[3][0];
    q.y = m[0][1] * p.x + 0.5f * (m[1][1] * p.y + 1.0f) + m[2][1] * p.z + m[3][1];
    q.z = m[0][2] * p.x + m[1][2] * p.y + 0.5f * (m[2][2] * p.z + 1.0f) + m[3][2];
    return q;
}

}  // namespace placement
