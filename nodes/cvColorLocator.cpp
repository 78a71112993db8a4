// cvColorLocator: the locator "cvColor", which shows a NURBS surface's CVs coloured by their world
// quadrant.
#include <Foundation/ZColor.h>
#include <Foundation/ZMatrix.h>
#include <Foundation/ZPoint.h>
#include <Foundation/ZPointArray.h>
#include <OpenZinnor/Z3dView.h>
#include <OpenZinnor/ZDagPath.h>
#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZFnMatrixData.h>
#include <OpenZinnor/ZFnNurbsSurface.h>
#include <OpenZinnor/ZFnPointArrayData.h>
#include <OpenZinnor/ZFnTypedAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxLocatorNode.h>
#include <OpenZinnor/ZSpace.h>

#include "frame/attributes.h"
#include "frame/frame.h"

#include <GL/gl.h>

#include <iostream>

namespace {

// Shows a surface's CVs as coloured points in the viewport. The work is split in two: compute
// copies the CVs from the input surface to the point-array output cvLocations, and draw reads that
// output back through a plug, together with the display settings and the locator's world matrix.
// The points stay in the surface's own space throughout; the matrix is used only to choose a
// colour. draw gathers and checks all its data before it touches any OpenGL state.
const char* const kNodeName = "cvColor";
const unsigned kTypeId = 0x80006;

class CvColorNode : public ZPxLocatorNode {
  public:
    ~CvColorNode() override = default;
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override;
    void draw(Z3dView& view, const ZDagPath& path, Z3dView::DisplayStyle style,
              Z3dView::DisplayStatus status) override;
    // The node offers no bounding box for the points it draws.
    bool boundsKnown() const override { return false; }

    static void* creator() { return new CvColorNode; }
    static ZStatus initialize();

