// ZPxLocatorNode: the base class of plug-in locators, nodes that draw themselves in the 3D views.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/Z3dView.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZPxNode.h>

/// A locator: a DAG shape of a plug-in's type, registered with
/// ZFnPlugin::registerNode and node kind ZPxNode::kLocatorNode, that the 3D
/// views draw by calling its `draw`. Everything else is as for ZPxNode
/// (attributes, compute, ownership); a locator node is made under a transform
/// like any shape (`createNode cvColor` makes "transform1" with "cvColor1"
/// under it), and besides its own attributes every node of the type has
/// "worldMatrix", an array whose element i is the world matrix of instance i
/// of the node (read-only; the host brings it up to date before each draw).
///
/// Drawing: whenever a view redraws the scene, it calls `draw` once per
/// visible instance of the locator, with the view, the path of that instance,
/// the style and the instance's selection status. OpenGL is ready when draw
/// runs: the view's buffer is the target, the camera's projection is on
/// GL_PROJECTION and the instance's world matrix times the camera's view
/// matrix on GL_MODELVIEW, so vertices given in the locator's own space land
/// where the instance is; the current colour is the host's colour for the
/// status. A draw that calls the view's beginGL and endGL (as locators
/// written for other views do) keeps that set-up. The host saves the GL state
/// around the call, so a draw need not restore what it changes; it must not
/// change the scene. An exception leaving draw is caught and reported as a
/// host warning.
class ZAPI ZPxLocatorNode : public ZPxNode {
  public:
    ZPxLocatorNode();
    ~ZPxLocatorNode() override;

    /// Draws the locator with OpenGL in `view` for the instance at `path`. The
    /// base draws nothing.
    virtual void draw(Z3dView& view, const ZDagPath& path, Z3dView::DisplayStyle style,
                      Z3dView::DisplayStatus status);
    /// Whether `boundingBox` gives the locator's extent. The base answers false.
    virtual bool boundsKnown() const;
    /// The locator's extent in its own space, as two opposite corners. The base
    /// fails with kNotImplemented "the locator has no bounding box", leaving
    /// both unchanged.
    virtual ZStatus boundingBox(ZPoint& lowCorner, ZPoint& highCorner) const;
};
