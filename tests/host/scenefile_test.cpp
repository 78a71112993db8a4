// Scene files: what is saved comes back as it was, in both forms, and renders
// the same; values of a data type that is not loaded are written back byte for
// byte; damaged files are refused with the file and the line or byte offset
// named, and the open scene stays as it was; a failed save keeps the previous
// file.
#include "support/Files.h"
#include "support/HostFixture.h"
#include "support/StreamCapture.h"

#include "Host.h"
#include "dag/Dag.h"
#include "dg/Data.h"
#include "geometry/GeometryData.h"
#include "geometry/Mesh.h"
#include "io/Forms.h"

#include <OpenZinnor/ZFnDependencyNode.h>
#include <OpenZinnor/ZFnPluginData.h>
#include <OpenZinnor/ZTypeId.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using zinnor::Attribute;
using zinnor::AttrKind;
using zinnor::NodeImpl;

// Bytes come out in memory order, high half first, two lowercase digits a byte: the byte 0x3f
// gives "3f". The text thus shows the stored bits and not the number they mean, so it separates
// -0.0 from 0.0. A length of zero gives an empty string.
std::string hexOf(const void* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<const unsigned char*>(p)[i];
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The hexadecimal form %a writes a double without rounding, so two neighbouring values never print
// alike, as they could with a short decimal form. Negative zero keeps its sign. The longest result
// is a sign, a short mantissa and an exponent, far below 64 characters.
std::string exact(double d) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", d);
    return buffer;
}

// All four coordinates are printed, w included, so a weight that is lost or reset shows up in the
// comparison.
std::string pointText(const ZPoint& p) {
    return exact(p.x) + "," + exact(p.y) + "," + exact(p.z) + "," + exact(p.w);
}

/// A data value, exactly, without the scene-file code.
std::string dataText(const zinnor::DataObject* d) {
    // The null test comes first because the casts below would all fail on a null pointer and the
    // last line would then read d->kind through it.
    if (!d) return "null";
    std::ostringstream out;
    if (auto* s = dynamic_cast<const zinnor::StringData*>(d)) return "string '" + s->value + "'";
    if (auto* m = dynamic_cast<const zinnor::MatrixData*>(d)) {
        out << "matrix";
        // One index walks the matrix row by row: i / 4 is the row and i % 4 the column, so i = 6
        // reads matrix[1][2].
        for (int i = 0; i < 16; ++i) out << " " << exact(m->value.matrix[i / 4][i % 4]);
        return out.str();
    }
    if (auto* mesh = dynamic_cast<const zinnor::MeshData*>(d)) {
        const zinnor::MeshGeometry& g = mesh->geometry;
        out << "mesh " << g.points.size() << " points";
        for (const ZPoint& p : g.points) out << " " << pointText(p);
        // The words between the lists mark where one ends and the next begins. Without them, a
        // number that moved from the end of the face counts to the start of the corners would
        // leave the text unchanged.
        out << " faces";
        for (int c : g.faceCounts) out << " " << c;
        out << " corners";
        for (int c : g.faceConnects) out << " " << c;
        out << " uv";
        // The loop is bounded by the size of u but also reads v, so it relies on the two lists
        // being of equal length. The uv ids follow on the same line, after the pairs.
        for (size_t i = 0; i < g.u.size(); ++i) out << " " << exact(g.u[i]) << "/" << exact(g.v[i]);
        for (int id : g.uvIds) out << " " << id;
        return out.str();
    }
    if (auto* c = dynamic_cast<const zinnor::NurbsCurveData*>(d)) {
        // A curve data object may exist without holding a curve. That state gets its own text, so
        // it differs from both a null object and a curve with no points, and the accesses below
        // need the pointer.
        if (!c->curve) return "curve none";
        out << "curve " << c->curve->degree() << " " << static_cast<int>(c->curve->form());
        for (const ZPoint& p : c->curve->cvs()) out << " " << pointText(p);
        for (double k : c->curve->knots()) out << " " << exact(k);
        return out.str();
    }
    if (auto* s = dynamic_cast<const zinnor::NurbsSurfaceData*>(d)) {
        if (!s->surface) return "surface none";
        out << "surface " << s->surface->degreeU() << "x" << s->surface->degreeV();
        for (const ZPoint& p : s->surface->cvs()) out << " " << pointText(p);
        for (double k : s->surface->knotsU()) out << " " << exact(k);
        for (double k : s->surface->knotsV()) out << " " << exact(k);
        return out.str();
    }
    if (auto* pa = dynamic_cast<const zinnor::PointArrayData*>(d)) {
        out << "points";
        for (const ZPoint& p : pa->points) out << " " << pointText(p);
        return out.str();
    }
    if (auto* p = dynamic_cast<const zinnor::PluginData*>(d)) {
        // A live plug-in value can be described through its own writers, since its layout is known
        // to the plug-in alone. Both the text and the byte form go into the result, so a value
        // that survives in one form but not in the other is noticed.
        if (!p->isRaw()) {
            std::string text, why;
            zinnor::writeValueText(*p, text, why);
            std::vector<unsigned char> bytes;
            zinnor::writeValueBytes(*p, bytes, why);
            return p->typeName + " text '" + text + "' bytes " + hexOf(bytes.data(), bytes.size());
        }
        // A raw value is what stands in while its type is not loaded: the words or the bytes as
        // they were read. The word "raw" keeps it apart from a live value of the same type, so a
        // dump also shows whether the plug-in took the value over.
        out << p->typeName << " raw";
        for (const std::string& w : p->words) out << " " << w;
        out << " bytes " << hexOf(p->bytes.data(), p->bytes.size());
        return out.str();
    }
    // Data of a kind not handled above is described by its kind number alone, which says nothing
    // of its contents. A new data class needs a branch of its own before the dumps can compare its
    // values.
    return "data of kind " + std::to_string(static_cast<unsigned>(d->kind));
}

// Describes a declaration, not a value. Children are written inside the parentheses of their
// parent by recursion, so a compound whose child ended up beside it, or in another order, gives a
// different text. The default goes through exact, as a rounded default would otherwise pass for
// the same one.
void declText(const Attribute* a, std::ostream& out) {
    out << "(" << a->longName << " " << a->shortName << " kind " << static_cast<int>(a->kind)
        << " type " << a->numericType << " data " << static_cast<unsigned>(a->dataKind) << "/"
        << a->dataTypeId << " unit " << a->unitKind << " flags " << a->flags << " default "
        << exact(a->defaultValue);
    for (const auto& f : a->enumFields) out << " " << f.second << "=" << f.first;
    for (const auto& c : a->children) declText(c.get(), out);
    out << ")";
}

