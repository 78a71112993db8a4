// The placement mapping shared by the solid textures: a world point into texture space.
#pragma once

#include <Foundation/ZFloatMatrix.h>
#include <Foundation/ZFloatVector.h>

namespace placement {

/// The texture-space point of `p` under the placement matrix `m` (M[row][column]).
/// Only the diagonal term of each component is halved and shifted by 0.5; the
/// other terms and the translation row enter unscaled, so the identity maps each
/// coordinate w to (w + 1) / 2.
ZFloatVector placementPoint(const ZFloatVector& p, const ZFloatMatrix& m);

}  // namespace placement
