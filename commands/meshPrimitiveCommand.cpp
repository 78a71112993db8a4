// meshPrimitiveCommand: "polyPrimitive", a polyhedron on the unit sphere, a grid or a cylinder.
#include <Foundation/ZFloatPoint.h>
#include <Foundation/ZFloatPointArray.h>
#include <Foundation/ZIntArray.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZFnMesh.h>
#include <OpenZinnor/ZObject.h>
#include <OpenZinnor/ZPxCommand.h>

#include "frame/frame.h"

#include <cmath>

namespace {

// Builds one mesh from a type number. For the five polyhedra a generator supplies the points and a
// constant table the faces, while the grid and the cylinder append their own face lists. Either
// way the points collect in workPoints, and doIt then copies them, completes the face arrays and
// hands everything to the mesh function set. The arrays only grow during a run and start out
// empty, so a command object is good for a single doIt; the creator makes a new object each time.
const char* const kCommandName = "polyPrimitive";

// Face tables of the polyhedra, 1-based vertex numbers, counter-clockwise seen
// from outside.
const int kIcosahedronFaces[20 * 3] = {2, 10, 1, 1,  11, 2,  1, 8,  7,  1, 7,  11, 1, 10, 8,
                                       5, 2,  6, 10, 2,  5,  2, 11, 6,  4, 9,  3,  3, 12, 4,
                                       5, 6,  3, 3,  9,  5,  6, 12, 3,  7, 8,  4,  4, 12, 7,
                                       4, 8,  9, 5,  9,  10, 6, 11, 12, 7, 12, 11, 8, 10, 9};
// Vertex n here is the centre of face n in kIcosahedronFaces, so the order of that table must not
// change on its own. The first pentagon, 1 5 3 4 2, joins the five icosahedron faces that meet at
// vertex 1.
const int kDodecahedronFaces[12 * 5] = {1, 5,  3,  4,  2,  8,  6,  7,  1,  2,  1,  7,  17, 20, 5,
                                        6, 11, 12, 17, 7,  17, 12, 9,  16, 20, 5,  20, 16, 14, 3,
                                        3, 14, 15, 19, 4,  2,  4,  19, 18, 8,  8,  18, 13, 11, 6,
                                        9, 12, 11, 13, 10, 10, 13, 18, 19, 15, 10, 15, 14, 16, 9};
const int kTetrahedronFaces[4 * 3] = {1, 2, 3, 2, 4, 3, 1, 3, 4, 1, 4, 2};
const int kCubeFaces[6 * 4] = {1, 4, 3, 2, 8, 5, 6, 7, 3, 7, 6, 2,
                               1, 5, 8, 4, 3, 4, 8, 7, 2, 6, 5, 1};
const int kOctahedronFaces[8 * 3] = {2, 3, 1, 3, 4, 1, 4, 5, 1, 1, 5, 2,
                                     6, 3, 2, 6, 4, 3, 6, 5, 4, 6, 2, 5};

class PolyPrimitiveCommand : public ZPxCommand {
  public:
    ZStatus doIt(const ZArgList& args) override;

    static void* creator() { return new PolyPrimitiveCommand; }

  private:
    // Narrows to single precision, with w = 1 so that the value is a point.
    void addPoint(double x, double y, double z) {
        workPoints.append(
            ZFloatPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1.0f));
    }
    void icosahedron();
    void dodecahedron();
    void tetrahedron();
    void cube();
    void octahedron();
    void grid();
    void cylinder();

    // The counts must agree with the arrays given to the mesh: numVertices with the points,
    // numFaces with the entries of faceCounts.
    int numVertices = 0;
    int numFaces = 0;
    int verticesPerFace = 0;
    // Stays null for the grid and the cylinder, which tells doIt that their face arrays are
    // already filled.
    const int* faceTable = nullptr;
    ZFloatPointArray workPoints;
    ZFloatPointArray vertexArray;
    ZIntArray faceCounts;
    ZIntArray faceConnects;
};

