/*
 * Draws the grid and the visible shapes with fixed-function OpenGL. drawScene first sets the state
 * and loads the camera's matrices, then takes each shape from visibleShapes. The wires are already
 * in world space, so the modelview matrix holds only the view, except while a plug-in draws its
 * locator in local space. Within a shape the order is faces, lines, then component points, and the
 * depth ranges and polygon offset keep each of these visible over the one before.
 */
#include "view/SceneDraw.h"

#include "select/Selection.h"
#include "view/Gl.h"
#include "view/SceneShapes.h"
#include "view/View.h"

#include <cmath>
#include <set>

namespace zinnor::view {

namespace {

// Lines and faces are drawn a little further back than points and locators,
// so that a point where a line ends shows on top of it.
constexpr double kDepthBias = 1e-4;
void behind() {
    glDepthRange(kDepthBias, 1.0);
}
// At a depth of 0.5 this range gives 0.49995 where behind() gives 0.50005, so a point wins the
// depth test against a line at the same place.
void inFront() {
    glDepthRange(0.0, 1.0 - kDepthBias);
}

void vertex(const ZPoint& p) {
    glVertex3d(p.x, p.y, p.z);
}

/// The grid on the plane across the camera's main viewing axis (the ground
/// plane for a perspective camera).
void drawGrid(const Projection& p) {
    int across = 1;  // y
    if (p.ortho) {
        const ZVector look = ZVector(0, 0, -1) * p.cameraToWorld;
        const double ax = std::fabs(look.x), ay = std::fabs(look.y), az = std::fabs(look.z);
        // When two axes are equally strong, x is preferred to y, and y to z. Looking straight down
        // -z gives 2, so the grid lies in the xy plane.
        across = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
    }
    // The two axes that span the grid: for across = 1 they are 2 and 0, z and x.
    const int a = (across + 1) % 3, b = (across + 2) % 3;
    glColor3fv(colors::kGrid);
    glBegin(GL_LINES);
    // Each of the 13 steps from -12 to 12 draws one line in each direction, 26 in all, on the
    // plane through the origin.
    for (int i = -12; i <= 12; i += 2) {
        double from[3] = {0, 0, 0}, to[3] = {0, 0, 0};
        from[a] = to[a] = i;
        from[b] = -12;
        to[b] = 12;
        glVertex3dv(from);
        glVertex3dv(to);
        from[b] = to[b] = i;
        from[a] = -12;
        to[a] = 12;
        glVertex3dv(from);
        glVertex3dv(to);
    }
    glEnd();
}

void drawWire(const Wire& wire) {
    // Also guards the access to points[0] below, since a wire without segments may have no points.
    if (wire.segments.empty()) return;
    // ZPoint holds x, y, z, w (every fourth double is skipped); a segment is two indices.
    static_assert(sizeof(ZPoint) == 4 * sizeof(double));
    static_assert(sizeof(wire.segments[0]) == 2 * sizeof(GLuint));
    glEnableClientState(GL_VERTEX_ARRAY);
    // OpenGL reads these arrays from the wire's own memory during glDrawElements, so the wire must
    // not change before that call.
    glVertexPointer(3, GL_DOUBLE, sizeof(ZPoint), &wire.points[0].x);
    glDrawElements(GL_LINES, static_cast<GLsizei>(2 * wire.segments.size()), GL_UNSIGNED_INT,
                   wire.segments.data());
    glDisableClientState(GL_VERTEX_ARRAY);
}

/// A mesh's faces, lit from the eye, as fans of triangles in world space.
void drawMeshFaces(const SceneShape& s, const Wire& wire) {
    const MeshGeometry& m = *s.mesh;
    const std::vector<ZVector> normals = m.faceVertexNormals();
    // The inverse transpose keeps normals perpendicular under uneven scaling. With x scaled by 2,
    // the normal (1, 1, 0) becomes (0.5, 1, 0), still square to the tangent (1, -1, 0), which
    // becomes (2, -1, 0).
    ZMatrix normalMatrix = s.world.inverse().transpose();
    std::vector<double> positions, directions;
    positions.reserve(static_cast<size_t>(m.numFaceVertices()) * 3);
    directions.reserve(positions.capacity());
    std::vector<unsigned> triangles;
    size_t corner = 0;
    for (int f = 0; f < m.numPolygons(); ++f) {
        const int n = m.faceCounts[static_cast<size_t>(f)];
        const auto first = static_cast<unsigned>(positions.size() / 3);
        for (int k = 0; k < n; ++k, ++corner) {
            // The wire must come from wireOf for this same shape: its points keep the mesh's
            // vertex order, so the face indices fit, and they are already in world space. Each
            // corner gets its own copy, because corners that share a vertex can have different
            // normals.
            const ZPoint& p = wire.points[static_cast<size_t>(m.faceConnects[corner])];
            positions.insert(positions.end(), {p.x, p.y, p.z});
            ZVector d = corner < normals.size() ? normals[corner] * normalMatrix : ZVector(0, 1, 0);
            directions.insert(directions.end(), {d.x, d.y, d.z});
        }
        // A quad whose first corner is 4 gives the triangles 4, 5, 6 and 4, 6, 7. Faces with fewer
        // than three corners give none.
        for (int k = 1; k + 1 < n; ++k)
            triangles.insert(triangles.end(), {first, first + static_cast<unsigned>(k),
                                               first + static_cast<unsigned>(k + 1)});
    }
    if (triangles.empty()) return;
    glEnable(GL_LIGHTING);
    // The transformed normals are not of unit length, so OpenGL must normalise them for the
    // lighting.
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the faces back a little in depth, so that the mesh's edges drawn over them are not
    // broken up.
    glPolygonOffset(1, 1);
    glColor3fv(colors::kSurface);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_DOUBLE, 0, positions.data());
    glNormalPointer(GL_DOUBLE, 0, directions.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles.size()), GL_UNSIGNED_INT,
                   triangles.data());
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_COLOR_MATERIAL);
    // Lighting must be off again, or the lines and points that follow would not show their plain
    // colours.
    glDisable(GL_LIGHTING);
}