// Prints one block of storage: root->leaves lists the leaf attributes, and each leaf's offset is
// added to the start of the block to find its bytes. Typed leaves hold a data object, which is
// described by its contents through dataText; the others are printed as the hex of their a->size
// bytes.
void leafText(const Attribute* root, const unsigned char* p, std::ostream& out) {
    for (const zinnor::Leaf& leaf : root->leaves) {
        const Attribute* a = leaf.attribute;
        const unsigned char* q = p + leaf.offset;
        if (a->kind == AttrKind::Typed)
            out << " [" << dataText(zinnor::storedData(q)) << "]";
        else
            out << " " << hexOf(q, a->size);
    }
}

/// Everything a scene file is meant to keep, read straight from the graph:
/// nodes with their types and place in the DAG, dynamic attributes, storable
/// values that are not computed (inputs pulled from their connections first),
/// connections and shading assignments.
std::string sceneDump(zinnor::HostState& h) {
    std::ostringstream out;
    // Nodes are written in the order the graph holds them, and so are children, attributes and
    // connections. Two dumps are compared as whole strings, so a scene that comes back with the
    // same nodes in another order counts as changed.
    for (const auto& n : h.graph.nodes()) {
        NodeImpl* node = n.get();
        out << "node " << node->name << " " << node->type->name;
        // A node with several parents gets one "under" for each, so instancing is part of the
        // comparison.
        for (NodeImpl* p : zinnor::dag::parentsOf(node)) out << " under " << p->name;
        out << " children";
        for (NodeImpl* c : zinnor::dag::childrenOf(node)) out << " " << c->name;
        out << "\n";
        for (const auto& a : node->dynamicAttributes()) {
            out << "  dynamic ";
            declText(a.get(), out);
            out << "\n";
        }
        for (Attribute* a : node->allAttributes()) {
            // Children of a compound are passed over because their storage root prints them as its
            // leaves. Computed values are passed over as they follow from the others, and
            // non-storable ones because a file does not keep them. So the value of holder.hidden,
            // declared with -storable 0, is left out here, though its declaration is printed
            // above.
            if (a->storageRoot != a || a->computed || !a->flag(zinnor::kStorable)) continue;
            if (a->isArray()) {
                // The inputs are pulled before the slot is looked up, so elements fed by
                // connections are up to date when they are printed.
                node->evaluateArray(a);
                if (zinnor::Slot* slot = node->slotFor(a))
                    for (const zinnor::Element& e : slot->elements) {
                        // The index of the element is printed, not its position in the list. An
                        // array with elements 0, 2 and 5 that came back as 0, 1 and 2 would be
                        // caught by this.
                        out << "  " << a->path() << "[" << e.index << "]";
                        leafText(a, e.data.data(), out);
                        out << "\n";
                    }
            } else {
                // Evaluation has to come before the read: an attribute with a connection would
                // otherwise show the value it held before its source was last changed. The index
                // -1 is the one used in this file for plugs that are not array elements.
                node->evaluate(a, -1);
                if (const unsigned char* p = node->valuePtr(a, -1, false)) {
                    out << "  " << a->path();
                    leafText(a, p, out);
                    out << "\n";
                }
            }
        }
        for (const zinnor::Connection* c : node->incoming)
            out << "  from " << zinnor::plugName({c->src, c->srcAttr, c->srcIndex}) << " to "
                << zinnor::plugName({c->dst, c->dstAttr, c->dstIndex}) << "\n";
        if (NodeImpl* g = h.shading.groupOf(node)) out << "  shaded by " << g->name << "\n";
    }
    return out.str();
}

/// ".zs" for "a.zs".
std::string extension(const std::string& name) {
    // The name must contain a dot. Without one, rfind gives npos and substr throws. The last dot
    // counts, so a name such as "a.b.zb" gives ".zb".
    return name.substr(name.rfind('.'));
}

// Gives each test a new scene and a folder of its own. save and open go through the command
// language, as a user's script would, while sceneDump looks at the graph directly, so the tests do
// not judge the file code by its own account.
class SceneFiles : public ztest::HostTest {
  protected:
    // The base class is set up first because eval needs the host it prepares. The tests then start
    // from an empty scene, whatever the one before left behind.
    void SetUp() override {
        HostTest::SetUp();
        eval("file -new;");
    }

