// A test fixture on the process's host: a clean scene and no plug-ins at the
// start and end of every test, and small helpers to drive nodes directly.
#pragma once

#include "HostState.h"
#include "base/Diagnostics.h"
#include "dg/Graph.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZPlug.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ztest {

/// What the host hands a node's compute: the plug requested (`attribute` by long
/// or short name, outside any array) and the node's data block.
ZPlug requestedPlug(zinnor::NodeImpl* node, const std::string& attribute);
ZDataBlock dataBlockOf(zinnor::NodeImpl* node);

/// Paths of what the build made.
std::string pluginPath(const std::string& name);      ///< build/plugins/NAME.so
std::string testPluginPath(const std::string& name);  ///< build/test-plugins/NAME.so
std::string sourcePath(const std::string& relative);

/// One record of a material's light data array, as the renderer writes it: the
/// direction towards the light, its intensity, the parts of the shading it takes
/// part in, and its shadow fraction.
struct Light {
    double dir[3];
    double intensity[3];
    bool ambient = false, diffuse = false, specular = false;
    double shadow = 0;
};

class HostTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    zinnor::HostState& host() { return zinnor::hostState(); }
    zinnor::Diagnostics& diag() { return zinnor::diagnostics(); }

    /// Runs command-language text; failures are not printed.
    zinnor::lang::ExecResult run(const std::string& text);
    /// Runs text that must succeed, and returns its value.
    zinnor::lang::Value eval(const std::string& text);
    /// Loads a deliverable (or a test plug-in when `test` is set); fails the test if it cannot.
    void load(const std::string& name, bool test = false);

    zinnor::NodeImpl* node(const std::string& name);
    /// A plug by "node.attr[i].child" path; fails the test if it does not resolve.
    zinnor::PlugRef plug(const std::string& path);

    /// Direct access for tables: set a numeric leaf or a compound by values.
    void set(const std::string& path, std::initializer_list<double> values);
    /// Evaluates and reads the numbers of a plug (one per leaf).
    std::vector<double> get(const std::string& path);
    bool isDirty(const std::string& path);
    /// Writes record `index` of `node`'s lightDataArray.
    void setLight(const std::string& node, int index, const Light& light);
};

}  // namespace ztest
