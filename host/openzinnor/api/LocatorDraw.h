// The views' way to a plug-in locator's draw.
#pragma once

#include "dag/Dag.h"

namespace zinnor {
namespace view {
class View;
}
namespace api {

/// Calls the draw of the plug-in locator `shape` for the instance at `route`,
/// with its "worldMatrix" brought up to date first (what View::drawLocator
/// is set to).
void drawPluginLocator(view::View& v, NodeImpl* shape, const dag::Path& route, bool selected);

}  // namespace api
}  // namespace zinnor