    /// A scene with every kind of value a file keeps.
    void buildRichScene() {
        // The plug-ins are loaded before the script runs, since it creates nodes of their types
        // and calls their commands.
        load("matteSurface");
        load("uvChecker");
        load("customLight");
        load("shortDataCommand");
        load("doubleDataCommand");
        load("recordDataCommand");
        // Values are chosen to be hard to keep. 0.30000000000000004 is the double next to 0.3 and
        // needs 17 digits, 2147483647 is the largest 32-bit integer, and offset mixes 1e-300 with
        // a negative zero. samples is filled out of order and with gaps, and samples[2] is set to
        // zeros, so an element that exists must be kept even when it equals the default. tiny is
        // never set and rests on its default of -3. The commands run before the last setAttr
        // because it writes to BDD, which the script itself does not declare.
        eval(
            // Meshes, transforms, a hierarchy, a material network, lights.
            "polySphere -n ball -r 1.5 -sx 12 -sy 8;"
            "setAttr ball.translate 1 -2.5 3.25; setAttr ball.rotate 10 20 30;"
            "setAttr ball.scale 1 2 0.5; setAttr ball.rotateOrder 3;"
            "polyCube -n box; createNode transform -n group1; parent box group1;"
            "instance box; group -n outer box1; instance ball;"
            "setAttr group1.visibility 0;"
            "sets -renderable true -empty -name ballSG;"
            "createNode matteSurface -n matte; createNode CheckerNode -n checker;"
            "setAttr checker.color1 0.25 0.5 1;"
            "connectAttr checker.outColor matte.color;"
            "connectAttr matte.outColor ballSG.surfaceShader;"
            "sets -e -forceElement ballSG ball;"
            "createNode LightNode -n lamp;"
            "connectAttr lamp.lightData defaultLightList1.lights[3];"
            "directionalLight -n sun -i 0.75;"
            "camera -n cam -o -ow 4;"
            // Dynamic attributes of every kind.
            "createNode transform -n holder;"
            "addAttr -ln flag -at bool holder; setAttr holder.flag 1;"
            "addAttr -ln small -at byte holder; setAttr holder.small 200;"
            "addAttr -ln tiny -at char -dv -3 holder;"
            "addAttr -ln count -at short -min -10 -max 10 holder; setAttr holder.count -7;"
            "addAttr -ln big -at long holder; setAttr holder.big 2147483647;"
            "addAttr -ln ratio -at float -keyable 1 holder; setAttr holder.ratio 0.1;"
            "addAttr -ln precise -at double holder; setAttr holder.precise 0.30000000000000004;"
            "addAttr -ln offset -at double3 -nc 3 holder;"
            "addAttr -ln offsetX -at double -p offset holder;"
            "addAttr -ln offsetY -at double -p offset -dv 2 holder;"
            "addAttr -ln offsetZ -at double -p offset holder;"
            "setAttr holder.offset 1e-300 -0.0 123456789.125;"
            "addAttr -ln mode -at enum -field low 0 -field high 5 holder; setAttr holder.mode 5;"
            "addAttr -ln turn -at doubleAngle holder; setAttr holder.turn 45;"
            "addAttr -ln reach -at doubleLinear holder; setAttr holder.reach 2.5;"
            "addAttr -ln when -at time holder; setAttr holder.when 12;"
            "addAttr -ln place -at matrix holder;"
            "setAttr holder.place -type matrix 1 0 0 0 0 2 0 0 0 0 3 0 4 5 6 1;"
            "addAttr -ln flat -at fltMatrix holder;"
            "setAttr holder.flat -type matrix 0.5 0 0 0 0 1 0 0 0 0 1 0 0.1 0.2 0.3 1;"
            "addAttr -ln label -dt string holder; setAttr holder.label -type string \"a "
            "\\\"quoted\\\" text\";"
            "addAttr -ln link -at message holder;"
            "addAttr -ln hidden -at float -storable 0 -hidden 1 holder;"
            "addAttr -ln samples -at float3 -m -nc 3 holder;"
            "addAttr -ln samplesR -at float -p samples holder;"
            "addAttr -ln samplesG -at float -p samples holder;"
            "addAttr -ln samplesB -at float -p samples holder;"
            "setAttr holder.samples[5] 1 2 3; setAttr holder.samples[0] 4 5 6;"
            "setAttr holder.samples[2] 0 0 0;"
            "addAttr -ln path -dt nurbsCurve holder;"
            "setAttr holder.path -type nurbsCurve 1 3 1 0 4 0 0 0 1 1 0 0 1 2 1 0 1 3 0 0 1 6 0 0 "
            "0 1 1 1 0;"
            "addAttr -ln patch -dt nurbsSurface holder;"
            "setAttr holder.patch -type nurbsSurface 1 1 1 1 1 0 2 0 1 2 0 1 4 0 0 0 1 0 1 0 1 1 0 "
            "0 1 1 1 0.5 1 0;"
            "addAttr -ln cloud -dt pointArray holder;"
            "setAttr holder.cloud -type pointArray 2 1 2 3 1 -4 5 -6 1;"
            "addAttr -ln solid -dt mesh holder;"
            "setAttr holder.solid -type mesh 3 0 0 0 1 1 0 0 1 0 1 0 1 1 3 3 0 1 2 3 0 0.5 1 0 0 1 "
            "3 0 1 2 0;"
            "connectAttr ball.translate holder.offset;"
            // The three blind-data kinds.
            "select ball holder; blindShortData; blindDoubleData;"
            "select box; blindComplexData;"
            "setAttr holder.BDD -type blindDoubleData 3.14159265358979;");
    }

    // Returns the bytes found on disk after the command. The check on the command does not end the
    // test, so a failed save is reported here and the caller goes on with whatever readBytes
    // gives.
    std::string save(const std::string& path) {
        zinnor::lang::ExecResult r = run("file -save \"" + path + "\";");
        EXPECT_TRUE(r.ok) << r.error;
        return ztest::readBytes(path);
    }
    // The result is handed back unchecked, because many tests expect the file to be refused and
    // look at the error text.
    zinnor::lang::ExecResult open(const std::string& path) {
        return run("file -open \"" + path + "\";");
    }

    // Joining it with a name by / gives the full path as a string. AFailedSaveKeepsThePreviousFile
    // also lists its entries, so helpers should not leave extra files in it.
    ztest::TempDir m_dir;
};

TEST_F(SceneFiles, EveryKindOfValueComesBackInBothForms) {
    ztest::StreamCapture quiet;  // the blind-data commands talk
    buildRichScene();
    // The reference is taken once, before the first save. The second pass therefore saves the
    // scene that was reopened from rich.zs, and the binary form has to match a scene that has
    // already been through the text form.
    const std::string before = sceneDump(host());
    for (const char* name : {"rich.zs", "rich.zb"}) {
        SCOPED_TRACE(name);
        const std::string path = m_dir / name;
        const std::string bytes = save(path);
        eval("file -new;");
        // Shows that the dump does notice the loss of the scene. Without this check, a sceneDump
        // that left everything out would let the comparison after the reopening pass.
        ASSERT_NE(sceneDump(host()), before);
        zinnor::lang::ExecResult r = open(path);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(sceneDump(host()), before);
        // Writing what was read gives the same file.
        EXPECT_EQ(save(m_dir / ("again" + extension(name))), bytes);
    }
    // The reopened values are live: the commands and the language read them.
    EXPECT_EQ(eval("getAttr holder.BDD;").asString(), "3.14159265358979 ");
    // The script sets neither BCD nor bd, so these values come from the blind-data commands. BCD
    // holds five pairs, counting up from 10 and 20.02 by one each time: 10 20.02, 11 21.02 and so
    // on to 14 24.02.
    EXPECT_EQ(eval("getAttr box.BCD;").asString(), "10 20.02 11 21.02 12 22.02 13 23.02 14 24.02 ");
    EXPECT_EQ(eval("getAttr holder.bd;").asInt(), 99);
}