void PolyPrimitiveCommand::icosahedron() {
    // About 0.5257 and 0.8507. Their squares add up to 1, so each vertex, made of one of each and
    // a zero, lies on the unit sphere.
    const double kA = std::sqrt((1.0 - std::sqrt(0.2)) * 0.5);
    const double kB = std::sqrt((std::sqrt(0.2) + 1.0) * 0.5);
    const double v[12][3] = {{kB, kA, 0},   {kB, -kA, 0}, {-kB, -kA, 0}, {-kB, kA, 0},
                             {0, -kB, -kA}, {0, -kB, kA}, {0, kB, kA},   {0, kB, -kA},
                             {-kA, 0, -kB}, {kA, 0, -kB}, {kA, 0, kB},   {-kA, 0, kB}};
    for (const auto& p : v) addPoint(p[0], p[1], p[2]);
}

// The dodecahedron's vertices are the normalised centres of the icosahedron's
// faces, from its vertices already rounded to single precision.
void PolyPrimitiveCommand::dodecahedron() {
    // Uses workPoints as scratch space, so it has to be empty on entry for indices 0 to 11 to be
    // the icosahedron's vertices.
    icosahedron();
    double ico[12][3];
    for (unsigned i = 0; i < 12; ++i) {
        ico[i][0] = workPoints[i].x;
        ico[i][1] = workPoints[i].y;
        ico[i][2] = workPoints[i].z;
    }
    // Without this the twelve icosahedron vertices would stay in front and shift every index of
    // the dodecahedron's table.
    workPoints.clear();
    for (size_t k = 0; k < 20; ++k) {
        const int* f = &kIcosahedronFaces[3 * k];
        double c[3];
        for (int d = 0; d < 3; ++d)
            c[d] = (ico[f[0] - 1][d] + ico[f[1] - 1][d] + ico[f[2] - 1][d]) * 0.3333333333333333;
        // The centre of a flat face lies inside the sphere and is pushed out to it. For the first
        // face (2, 10, 1) the centre is about (0.742, 0, -0.284) with length 0.795, which gives
        // (0.934, 0, -0.357).
        const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        addPoint(c[0] / length, c[1] / length, c[2] / length);
    }
}

void PolyPrimitiveCommand::tetrahedron() {
    const double kRoot3 = std::sqrt(3.0);
    addPoint(0, 0, 1);
    addPoint(kRoot3 * 0.5, 0, -0.5);
    addPoint(kRoot3 * -0.25, 0.75, -0.5);
    addPoint(kRoot3 * -0.25, -0.75, -0.5);
}

void PolyPrimitiveCommand::cube() {
    // Three equal coordinates of 1/sqrt(3) give a corner at distance 1 from the centre.
    const double kS = std::sqrt(1.0 / 3.0);
    const double v[8][3] = {{kS, kS, kS},  {kS, -kS, kS},  {-kS, -kS, kS},  {-kS, kS, kS},
                            {kS, kS, -kS}, {kS, -kS, -kS}, {-kS, -kS, -kS}, {-kS, kS, -kS}};
    for (const auto& p : v) addPoint(p[0], p[1], p[2]);
}