// Demands the same nodes from first to last, whereas covers() also accepts an ancestor. Components
// belong to one shape on one route.
bool sameRoute(const SelectionItem& item, const dag::Path& route) {
    if (item.path.size() != route.size()) return false;
    for (size_t i = 0; i < route.size(); ++i)
        if (item.path[i].get() != route[i]) return false;
    return true;
}

/// The component points of a shape in component mode, the selected ones larger
/// and in the highlight colour.
void drawComponents(const SceneShape& s, const std::vector<ZFn::Type>& kinds,
                    const SelectionList& selection) {
    std::vector<ComponentImpl::Element> elements;
    std::vector<ZPoint> positions;
    for (ZFn::Type kind : kinds) {
        componentPositions(s, kind, elements, positions);
        // Gathers the elements from every matching item, so a component selected twice is still
        // drawn once.
        std::set<ComponentImpl::Element> chosen;
        for (const SelectionItem& item : selection.items())
            if (item.component && item.component->kind == kind && sameRoute(item, s.route))
                chosen.insert(item.component->elements.begin(), item.component->elements.end());
        glPointSize(4);
        glColor3fv(colors::kComponent);
        glBegin(GL_POINTS);
        for (size_t i = 0; i < positions.size(); ++i)
            if (!chosen.count(elements[i])) vertex(positions[i]);
        glEnd();
        if (chosen.empty()) continue;
        // The point size cannot change between glBegin and glEnd, so the selected points need a
        // pass of their own.
        glPointSize(6);
        glColor3fv(colors::kSelectedComponent);
        glBegin(GL_POINTS);
        for (size_t i = 0; i < positions.size(); ++i)
            if (chosen.count(elements[i])) vertex(positions[i]);
        glEnd();
    }
}

}  // namespace

void drawScene(View& view, const Projection& p) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glClearColor(colors::kBackground[0], colors::kBackground[1], colors::kBackground[2], 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glLineWidth(1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    // A light at the eye, then the camera's matrices.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat headlight[4] = {0, 0, 1, 0};
    const GLfloat white[4] = {0.85f, 0.85f, 0.85f, 1};
    const GLfloat ambient[4] = {0.25f, 0.25f, 0.25f, 1};
    // OpenGL transforms a light's position by the modelview matrix at the time of this call.
    // Setting it under the identity ties the light to the eye; after the view matrix is loaded it
    // would be fixed in the world instead.
    glLightfv(GL_LIGHT0, GL_POSITION, headlight);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_LIGHT0);
    glMatrixMode(GL_PROJECTION);
    // Row-vector matrices stored by rows have the same memory layout as OpenGL's column-vector
    // matrices stored by columns, so no transpose is needed.
    glLoadMatrixd(&p.projection[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(&p.view[0][0]);

    behind();
    drawGrid(p);

    SelectionList& selection = view.selection().current();
    view.selectMode().absorb(selection);
    Wire wire;
    for (const SceneShape& s : visibleShapes(view.graph())) {
        bool selected = false;
        // An item for a transform covers every shape below it. Items with components are left to
        // drawComponents, so they do not highlight the whole wire.
        for (const SelectionItem& item : selection.items())
            if (!item.component && covers(item, s.route)) selected = true;
        if (s.kind == SceneShape::Kind::PluginLocator) {
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glMultMatrixd(&s.world[0][0]);
            // Saves the state around the plug-in's own drawing, so that its changes and the depth
            // range set here do not reach the next shape.
            glPushAttrib(GL_ALL_ATTRIB_BITS);
            inFront();
            glColor3fv(selected ? colors::kSelected : colors::kWire);
            view.drawPluginLocator(s.shape, s.route, selected);
            glPopAttrib();
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
            continue;
        }
        wireOf(s, wire);
        // Set again for each shape, because the previous one may have ended with inFront().
        behind();
        if (s.kind == SceneShape::Kind::Mesh) drawMeshFaces(s, wire);
        glColor3fv(selected ? colors::kSelected : colors::kWire);
        drawWire(wire);
        const std::vector<ZFn::Type> kinds = view.selectMode().kindsFor(s.shape);
        inFront();
        if (!kinds.empty()) drawComponents(s, kinds, selection);
    }
    glPopClientAttrib();
    glPopAttrib();
}

}  // namespace zinnor::view