TEST_F(SceneFiles, NumbersReadBackBitForBit) {
    eval("createNode transform -n n; addAttr -ln d -at double n; addAttr -ln f -at float n;");
    // The list covers the ends of the range and the values without digits: 5e-324 is the smallest
    // double above zero, 1e308 lies near the largest, and 0.1 and 1/3 have no finite binary form.
    // Infinities and NaN need a spelling of their own in the text form.
    const double doubles[] = {-0.0,
                              5e-324,
                              1e308,
                              0.1,
                              1.0 / 3.0,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    // 1e-45f becomes the smallest float above zero. 16777217 is 2^24 + 1, which a float cannot
    // hold, so the array element is already 16777216 and that is the value expected back.
    const float floats[] = {-0.0f, 1e-45f, 3.4e38f, 0.1f, 1.0f / 3.0f, 16777217.0f, 0.0f, 1.5f};
    // One index walks both lists, so a value added to one needs a partner in the other.
    static_assert(sizeof doubles / sizeof doubles[0] == sizeof floats / sizeof floats[0]);
    for (size_t i = 0; i < sizeof doubles / sizeof doubles[0]; ++i) {
        for (const char* name : {"n.zs", "n.zb"}) {
            SCOPED_TRACE(std::string(name) + " " + exact(doubles[i]) + " " + exact(floats[i]));
            zinnor::PlugRef d = plug("n.d"), f = plug("n.f");
            // The bits are copied straight into the node's storage. Going through setAttr would
            // bring the parser of the language into the test, and a difference could then arise
            // before the file was written.
            std::memcpy(d.node->valuePtr(d.attr, -1, true), &doubles[i], 8);
            std::memcpy(f.node->valuePtr(f.attr, -1, true), &floats[i], 4);
            const std::string path = m_dir / name;
            save(path);
            ASSERT_TRUE(open(path).ok);
            // Opening a file replaces the scene, so the nodes that d and f pointed to are no
            // longer the ones to read. Both plugs have to be looked up again by name.
            d = plug("n.d");
            f = plug("n.f");
            double dd;
            float ff;
            std::memcpy(&dd, d.node->valuePtr(d.attr, -1, false), 8);
            std::memcpy(&ff, f.node->valuePtr(f.attr, -1, false), 4);
            // A NaN has many bit patterns, so it is enough that a NaN comes back. The other values
            // are compared as hex, because == would accept 0.0 for -0.0.
            if (std::isnan(doubles[i]))
                EXPECT_TRUE(std::isnan(dd));
            else
                EXPECT_EQ(hexOf(&dd, 8), hexOf(&doubles[i], 8));
            EXPECT_EQ(hexOf(&ff, 4), hexOf(&floats[i], 4));
        }
    }
}

TEST_F(SceneFiles, TheReopenedSceneRendersTheSame) {
    load("matteSurface");
    load("uvChecker");
    eval(
        "polySphere -n ball -r 1 -sx 32 -sy 16; setAttr ball.rotate 0 35 0;"
        "sets -renderable true -empty -name ballSG;"
        "createNode matteSurface -n matte; createNode CheckerNode -n checker;"
        "setAttr checker.color1 1 0.2 0; connectAttr checker.outColor matte.color;"
        "connectAttr matte.outColor ballSG.surfaceShader; sets -e -forceElement ballSG ball;"
        "directionalLight -n sun -i 1; camera -n cam -o -ow 3;"
        "viewPlace cam -eye 0 2 10 -lookAt 0 0 0;");
    const std::string original = m_dir / "original.png";
    // The picture is taken before the first save and serves both passes. In the second pass, r.zb
    // is written from the scene that was read back from r.zs.
    eval("render -camera cam -w 48 -h 48 -o \"" + original + "\";");
    for (const char* name : {"r.zs", "r.zb"}) {
        SCOPED_TRACE(name);
        save(m_dir / name);
        eval("file -new;");
        // A fresh host: the plug-ins come back through the file's requirements.
        zinnor::Host::instance().shutdown();
        ASSERT_TRUE(open(m_dir / name).ok);
        const std::string again = m_dir / "again.png";
        eval("render -camera cam -w 48 -h 48 -o \"" + again + "\";");
        // The image files are compared byte for byte with no tolerance, so this test also relies
        // on the renderer giving the same result on repeated runs.
        EXPECT_EQ(ztest::readBytes(again), ztest::readBytes(original));
    }
}

// With the blind-data plug-ins out of reach, a scene opens with its custom
// values kept as the file gave them, and saving it again writes the same file.
TEST_F(SceneFiles, ValuesOfATypeNotLoadedAreWrittenBackUnchanged) {
    ztest::StreamCapture quiet;
    load("doubleDataCommand");
    load("recordDataCommand");
    // blindDoubleData runs first, as setAttr needs the BDD attribute on the node. 0.1 replaces the
    // value the command put there and is the one looked for after the plug-in comes back.
    eval(
        "createNode transform -n t; select t; blindDoubleData; blindComplexData;"
        "setAttr t.BDD -type blindDoubleData 0.1;");
    for (const char* name : {"u.zs", "u.zb"}) {
        SCOPED_TRACE(name);
        const std::string path = m_dir / name;
        const std::string original = save(path);
        // The host is shut down so that no plug-in stays loaded, and the new search path, without
        // ZINNOR_PLUGIN_DIR, is set before the file is opened. Otherwise opening could find the
        // plug-ins and load them, and the values would not stay raw.
        zinnor::Host::instance().shutdown();
        zinnor::Host::instance().setPluginSearchPath({ZINNOR_TEST_PLUGIN_DIR});
        zinnor::lang::ExecResult r = open(path);
        ASSERT_TRUE(r.ok) << r.error;
        // Proves that the scene opened with no plug-in at all, so the save below writes raw values
        // and not ones rebuilt by a plug-in.
        EXPECT_EQ(host().loader.plugins().size(), 0u);
        bool named = false;
        // The warnings are searched for one that names both the type and its id. Other warnings
        // may stand beside it, since recordDataCommand is out of reach too.
        for (const std::string& w : diag().warnings())
            named =
                named || w.find("'blindDoubleData' (0x80003) is not loaded") != std::string::npos;
        EXPECT_TRUE(named);
        EXPECT_EQ(save(m_dir / ("back" + extension(name))), original);
        // Loading the plug-in later makes the values whole again.
        zinnor::Host::instance().setPluginSearchPath({ZINNOR_PLUGIN_DIR});
        eval("loadPlugin doubleDataCommand; loadPlugin recordDataCommand;");
        EXPECT_EQ(eval("getAttr t.BDD;").asString(), "0.1 ");
        EXPECT_EQ(eval("getAttr t.BCD;").asString(),
                  "10 20.02 11 21.02 12 22.02 13 23.02 14 24.02 ");
        // Prepares the next pass. The plug-ins are loaded again from the full search path and the
        // original file is reopened, so the binary form is saved from live values as the text form
        // was, not from those that had been raw.
        zinnor::Host::instance().shutdown();
        zinnor::Host::instance().setPluginSearchPath({ZINNOR_PLUGIN_DIR, ZINNOR_TEST_PLUGIN_DIR});
        load("doubleDataCommand");
        load("recordDataCommand");
        ASSERT_TRUE(open(path).ok);
    }
}

// A value outlives its plug-in: unloading keeps it raw, and loading the plug-in
// again reads it back, in the scene that is open.
TEST_F(SceneFiles, ValuesSurviveTheirPlugInUnloadingAndComingBack) {
    ztest::StreamCapture quiet;
    load("recordDataCommand");
    eval("createNode transform -n t; select t; blindComplexData;");
    const std::string live = eval("getAttr t.BCD;").asString();
    eval("unloadPlugin recordDataCommand;");
    // While raw, the value is shown as its words with single spaces between them and no space at
    // the end. The live text ends in a space, as the plug-in writes it, so this comparison also
    // shows that the value really went raw.
    EXPECT_EQ(eval("getAttr t.BCD;").asString(), "10 20.02 11 21.02 12 22.02 13 23.02 14 24.02");
    eval("loadPlugin recordDataCommand;");
    EXPECT_EQ(eval("getAttr t.BCD;").asString(), live);
}

/// The chunks of a binary scene: start offsets (the end of the file last).
std::vector<size_t> chunkStarts(const std::string& bytes) {
    // A binary scene has a 16-byte header and then chunks of a 4-byte tag, a 4-byte payload
    // length, the payload and a 4-byte checksum. A chunk at 16 with 3 payload bytes is thus
    // followed by one at 16 + 12 + 3 = 31. The lengths are followed as they stand, so this is
    // meant for undamaged files.
    std::vector<size_t> starts;
    size_t at = 16;
    while (at + 12 <= bytes.size()) {
        starts.push_back(at);
        uint32_t length;
        std::memcpy(&length, bytes.data() + at + 4, 4);
        at += 12 + length;
    }
    // The extra entry makes starts[i + 1] the end of chunk i and leaves starts[size - 2] as the
    // start of the last chunk, which is where withChunk inserts.
    starts.push_back(bytes.size());
    return starts;
}

TEST_F(SceneFiles, BinaryFilesCutShortAtEveryChunkBoundaryAreRefused) {
    load("doubleDataCommand");
    {
        ztest::StreamCapture quiet;
        eval("polyCube -n box; createNode transform -n t; select t; blindDoubleData;");
    }
    const std::string full = save(m_dir / "full.zb");
    // The scene that must survive differs from the one in the file, so a refused file that still
    // got partly loaded would change the dump.
    eval("file -new; createNode transform -n keep; setAttr keep.translate 7 8 9;");
    const std::string before = sceneDump(host());
    const std::vector<size_t> starts = chunkStarts(full);
    ASSERT_GT(starts.size(), 10u);
    ASSERT_EQ(starts.back(), full.size());
    const std::string cut = m_dir / "cut.zb";
    // The last entry is the end of the file and is left out, since cutting there would give back
    // the complete file, which opens.
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        // Two cuts are made for each chunk: one just before it, where the chunk is missing
        // altogether, and one six bytes in, after the tag and half of the length. Both must name
        // the start of the chunk and not the place where the bytes ran out.
        for (size_t at : {starts[i], starts[i] + 6}) {
            SCOPED_TRACE("cut at " + std::to_string(at));
            ztest::writeBytes(cut, full.substr(0, at));
            zinnor::lang::ExecResult r = open(cut);
            ASSERT_FALSE(r.ok);
            EXPECT_NE(
                r.error.find("cannot open '" + cut + "': offset " + std::to_string(starts[i])),
                std::string::npos)
                << r.error;
            EXPECT_EQ(sceneDump(host()), before);
        }
    }
}

