// The attribute table of every node type a built deliverable registers: each
// attribute in the type's order with its names, type, every flag, defaults,
// limits and children, then the declared dependencies in declaration order.
// The expected tables (attribute-tables.txt) were taken from the deliverables
// as first written; any change to how a deliverable builds its attributes must
// leave them byte for byte the same. Set ZINNOR_WRITE_ATTRIBUTE_TABLES=1 to
// rewrite the file after a deliberate change of a table.
#include "support/HostFixture.h"

#include "HostState.h"
#include "dg/NodeType.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns the node types of each built deliverable into text and compares that text with a recorded
// section of one file. builtDeliverables supplies the names, tablesOf loads one plug-in, dumps its
// types through dumpType and dumpAttribute and unloads it again, and readSections splits the
// recorded file by deliverable. The test removes each section it has matched, so whatever is left
// at the end belongs to no built deliverable. With the environment variable set, the same dump is
// written out instead and the comparison is skipped.
const char* const kExpectedFile = "tests/contract/attribute-tables.txt";

/// Built deliverables, in the order of the suite table.
std::vector<std::string> builtDeliverables() {
    std::vector<std::string> out;
    std::ifstream in(ztest::sourcePath("deliverables.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, source, helpers, gl, built;
        // Columns are separated by white space. A row with fewer than five leaves built empty, so
        // it does not count as built.
        words >> name >> source >> helpers >> gl >> built;
        if (built == "on") out.push_back(name);
    }
    return out;
}

std::string number(double v) {
    char buf[64];
    // Seventeen significant digits tell any two different doubles apart, so the smallest change to
    // a default shows. The price is that 0.8 prints as 0.80000000000000004.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

const char* kindName(zinnor::AttrKind k) {
    switch (k) {
        case zinnor::AttrKind::Numeric:
            return "numeric";
        case zinnor::AttrKind::Compound:
            return "compound";
        case zinnor::AttrKind::Matrix:
            return "matrix";
        case zinnor::AttrKind::Typed:
            return "typed";
        case zinnor::AttrKind::Enum:
            return "enum";
        case zinnor::AttrKind::Unit:
            return "unit";
        case zinnor::AttrKind::Message:
            return "message";
    }
    // Reached only for a value that is none of the cases; the switch has no default, which lets a
    // compiler warn when an enumerator is added without a name here.
    return "?";
}

void dumpAttribute(std::ostream& out, const zinnor::Attribute& a) {
    using namespace zinnor;
    out << "  attribute " << a.index << " " << a.longName << " " << a.shortName << "\n";
    out << "    kind " << kindName(a.kind) << " " << a.typeName() << " numeric "
        << static_cast<int>(a.numericType);
    if (a.lightData) out << " lightData";
    if (a.kind == AttrKind::Matrix) out << " matrixType " << a.matrixType;
    if (a.kind == AttrKind::Typed)
        out << " data " << static_cast<unsigned>(a.dataKind) << " " << a.dataTypeId;
    if (a.kind == AttrKind::Unit) out << " unit " << a.unitKind;
    out << "\n";

    static const std::pair<AttrFlag, const char*> flags[] = {
        {kReadable, "readable"},       {kWritable, "writable"}, {kStorable, "storable"},
        {kConnectable, "connectable"}, {kCached, "cached"},     {kKeyable, "keyable"},
        {kHidden, "hidden"},           {kArray, "array"},       {kUsedAsColor, "usedAsColor"},
    };
    out << "    flags";
    // Collects the bits that have a name in the table above, so the rest can be told apart below.
    uint32_t known = 0;
    for (const auto& [f, name] : flags) {
        out << " " << name << "=" << (a.flag(f) ? 1 : 0);
        known |= f;
    }
    // A set bit without a name is printed as a number, so a flag unknown to this table still
    // changes the text instead of going unnoticed.
    if (a.flags & ~known) out << " other=" << (a.flags & ~known);
    out << "\n";

    if (a.kind == AttrKind::Matrix) {
        out << "    default";
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) out << " " << number(a.matrixDefault[r][c]);
        out << "\n";
    } else if (a.kind == AttrKind::Typed) {
        // Records only whether default data exists, not what it holds.
        out << "    default " << (a.defaultData ? "data" : "none") << "\n";
    } else if (a.children.empty()) {
        // An attribute with children prints no default of its own; their names are listed further
        // down.
        out << "    default " << number(a.defaultValue) << "\n";
    }
    for (const auto& [value, name] : a.enumFields)
        out << "    field " << value << " " << name << "\n";
    if (a.hasMin)
        out << "    min " << number(a.minValue[0]) << " " << number(a.minValue[1]) << " "
            << number(a.minValue[2]) << "\n";
    if (a.hasMax)
        out << "    max " << number(a.maxValue[0]) << " " << number(a.maxValue[1]) << " "
            << number(a.maxValue[2]) << "\n";
    out << "    parent " << (a.parent ? a.parent->longName : "-") << "\n";
    if (!a.children.empty()) {
        out << "    children";
        for (const auto& c : a.children) out << " " << c->longName;
        out << "\n";
    }
}

/// The table of one node type, as the host holds it after `initialize`.
std::string dumpType(const zinnor::NodeType& t) {
    std::ostringstream out;
    out << "type " << t.name << " " << zinnor::hexId(t.id) << " kind " << t.kind;
    if (t.hasClassification) out << " classification " << t.classification;
    out << "\n";
    for (const auto& a : t.attributes) dumpAttribute(out, *a);
    for (const auto& [from, to] : t.affectsPairs)
        out << "  affects " << (from ? from->path() : "?") << " -> " << (to ? to->path() : "?")
            << "\n";
    return out.str();
}

/// The expected file split into one section per deliverable ("deliverable NAME" lines).
std::map<std::string, std::string> readSections(const std::string& path) {
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string line, current;
    while (std::getline(in, line)) {
        // rfind with position 0 tests for a prefix. The 12 in the next line is the length of
        // "deliverable " with its blank, so "deliverable matteSurface" yields "matteSurface".
        if (line.rfind("deliverable ", 0) == 0) {
            current = line.substr(12);
            // Creates the section even if no line follows, so an empty table is still found by
            // name.
            out[current];
            continue;
        }
        // Lines ahead of the first header, such as the comment at the top of the file, belong to
        // no section and are dropped.
        if (!current.empty()) out[current] += line + "\n";
    }
    return out;
}

class AttributeTables : public ztest::HostTest {
  protected:
    /// Loads a deliverable and dumps every node type it registered, in registration order.
    std::string tablesOf(const std::string& name) {
        // Cleared before loading, so the errors and warnings appended below come from this
        // deliverable alone.
        diag().clear();
        load(name);
        const zinnor::PluginRecord* record = host().loader.find(name);
        EXPECT_NE(record, nullptr) << name;
        std::string text;
        for (const auto& t : host().registry.nodeTypes())
            if (t->owner.plugin == record) text += dumpType(*t);
        // What the host said while the types initialised (a refused call shows here).
        for (const std::string& e : diag().errors()) text += "  error " + e + "\n";
        for (const std::string& w : diag().warnings()) text += "  warning " + w + "\n";
        // Unloaded only after the text is complete, because the types dumped above belong to the
        // plug-in. It also keeps one deliverable from being present while the next is loaded.
        EXPECT_TRUE(host().loader.unload(name)) << name;
        return text;
    }
};

TEST_F(AttributeTables, EveryNodeTypeOfEveryBuiltDeliverableHasItsRecordedTable) {
    const std::string path = ztest::sourcePath(kExpectedFile);
    if (std::getenv("ZINNOR_WRITE_ATTRIBUTE_TABLES")) {
        std::ofstream out(path);
        out << "# The attribute tables of the node types each built deliverable registers,\n"
               "# written by attribute_tables_test from the deliverables as first written.\n";
        for (const std::string& name : builtDeliverables()) {
            const std::string text = tablesOf(name);
            // A deliverable without node types or messages gets no section, which is what the
            // comparison below expects of it.
            if (!text.empty()) out << "deliverable " << name << "\n" << text;
        }
        // GTEST_SKIP returns from the test, so a run that writes the file does not go on to
        // compare against it. Leaving the block also closes the stream.
        GTEST_SKIP() << "wrote " << path;
    }

    std::map<std::string, std::string> expected = readSections(path);
    // A file that cannot be opened gives an empty map. Stopping here reports that once rather than
    // once for each deliverable.
    ASSERT_FALSE(expected.empty()) << "no tables in " << path;
    for (const std::string& name : builtDeliverables()) {
        const std::string actual = tablesOf(name);
        auto it = expected.find(name);
        if (actual.empty()) {
            EXPECT_EQ(it, expected.end()) << name << " registers no node type but has a table";
            continue;
        }
        // A fatal check, since the code below reads through the iterator; it ends the whole test
        // at the first deliverable without a table.
        ASSERT_NE(it, expected.end()) << name << " has no recorded table";
        // The first line that differs names the attribute; the whole text follows.
        std::istringstream a(actual), e(it->second);
        std::string la, le;
        int line = 0;
        while (true) {
            const bool moreA = static_cast<bool>(std::getline(a, la));
            const bool moreE = static_cast<bool>(std::getline(e, le));
            ++line;
            if (!moreA && !moreE) break;
            if (!moreA || !moreE || la != le) {
                ADD_FAILURE() << name << ", line " << line
                              << " of its table:\n  expected: " << (moreE ? le : "(end)")
                              << "\n  actual:   " << (moreA ? la : "(end)");
                break;
            }
        }
        EXPECT_EQ(actual, it->second) << name;
        // What remains in the map after the loop is a recorded table that no deliverable matched.
        expected.erase(it);
    }
    for (const auto& [name, text] : expected)
        ADD_FAILURE() << "a table is recorded for " << name << ", which is not built";
}

}  // namespace