    static inline ZObject drawingEnabled, pointSize, inputSurface, cvLocations;
};

ZStatus CvColorNode::initialize() {
    using namespace attr;
    Builder b;
    b.report(prefixed("create drawingEnabled attribute"));
    // Defaults are passed as doubles whatever the type, so 1.0 here means that drawing is on.
    b.number(drawingEnabled, "drawingEnabled", "en", kBoolean, 1.0);
    b.report(prefixed("create pointSize attribute"));
    b.number(pointSize, "pointSize", "ps", kFloat, 4.0);
    b.report(prefixed("create inputSurface attribute"));
    b.typed(inputSurface, "inputSurface", "is", ZFnData::kNurbsSurface);
    b.report(prefixed("create cvLocations attribute"));
    b.typed(cvLocations, "cvLocations", "cv", ZFnData::kPointArray);
    // The default set next needs a valid cvLocations, so a failure so far has to end the function
    // here and not at the final return.
    if (!b.status()) return b.status();

    // The output's default: an empty point array.
    ZStatus status;
    ZFnPointArrayData points;
    // compute attaches to the data object the output already holds and creates none itself, so the
    // output has to start with one. An empty array also gives draw something valid to read, with
    // no points in it.
    const ZObject empty = points.create(ZPointArray(), &status);
    if (status) status = ZFnTypedAttribute(cvLocations).setDefault(empty);
    if (!status) {
        status.perror("could not create default output attribute");
        return status;
    }

    b.report(prefixed("addAttribute"));
    b.add(drawingEnabled, pointSize, inputSurface, cvLocations);
    b.report(prefixed("attributeAffects"));
    // compute reads only inputSurface. drawingEnabled and pointSize are used by draw, but naming
    // them here means that changing them also puts cvLocations out of date.
    b.dependsOn(cvLocations, inputSurface, drawingEnabled, pointSize);
    return b.status();
}

// The surface's CVs, in its own space, copied into the point-array output.
ZStatus CvColorNode::compute(const ZPlug& plug, ZDataBlock& block) {
    // Any other plug is declined, so that requests for what the locator base class provides are
    // not answered here.
    if (!(plug == cvLocations)) return ZS::kUnknownParameter;
    ZStatus status;
    ZDataHandle in = block.inputValue(inputSurface, &status);
    if (!status) {
        status.perror("cvColor::compute get inputSurface");
        return status;
    }
    ZFnNurbsSurface surface(in.asNurbsSurface(), &status);
    if (!status) {
        status.perror("cvColor::compute surface creator");
        return status;
    }
    ZDataHandle out = block.outputValue(cvLocations, &status);
    if (!status) {
        status.perror("cvColor::compute get cvLocations");
        return status;
    }
    // Works on the output's present data object, whose contents data.set below replaces as a
    // whole; CVs of an earlier surface do not remain.
    ZFnPointArrayData data(out.data(), &status);
    if (!status) {
        status.perror("cvColor::compute point array data creator");
        return status;
    }
    ZPointArray cvs;
    // Object space is needed here because draw applies the world matrix itself when it picks the
    // colours.
    status = surface.getCVs(cvs, ZSpace::kObject);
    if (!status) {
        status.perror("cvColor::compute getCVs");
        return status;
    }
    status = data.set(cvs);
    if (!status) {
        status.perror("cvColor::compute setCVs");
        return status;
    }
    out.set(data.object());
    status = block.setClean(plug);
    if (!status) {
        status.perror("cvColor::compute setClean");
        return status;
    }
    return ZS::kSuccess;
}

// Each CV drawn where it is stored, coloured by the quadrant of the world X-Y
// plane it lies in once the locator's world matrix is applied.
void CvColorNode::draw(Z3dView& view, const ZDagPath&, Z3dView::DisplayStyle,
                       Z3dView::DisplayStatus) {
    const ZObject self = thisObject();
    ZStatus status;
    bool enabled = true;
    // draw gets no data block, so it reads its own node's attributes through plugs.
    status = ZPlug(self, drawingEnabled).getValue(enabled);
    if (!status) {
        status.perror("cvColor::draw get drawingEnabled");
        return;
    }
    if (!enabled) return;
    float size = 4.0f;
    status = ZPlug(self, pointSize).getValue(size);
    if (!status) {
        status.perror("cvColor::draw get pointSize");
        // Unlike the other reads, this one is not worth giving up the drawing for. The size is set
        // again because the failed call may have changed it, and 4 is also the attribute's
        // default.
        size = 4.0f;
    }

    ZObject cvObject;
    // This read is the link to compute: the points drawn are those it stored in cvLocations.
    status = ZPlug(self, cvLocations).getValue(cvObject);
    if (!status) {
        status.perror("cvColor::draw get cvObject");
        return;
    }
    ZFnPointArrayData data(cvObject, &status);
    if (!status) {
        status.perror("cvColor::draw get point array data");
        return;
    }
    const ZPointArray points = data.array(&status);
    if (!status) {
        status.perror("cvColor::draw get point array");
        return;
    }

    ZFnDependencyNode node(self);
    const ZObject worldMatrixAttribute = node.attribute("worldMatrix");
    ZObject matObject;
    // worldMatrix is an array attribute, so one element has to be chosen before there is a matrix
    // to read. Element 0 is used.
    status = ZPlug(self, worldMatrixAttribute).elementByLogicalIndex(0).getValue(matObject);
    if (!status) {
        status.perror("cvColor::draw get matObject");
        return;
    }
    ZFnMatrixData matrixData(matObject, &status);
    if (!status) {
        status.perror("cvColor::draw get world matrix data");
        return;
    }
    const ZMatrix world = matrixData.matrix(&status);
    if (!status) {
        status.perror("cvColor::draw get world matrix");
        return;
    }

    // The colours below are given as RGB, which colour index mode cannot show. This is the last
    // early return, and it has to stay ahead of beginGL: from there on each begin and push must
    // reach its matching end and pop.
    if (view.isColorIndexMode()) {
        std::cerr << "Can't update cv colors in color index mode\n";
        return;
    }
    view.beginGL();
    // Saves the point size, the point smoothing flag and the current colour, which are the states
    // changed below, so that glPopAttrib gives the view its own values back.
    glPushAttrib(GL_POINT_BIT | GL_CURRENT_BIT);
    // The size and the smoothing must be set before glBegin, since OpenGL does not accept these
    // calls between glBegin and glEnd.
    glPointSize(size);
    glDisable(GL_POINT_SMOOTH);
    glBegin(GL_POINTS);
    for (unsigned i = 0; i < points.length(); ++i) {
        const ZPoint& p = points[i];
        ZPoint q = p;
        // q serves only to find the quadrant; the vertex sent below is the untransformed p.
        q *= world;
        // Zero counts as non-negative.
        const bool left = q.x < 0, below = q.y < 0;
        // z plays no part. A CV stored at (1, 2, 0) under a locator moved by -3 in x has q = (-2,
        // 2, 0), which is left but not below, so it is cyan. Left and below is red, below alone is
        // blue, and the rest, the origin included, is yellow.
        const ZColor color = left && below ? ZColor(1, 0, 0)
                             : left        ? ZColor(0, 1, 1)
                             : below       ? ZColor(0, 0, 1)
                                           : ZColor(1, 1, 0);
        view.setDrawColor(color);
        glVertex3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }
    glEnd();
    glPopAttrib();
    view.endGL();
}

// The node kind is passed because this class derives from the locator base and not from the plain
// node.
const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::node(kNodeName, kTypeId, CvColorNode::creator, CvColorNode::initialize,
                         ZPxNode::kLocatorNode),
};

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus initializePlugin(ZObject plugin) {
    return frame::initialize(plugin, kRegistration);
}
// NOLINTNEXTLINE(performance-unnecessary-value-param): the API passes entry points a ZObject
Z_PLUGIN_EXPORT ZStatus uninitializePlugin(ZObject plugin) {
    return frame::uninitialize(plugin, kRegistration);
}