TEST_F(SceneFiles, DamagedBinaryFilesNameTheOffsetAndLeaveTheSceneAlone) {
    eval("polyCube -n box; setAttr box.translate 1 2 3;");
    const std::string good = save(m_dir / "good.zb");
    const std::vector<size_t> starts = chunkStarts(good);
    eval("file -new; createNode transform -n keep;");
    const std::string before = sceneDump(host());

    // Overwrites the length field, which lies 4 bytes into the chunk, and leaves the rest of the
    // file as it was, the checksum included.
    auto withLength = [&](size_t chunk, uint32_t length) {
        std::string b = good;
        std::memcpy(b.data() + starts[chunk] + 4, &length, 4);
        return b;
    };
    auto flipped = [&](size_t at) {
        std::string b = good;
        b[at] = static_cast<char>(b[at] ^ 0x10);
        return b;
    };
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(12345);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    noise[0] = 'Q';
    std::string noiseAfterHeader = good.substr(0, 16) + noise;
    std::string magicNoise = noise;
    magicNoise[0] = static_cast<char>(0x89);
    std::string newer = good;
    // Byte 8, just after the 8-byte magic, holds the form number, which is why the error expected
    // for this case names offset 8.
    newer[8] = 2;
    // Builds a chunk whose length and checksum are right, so that its tag is the one thing to
    // object to. The same chunk is refused as XTRA and skipped as xtra: the case of the tag says
    // whether a host that does not know it may go on.
    auto withChunk = [&](const char* tag) {
        // A well-formed chunk before END.
        std::string chunk(tag, 4);
        const uint32_t length = 3;
        chunk.append(reinterpret_cast<const char*>(&length), 4);
        chunk += "abc";
        const uint32_t crc =
            zinnor::io::crc32(reinterpret_cast<const unsigned char*>(chunk.data()), 4);
        // The checksum runs over the tag and then the payload, the first result being passed in as
        // the start of the second. The length field is not part of it.
        const uint32_t all =
            zinnor::io::crc32(reinterpret_cast<const unsigned char*>("abc"), 3, crc);
        chunk.append(reinterpret_cast<const char*>(&all), 4);
        std::string b = good;
        // The last entry of starts is the end of the file, so the one before it is the start of
        // the END chunk. The new chunk has to go there, as bytes after END are refused for a
        // reason of their own.
        b.insert(starts[starts.size() - 2], chunk);
        return b;
    };
    struct Case {
        const char* why;
        std::string bytes;
        std::string message;  ///< expected in the error, after the file name
    };
    const size_t middle = starts.size() / 2;
    // 0xFFFFFFF0 catches a bounds check made in 32 bits: with 12 added it is 0xFFFFFFFC, and
    // adding the chunk's offset would wrap round to a small number. The length equal to the file
    // size is the plainer case: it fits in 32 bits but cannot fit behind the chunk's start. Byte 9
    // of a chunk is the second byte of its payload.
    const Case cases[] = {
        {"a length larger than the file", withLength(middle, 0xFFFFFFF0u),
         "offset " + std::to_string(starts[middle]) + ": chunk '"},
        {"a length one past the file", withLength(middle, static_cast<uint32_t>(good.size())),
         "more than the"},
        {"a flipped payload byte", flipped(starts[middle] + 9),
         "offset " + std::to_string(starts[middle]) + ": chunk"},
        {"random bytes", noise, "line 1: not a text scene file"},
        {"random bytes after the magic", magicNoise, "offset 0: not a binary scene file"},
        {"random chunks after a good header", noiseAfterHeader, "offset 16:"},
        {"a newer form", newer, "offset 8: binary form 2 is not one this host reads"},
        {"an unknown chunk that must be understood", withChunk("XTRA"), "unknown chunk 'XTRA'"},
        {"bytes after the END chunk", good + "x", "bytes follow the END chunk"},
        {"an empty file", std::string(), "the file is empty"},
    };
    const std::string path = m_dir / "bad.zb";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ztest::writeBytes(path, c.bytes);
        zinnor::lang::ExecResult r = open(path);
        ASSERT_FALSE(r.ok);
        EXPECT_NE(r.error.find("cannot open '" + path + "': "), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        EXPECT_EQ(sceneDump(host()), before);
    }
    // A chunk this host does not know, marked as one it may skip, is skipped.
    ztest::writeBytes(path, withChunk("xtra"));
    EXPECT_TRUE(open(path).ok);
}