void PolyPrimitiveCommand::octahedron() {
    const double v[6][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (const auto& p : v) addPoint(p[0], p[1], p[2]);
}

// A 2 x 2 grid of quads in the plane y = 0, facing +Y.
void PolyPrimitiveCommand::grid() {
    numVertices = 0;
    numFaces = 0;
    verticesPerFace = 4;
    // The steps -1, 0 and 1 are exact in floating point, so the <= test does reach 1. The nine
    // points are numbered row by row: 0 to 2 at z = -1, 3 to 5 at z = 0, 6 to 8 at z = 1.
    for (double u = -1.0; u <= 1.0; u += 1.0)
        for (double v = -1.0; v <= 1.0; v += 1.0) {
            addPoint(v, 0, u);
            ++numVertices;
        }
    // b is the quad's corner with the lower x and higher z. It takes the first two points of a row
    // only, as the third has no neighbour at higher x. For b = 3 the corners are 0, 3, 4, 1, an
    // order whose normal is +Y.
    for (int start : {3, 6})
        for (int b = start; b < start + 2; ++b) {
            for (int corner : {b - 3, b, b + 1, b - 2}) faceConnects.append(corner);
            ++numFaces;
            faceCounts.append(4);
        }
}

// A closed eight-sided cylinder of radius 1 from y = -1 to 1: three rings, two
// octagonal caps and two bands of quads.
void PolyPrimitiveCommand::cylinder() {
    numVertices = 0;
    numFaces = 0;
    verticesPerFace = 0;
    // Ring by ring from the top: indices 0 to 7, 8 to 15 and 16 to 23. The angle runs downwards,
    // so that the top cap in rising index order faces +Y.
    for (double h : {1.0, 0.0, -1.0})
        for (int k = 7; k >= 0; --k) {
            addPoint(std::cos(k * 0.7853981633974483), h, std::sin(k * 0.7853981633974483));
            ++numVertices;
        }
    for (int i = 0; i <= 7; ++i) faceConnects.append(i);
    faceCounts.append(8);
    // Reversed against the top cap, so that this one faces -Y.
    for (int i = 23; i >= 16; --i) faceConnects.append(i);
    faceCounts.append(8);
    numFaces = 2;
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 8; ++i) {
            // The side before the first wraps round to the last point of the ring. For s = 0 and i
            // = 0, p is 7 and the quad is 7, 15, 8, 0, facing outwards. The two bands add 16 quads
            // to the caps, 18 faces in all.
            const int p = (i + 7) % 8;  // (i - 1) mod 8, never negative
            for (int corner : {8 * s + p, 8 * s + 8 + p, 8 * s + 8 + i, 8 * s + i})
                faceConnects.append(corner);
            faceCounts.append(4);
            ++numFaces;
        }
}

ZStatus PolyPrimitiveCommand::doIt(const ZArgList& args) {
    // The type number is not checked: what does not read as one gives the host's 0.
    int type = 1;
    if (args.length() > 0) type = args.asInt(0);

    // One row per polyhedron, in the order of the type numbers from 1. The vertex count must match
    // what the generator appends, since doIt reads that many points back.
    struct Polyhedron {
        void (PolyPrimitiveCommand::*generate)();
        int vertices, faces, perFace;
        const int* table;
    };
    static const Polyhedron kPolyhedra[5] = {
        {&PolyPrimitiveCommand::icosahedron, 12, 20, 3, kIcosahedronFaces},
        {&PolyPrimitiveCommand::dodecahedron, 20, 12, 5, kDodecahedronFaces},
        {&PolyPrimitiveCommand::tetrahedron, 4, 4, 3, kTetrahedronFaces},
        {&PolyPrimitiveCommand::cube, 8, 6, 4, kCubeFaces},
        {&PolyPrimitiveCommand::octahedron, 6, 8, 3, kOctahedronFaces},
    };
    // No argument gives type 1, the icosahedron. Numbers outside 1 to 6, such as 0 or 7, end up at
    // the cylinder.
    if (type >= 1 && type <= 5) {
        const Polyhedron& p = kPolyhedra[type - 1];
        (this->*p.generate)();
        numVertices = p.vertices;
        numFaces = p.faces;
        verticesPerFace = p.perFace;
        faceTable = p.table;
    } else if (type == 6) {
        grid();
    } else {
        cylinder();
    }

    for (int i = 0; i < numVertices; ++i) vertexArray.append(workPoints[static_cast<unsigned>(i)]);
    if (faceTable) {
        for (int f = 0; f < numFaces; ++f) faceCounts.append(verticesPerFace);
        // The tables count from 1 and the mesh from 0: the icosahedron's first face 2, 10, 1
        // becomes 1, 9, 0.
        for (int i = 0; i < numFaces * verticesPerFace; ++i) faceConnects.append(faceTable[i] - 1);
    }

    ZStatus status;
    ZFnMesh mesh;
    mesh.create(numVertices, numFaces, vertexArray, faceCounts, faceConnects, ZObject::kNullObj,
                &status);
    mesh.updateSurface();
    return status;
}

const frame::Registration kRegistration{
    .variant = frame::Variant::Reporting,
    .first = frame::command(kCommandName, PolyPrimitiveCommand::creator),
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
