/*
 * Resets the process-wide host around each test and gives tests short ways to drive it. Scripts go
 * through the interpreter by run and eval, while set and get bypass it: they resolve a path to a
 * plug and work on the node's stored bytes, leaf by leaf. Because set writes past the normal route
 * it has to announce the change itself, and get has to evaluate before it reads. Failed lookups
 * are recorded as test failures, and the helpers then return null, invalid or empty results.
 */
#include "support/HostFixture.h"

#include "base/ApiAccess.h"

#include "Host.h"

namespace ztest {

ZPlug requestedPlug(zinnor::NodeImpl* node, const std::string& attribute) {
    return zinnor::ApiAccess::plug(zinnor::handleOf(node),
                                   zinnor::handleOf(node->findAttribute(attribute)), -1);
}

ZDataBlock dataBlockOf(zinnor::NodeImpl* node) {
    return zinnor::ApiAccess::dataBlock(node);
}

std::string pluginPath(const std::string& name) {
    return std::string(ZINNOR_PLUGIN_DIR) + "/" + name + ".so";
}
std::string testPluginPath(const std::string& name) {
    return std::string(ZINNOR_TEST_PLUGIN_DIR) + "/" + name + ".so";
}
std::string sourcePath(const std::string& relative) {
    return std::string(ZINNOR_SOURCE_DIR) + "/" + relative;
}

void HostTest::SetUp() {
    // The host outlives any single test, so whatever was left in it is shut down before the search
    // path is set and the startup scripts run.
    zinnor::Host::instance().shutdown();
    zinnor::Host::instance().setPluginSearchPath({ZINNOR_PLUGIN_DIR, ZINNOR_TEST_PLUGIN_DIR});
    zinnor::Host::instance().runStartupScripts();
    host().windows.clear();
    // Cleared after the startup scripts, so that a test does not see faults or messages from them.
    zinnor::faults().clear();
    diag().clear();
    diag().setEcho(false);
}

void HostTest::TearDown() {
    zinnor::faults().clear();
    zinnor::Host::instance().shutdown();
    host().windows.clear();
    diag().setEcho(true);
}

zinnor::lang::ExecResult HostTest::run(const std::string& text) {
    // Reporting is off for this one call and is then switched on, whatever it was before.
    host().interpreter.setReportErrors(false);
    zinnor::lang::ExecResult r = host().interpreter.execute(text, "test");
    host().interpreter.setReportErrors(true);
    return r;
}

zinnor::lang::Value HostTest::eval(const std::string& text) {
    zinnor::lang::ExecResult r = run(text);
    EXPECT_TRUE(r.ok) << text << ": " << r.error;
    // After a failure the test goes on with whatever value the result holds.
    return r.value;
}

void HostTest::load(const std::string& name, bool test) {
    std::string loaded;
    ZStatus s = host().loader.load(test ? testPluginPath(name) : pluginPath(name), loaded);
    ASSERT_TRUE(s) << name << ": " << s.errorString();
}

zinnor::NodeImpl* HostTest::node(const std::string& name) {
    zinnor::NodeImpl* n = host().graph.find(name);
    EXPECT_NE(n, nullptr) << "no node " << name;
    return n;
}

zinnor::PlugRef HostTest::plug(const std::string& path) {
    std::string err;
    zinnor::PlugRef p = zinnor::resolvePlug(host().graph, path, err);
    EXPECT_TRUE(p.valid()) << err;
    return p;
}

void HostTest::set(const std::string& path, std::initializer_list<double> values) {
    zinnor::PlugRef p = plug(path);
    ASSERT_TRUE(p.valid());
    unsigned char* ptr = p.node->valuePtr(p.attr, p.element, true);
    ASSERT_NE(ptr, nullptr) << path;
    // One number is needed per leaf, so a compound of three numeric children takes three. The
    // check comes before the first write, so a wrong count changes nothing.
    ASSERT_EQ(p.attr->leaves.size(), values.size()) << path;
    size_t i = 0;
    for (double v : values) {
        const zinnor::Leaf& leaf = p.attr->leaves[i++];
        // The offset counts from the start of the whole plug's value, and the number is stored in
        // the leaf's own numeric type.
        zinnor::writeNumber(ptr + leaf.offset, leaf.attribute->numericType, v);
    }
    // The bytes were written directly, so what depends on the plug learns of the change only
    // through this call.
    zinnor::propagateChange(p.node, p.attr, p.element);
}

// The ten numbers must follow the leaf order of the record: three for direction, three for
// intensity, three flags as 0 or 1, then the shadow fraction.
void HostTest::setLight(const std::string& node, int index, const Light& l) {
    set(node + ".lightDataArray[" + std::to_string(index) + "]",
        {l.dir[0], l.dir[1], l.dir[2], l.intensity[0], l.intensity[1], l.intensity[2],
         l.ambient ? 1.0 : 0.0, l.diffuse ? 1.0 : 0.0, l.specular ? 1.0 : 0.0, l.shadow});
}

std::vector<double> HostTest::get(const std::string& path) {
    zinnor::PlugRef p = plug(path);
    std::vector<double> out;
    if (!p.valid()) return out;
    // Brings the value up to date before the bytes are read; isDirty leaves this out, so asking
    // does not evaluate the plug.
    p.node->evaluate(p.attr, p.element);
    const unsigned char* ptr = p.node->valuePtr(p.attr, p.element, false);
    if (!ptr) return out;
    for (const zinnor::Leaf& leaf : p.attr->leaves)
        out.push_back(zinnor::readNumber(ptr + leaf.offset, leaf.attribute->numericType));
    return out;
}

bool HostTest::isDirty(const std::string& path) {
    zinnor::PlugRef p = plug(path);
    // A path that does not resolve also gives false, besides failing the test.
    return p.valid() && p.node->isDirty(p.attr, p.element);
}

}  // namespace ztest