// Every single-byte change of a small file is caught (by the checksums or the
// checks behind them), and none of them crashes or changes the open scene.
TEST_F(SceneFiles, EveryFlippedByteOfABinaryFileIsRefused) {
    eval(
        "createNode transform -n a; addAttr -ln note -dt string a; setAttr a.note -type string x;");
    const std::string good = save(m_dir / "small.zb");
    // The file is opened once for every byte it holds, so this bound keeps the time the test takes
    // in check.
    ASSERT_LT(good.size(), 4096u);
    eval("file -new; createNode transform -n keep;");
    const std::string before = sceneDump(host());
    const std::string path = m_dir / "flip.zb";
    for (size_t at = 0; at < good.size(); ++at) {
        std::string b = good;
        // Flipping one bit changes the byte whatever it was, so no pass tests an undamaged file by
        // accident.
        b[at] = static_cast<char>(b[at] ^ 0x01);
        ztest::writeBytes(path, b);
        zinnor::lang::ExecResult r = open(path);
        EXPECT_FALSE(r.ok) << "byte " << at;
    }
    // One look after the loop is enough: the scene is not reset in between, so a change made by an
    // earlier file would still be there.
    EXPECT_EQ(sceneDump(host()), before);
}

TEST_F(SceneFiles, DamagedTextFilesNameTheLineAndLeaveTheSceneAlone) {
    eval("polyCube -n box; setAttr box.translate 1 2 3; addAttr -ln note -dt string box;");
    const std::string good = save(m_dir / "good.zs");
    eval("file -new; createNode transform -n keep;");
    const std::string before = sceneDump(host());
    const std::string path = m_dir / "bad.zs";

    // Cut short after any line: the end line is missing.
    size_t lines = 0;
    // Each pass keeps the text up to and including one newline. The loop stops at the newline that
    // ends the file, so the complete file is not among the cuts, and it relies on saved text
    // ending in a newline.
    for (size_t at = good.find('\n'); at + 1 < good.size(); at = good.find('\n', at + 1)) {
        ++lines;
        ztest::writeBytes(path, good.substr(0, at + 1));
        zinnor::lang::ExecResult r = open(path);
        ASSERT_FALSE(r.ok) << "cut after line " << lines;
        EXPECT_NE(r.error.find("the file ends before its '// end of scene' line"),
                  std::string::npos)
            << r.error;
    }
    ASSERT_GT(lines, 10u);

    const std::string header = "//Zinnor scene text 1\n";
    const std::string end = "// end of scene\n";
    // Compounds each the only child of the one before, twenty deep.
    std::string deep =
        header + "createNode transform -n a;\naddAttr -ln c0 -at compound -nc 1 a;\n";
    for (int i = 1; i < 20; ++i)
        deep += "addAttr -ln c" + std::to_string(i) + " -at compound -nc 1 -p c" +
                std::to_string(i - 1) + " a;\n";
    deep += end;
    struct Case {
        const char* why;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"no header", "createNode transform -n a;\n" + end, "line 1: not a text scene file"},
        {"a newer form", "//Zinnor scene text 2\n" + end, "line 1: text form '2' is not one"},
        {"a command that is not a scene statement",
         header + "createNode transform -n a;\nprint \"hello\";\n" + end,
         "line 3: 'print' is not a statement of a scene file"},
        {"a backquoted command", header + "createNode transform -n `ls`;\n" + end,
         "line 2: unexpected '`'"},
        {"an unknown node type", header + "\n\ncreateNode noSuchType -n a;\n" + end,
         "line 4: unknown node type 'noSuchType'"},
        {"a statement without its ';'", header + "createNode transform -n a\n",
         "line 2: the file ends inside a statement"},
        {"an unterminated string", header + "createNode transform -n \"a;\n" + end,
         "line 2: unterminated string"},
        {"a name given twice",
         header + "createNode transform -n a;\ncreateNode transform -n a;\n" + end,
         "line 3: node name 'a' is given twice"},
        {"too few numbers", header + "createNode transform -n a;\nsetAttr a.translate 1 2;\n" + end,
         "line 3: 'a.translate' (double3) takes 3 values, the file gives 2"},
        {"a word that is not a number",
         header + "createNode transform -n a;\nsetAttr a.translate 1 x 2;\n" + end,
         "line 3: 'x' is not a number"},
        {"a plug that does not exist",
         header + "createNode transform -n a;\nsetAttr a.nothing 1;\n" + end,
         "line 3: node 'a' has no attribute 'nothing'"},
        {"a bad mesh",
         header +
             "createNode mesh -n m;\nsetAttr m.inMesh -type mesh 1 0 0 0 1 1 3 3 0 1 2 0 0 0;\n" +
             end,
         "line 3: a mesh value: bad mesh: vertex index 1 is out of range"},
        {"a count past the end of a value",
         header + "createNode mesh -n m;\nsetAttr m.inMesh -type mesh 99 0 0 0 1;\n" + end,
         "a count of 99 runs past the end of the value"},
        {"a connection of unlike plugs",
         header +
             "createNode transform -n a;\ncreateNode transform -n b;\nconnectAttr a.translate "
             "b.visibility;\n" +
             end,
         "line 4: cannot connect"},
        {"a compound that never gets its children",
         header + "createNode transform -n a;\naddAttr -ln c -at float3 -nc 3 a;\n" + end,
         "the file ends while attributes wait for their children: 'a.c'"},
        {"a parent that is a shape",
         header + "createNode mesh -n m;\ncreateNode transform -n t;\nparent t m;\n" + end,
         "line 4: 'm' is a shape"},
        {"compounds nested too deeply", deep,
         "line 20: attribute 'c17': compounds nested too deeply"},
        {"a plug-in that is not there", header + "requires noSuchPlugin \"1.0\";\n" + end,
         "line 2: the scene needs plug-in 'noSuchPlugin' (version 1.0), which cannot be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ztest::writeBytes(path, c.text);
        zinnor::lang::ExecResult r = open(path);
        ASSERT_FALSE(r.ok);
        EXPECT_NE(r.error.find("cannot open '" + path + "': "), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        // Checked after each case and not once at the end, so a change to the open scene is
        // reported under the case that caused it.
        EXPECT_EQ(sceneDump(host()), before);
    }
}

// Found by fuzzing: a text value that names another type than the one its plug
// holds was kept, raw, under that name; saved as binary (which has both the id
// and the name) the scene then could not be opened again. Text refuses it too.
TEST_F(SceneFiles, AValueNamedForAnotherTypeThanItsPlugIsRefusedInBothForms) {
    load("doubleDataCommand");
    const std::string path = m_dir / "renamed.zs";
    ztest::writeBytes(
        path,
        "//Zinnor scene text 1\n"
        "requires -data doubleDataCommand \"1.0\" -dataType blindDoubleData 524291;\n"
        "createNode transform -n t;\n"
        "addAttr -ln blindDoubleData -sn BDD -dt blindDoubleData -dataTypeId 524291 t;\n"
        "setAttr t.BDD -type blindDoubleD334 1.5;\n"
        "// end of scene\n");
    eval("createNode transform -n keep;");
    const std::string before = sceneDump(host());
    zinnor::lang::ExecResult r = open(path);
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.find("line 5: data type 0x80003 is 'blindDoubleData' here, but the file "
                           "names it 'blindDoubleD334'"),
              std::string::npos)
        << r.error;
    EXPECT_EQ(sceneDump(host()), before);
}

