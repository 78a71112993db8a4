// What the host gives the plug-ins' locator nodes: the attributes every DAG
// node has, and "worldMatrix", kept up to date for their draw.
#pragma once

#include "dag/Dag.h"

namespace zinnor::view {

/// Adds "instObjGroups" and "worldMatrix" (an array of matrix data, one
/// element per instance, not writable, not saved) to the locator type being
/// initialised; called by the registry after the plug-in's own initialize.
void addLocatorAttributes();

/// Stores the world matrix of the instance at `route` into the locator's
/// "worldMatrix" element of that instance (nothing is dirtied: no attribute
/// depends on it).
void storeWorldMatrix(NodeImpl* locator, const dag::Path& route);

}  // namespace zinnor::view