// Text files changed at random (a byte replaced, a line dropped or doubled)
// either open or are refused with a message; none crashes, and a refusal
// leaves the open scene as it was.
TEST_F(SceneFiles, TextFilesChangedAtRandomOpenOrAreRefused) {
    load("recordDataCommand");
    {
        ztest::StreamCapture quiet;
        eval(
            "polyCube -n box; select box; blindComplexData;"
            "addAttr -ln rgb -at float3 -nc 3 box; addAttr -ln cr -at float -p rgb box;"
            "addAttr -ln cg -at float -p rgb box; addAttr -ln cb -at float -p rgb box;"
            "setAttr box.rgb 1 2 3;");
    }
    const std::string good = save(m_dir / "good.zs");
    std::vector<size_t> lineStarts{0};
    // The newline that ends the file is left out, as the position after it is the end of the text
    // and not the start of a line.
    for (size_t i = 0; i + 1 < good.size(); ++i)
        if (good[i] == '\n') lineStarts.push_back(i + 1);
    std::mt19937 random(2024);
    const std::string path = m_dir / "changed.zs";
    // An array of single characters and not a string literal, so sizeof gives the 11 entries with
    // the zero byte as one of them on purpose and no terminator added.
    const char replacements[] = {' ', ';', '"', '-', '.', '[', '0', 'x', '\n', '\\', '\0'};
    for (int trial = 0; trial < 300; ++trial) {
        std::string text = good;
        const size_t line = lineStarts[random() % lineStarts.size()];
        const size_t next = text.find('\n', line);
        // The three kinds of change take turns, a hundred trials each. The line is drawn before
        // the switch even when a byte is to be replaced, so the sequence of random numbers depends
        // on that order, and moving the draw would change what the later trials test.
        switch (trial % 3) {
            case 0:
                text[random() % text.size()] = replacements[random() % sizeof replacements];
                break;
            case 1:
                text.erase(line, next == std::string::npos ? std::string::npos : next - line + 1);
                break;
            default:
                // The copy takes the newline with it and goes in before the original, so the line
                // appears twice in a row and the lines after it move down by one.
                text.insert(line, text.substr(line, next - line + 1));
        }
        // Made anew for each trial, because a changed file that did open has replaced the scene of
        // the trial before.
        eval("file -new; createNode transform -n keep;");
        const std::string before = sceneDump(host());
        ztest::writeBytes(path, text);
        ztest::StreamCapture quiet;
        zinnor::lang::ExecResult r = open(path);
        quiet.stop();
        // Opening is a valid outcome: a changed digit, for instance, can still leave a correct
        // file. Just a refusal has to meet conditions, namely a message with a line number and an
        // untouched scene.
        if (!r.ok) {
            EXPECT_NE(r.error.find("cannot open '" + path + "': line "), std::string::npos)
                << r.error;
            EXPECT_EQ(sceneDump(host()), before);
        }
    }
}

// A custom value's bytes reach readBytes through a stream of exactly their
// length, so a short value cannot read on into the next chunk, and a count the
// bytes cannot hold is refused before anything is allocated.
TEST_F(SceneFiles, CustomBytesAreBoundedToTheirChunk) {
    load("doubleDataCommand");
    load("recordDataCommand");
    {
        ztest::StreamCapture quiet;
        eval("createNode transform -n t; select t; blindDoubleData; blindComplexData;");
    }
    const std::string good = save(m_dir / "c.zb");
    eval("file -new; createNode transform -n keep;");
    const std::string before = sceneDump(host());

    // Rewrites the payload of the CUST chunk of the given type id.
    auto withCustom = [&](uint32_t typeId, const std::string& bytes) {
        // The header is copied as it is, and then the file is rebuilt chunk by chunk. Chunks that
        // are not the one looked for go over unchanged with their checksums.
        std::string out = good.substr(0, 16);
        for (size_t at = 16; at + 12 <= good.size();) {
            uint32_t length;
            std::memcpy(&length, good.data() + at + 4, 4);
            std::string chunk = good.substr(at, 12 + length);
            uint32_t id = 0;
            if (chunk.compare(0, 4, "CUST") == 0) {
                // u32 node, str plug, u32 type id, str type name, u8 form, bytes
                uint32_t plugLength;
                // Offsets count from the start of the chunk, whose payload begins at 8. The plug's
                // length is at 12 and its text at 16, so the type id is at 16 + plugLength and the
                // length of the type name at 20 + plugLength.
                std::memcpy(&plugLength, chunk.data() + 12, 4);
                std::memcpy(&id, chunk.data() + 16 + plugLength, 4);
                if (id == typeId) {
                    uint32_t nameLength;
                    std::memcpy(&nameLength, chunk.data() + 20 + plugLength, 4);
                    // The size of all that comes before the value: tag and length, node, plug,
                    // type id, type name and form byte. With a plug of 3 characters and a type
                    // name of 15 it is 8 + 4 + 4 + 3 + 4 + 4 + 15 + 1 = 43, and the value's bytes
                    // start there.
                    const size_t head = 8 + 4 + 4 + plugLength + 4 + 4 + nameLength + 1;
                    std::string payload = chunk.substr(8, head - 8) + bytes;
                    // Length and checksum are worked out again for the new payload. With the old
                    // ones the file would be refused as damaged, and the bytes would not get as
                    // far as readBytes, which is what the test is about.
                    const auto n = static_cast<uint32_t>(payload.size());
                    chunk = "CUST" + std::string(reinterpret_cast<const char*>(&n), 4) + payload;
                    // The checksum covers the tag and the payload.
                    uint32_t crc =
                        zinnor::io::crc32(reinterpret_cast<const unsigned char*>(chunk.data()), 4);
                    crc = zinnor::io::crc32(
                        reinterpret_cast<const unsigned char*>(chunk.data() + 8), n, crc);
                    chunk.append(reinterpret_cast<const char*>(&crc), 4);
                }
            }
            out += chunk;
            at += 12 + length;
        }
        return out;
    };
    // Four bytes of 0xff are the count 2^32 - 1, and 24 zero bytes follow, 28 in all. A reader
    // that made room for that many records before looking at the bytes would ask for many
    // gigabytes.
    std::string hugeCount = "\xff\xff\xff\xff";
    hugeCount += std::string(24, '\0');
    // The first value has 4 bytes where a double takes 8. The second announces 5 records and
    // brings 24 bytes, enough for two of 12 each. Its count is built with an explicit length
    // because the literal contains zero bytes, at which a plain string would end.
    const struct {
        const char* why;
        uint32_t typeId;
        std::string bytes;
    } cases[] = {
        {"a double of 4 bytes", 0x80003, std::string(4, '\x11')},
        {"five records announced, two there", 0x80002,
         std::string("\x05\0\0\0", 4) + std::string(24, '\x01')},
        {"a count of 2^32 - 1 in 28 bytes", 0x80002, hugeCount},
    };
    const std::string path = m_dir / "custom.zb";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ztest::writeBytes(path, withCustom(c.typeId, c.bytes));
        ztest::StreamCapture capture;
        zinnor::lang::ExecResult r = open(path);
        capture.stop();
        ASSERT_FALSE(r.ok);
        EXPECT_NE(r.error.find("readBytes failed"), std::string::npos) << r.error;
        // A refusal alone would not be enough: a reader that tried the huge allocation and
        // recovered would fail as well. The captured error stream shows that it did not come to
        // that.
        EXPECT_EQ(capture.err().find("out of memory"), std::string::npos);
        EXPECT_EQ(sceneDump(host()), before);
    }
}

TEST_F(SceneFiles, AFailedSaveKeepsThePreviousFile) {
    eval("createNode transform -n a; setAttr a.translate 1 1 1;");
    const std::string path = m_dir / "keep.zs";
    const std::string first = save(path);
    eval("setAttr a.translate 2 2 2;");

    // The rename into place fails: the old file stays and no temporary is left.
    zinnor::faults().arm("saveScene");
    zinnor::lang::ExecResult r = run("file -save \"" + path + "\";");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("cannot save '" + path + "'"), std::string::npos) << r.error;
    EXPECT_EQ(ztest::readBytes(path), first);
    // The folder must hold the old file and nothing else, so a temporary file left behind by the
    // failed save would be found here.
    EXPECT_EQ(m_dir.entries(), std::vector<std::string>{"keep.zs"});

    // A value that cannot write itself stops the save the same way.
    load("reportingDataCommand", true);
    // 520194 is 0x7F002, the id that fn.create is given below. The two have to agree for the plug
    // to accept the value.
    eval("addAttr -ln custom -dt testData -dataTypeId 520194 a;");
    ZFnPluginData fn;
    ZObject value = fn.create(ZTypeId(0x7F002));
    ASSERT_FALSE(value.isNull());
    ZFnDependencyNode node(zinnor::handleOf(this->node("a")));
    // The value is made and set through the plug-in interface, which puts an object of this type
    // on the plug without first needing a text form for it.
    ASSERT_TRUE(node.findPlug("custom").setValue(value));
    for (const char* name : {"keep.zs", "keep.zb"}) {
        SCOPED_TRACE(name);
        const std::string target = m_dir / name;
        // Both targets start with the same known bytes, even keep.zb, which then holds text. What
        // they mean does not matter, as the test just compares them after the failed save.
        ztest::writeBytes(target, first);
        r = run("file -save \"" + target + "\";");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("a.custom"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(extension(name) == ".zs" ? "no text form" : "no binary form"),
                  std::string::npos)
            << r.error;
        EXPECT_EQ(ztest::readBytes(target), first);
    }

    // A folder that does not exist.
    r = run("file -save \"" + m_dir / "no/such/folder.zs" + "\";");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("folder.zs"), std::string::npos) << r.error;
}

// The file is read whole before the scene is replaced: a failure while the new
// scene is being built (here the fifth node cannot be made) leaves the open
// scene as it was, undo queue included.
TEST_F(SceneFiles, AFailureWhileBuildingLeavesTheOpenScene) {
    eval("polySphere -n ball; polyCube -n box;");
    const std::string path = m_dir / "s.zb";
    save(path);
    eval("file -new; createNode transform -n keep; setAttr keep.translate 1 2 3;");
    const std::string before = sceneDump(host());
    const std::vector<std::string> queued = host().undo.doneTexts();
    // Armed after the scenes are made, so that the nodes created by the commands above do not use
    // up the count. The fifth creation then falls inside the opening of the file.
    zinnor::faults().arm("createNode", 5);
    zinnor::lang::ExecResult r = open(path);
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.find("injected failure of createNode"), std::string::npos) << r.error;
    EXPECT_EQ(sceneDump(host()), before);
    EXPECT_EQ(host().undo.doneTexts(), queued);
    // Equal texts would not prove that the queue still works. Undoing the last command, the
    // setAttr, must bring the translation back from 1 2 3 to zero.
    eval("undo;");
    EXPECT_EQ(get("keep.translate"), (std::vector<double>{0, 0, 0}));
}

TEST_F(SceneFiles, TheFormFollowsTheExtensionUnlessGiven) {
    eval("createNode transform -n a;");
    const std::string text = save(m_dir / "a.zs");
    const std::string binary = save(m_dir / "a.zb");
    // Searching backwards from position 0 can match at the very start only, so a result of 0 means
    // that the text begins with the header.
    EXPECT_EQ(text.rfind("//Zinnor scene text 1\n", 0), 0u);
    EXPECT_EQ(binary.compare(
                  0, 8, std::string(reinterpret_cast<const char*>(zinnor::io::kBinaryMagic), 8)),
              0);
    // -type wins over the extension: the file is named .zs and holds the same bytes as a.zb. This
    // also shows that the name of the file does not go into its contents.
    eval("file -save \"" + m_dir / "b.zs" + "\" -type binary;");
    EXPECT_EQ(ztest::readBytes(m_dir / "b.zs"), binary);
    // An extension that names neither form gives the text form.
    eval("file -save \"" + m_dir / "c.scene" + "\";");
    EXPECT_EQ(ztest::readBytes(m_dir / "c.scene"), text);
    // Refused in turn: a form that does not exist, an open without a file, two actions in one
    // command, and -type together with -open.
    for (const char* bad : {"file -save x.zs -type rich;", "file -open;", "file -new -save x.zs;",
                            "file -open x.zs -type text;"})
        EXPECT_FALSE(run(bad).ok) << bad;
}

}  // namespace
