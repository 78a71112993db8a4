// Fuzz target: the blind-data types' readers, through the host's framing: the
// words of a text form handed to readText as an argument list, or bytes handed
// to readBytes through a stream bounded to exactly them. The first byte picks
// the type (the two that the blind-data deliverables register, in load order:
// blindDoubleData, blindComplexData) and the form (text, then bytes). Properties:
// no crash; what a reader took, written again, reads back, and writes the same.
#include "FuzzHost.h"

#include "HostState.h"
#include "plugin/DataValues.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<const zinnor::DataTypeEntry*> g_types;

zinnor::Ref<zinnor::PluginData> fresh(const zinnor::DataTypeEntry& type) {
    std::string error;
    zinnor::Ref<zinnor::PluginData> v = zinnor::newPluginValue(type, error);
    if (!v) zfuzz::broken("the type '" + type.name + "' makes no value: " + error);
    return v;
}

void roundTripText(const zinnor::DataTypeEntry& type, const std::string& text) {
    zinnor::Ref<zinnor::PluginData> value = fresh(type);
    unsigned used = 0;
    std::string error;
    if (!zinnor::readValueWords(*value->value, zinnor::splitWords(text), used, error)) return;
    std::string written;
    if (!zinnor::writeValueText(*value, written, error))
        zfuzz::broken(type.name + ": a value read from text cannot be written: " + error);
    zinnor::Ref<zinnor::PluginData> again = fresh(type);
    if (!zinnor::readValueWords(*again->value, zinnor::splitWords(written), used, error))
        zfuzz::broken(type.name + ": its text '" + written + "' does not read back: " + error);
    std::string rewritten;
    if (!zinnor::writeValueText(*again, rewritten, error) || rewritten != written)
        zfuzz::broken(type.name + ": '" + written + "' read back writes '" + rewritten + "'");
}

void roundTripBytes(const zinnor::DataTypeEntry& type, const std::vector<unsigned char>& bytes) {
    zinnor::Ref<zinnor::PluginData> value = fresh(type);
    size_t used = 0;
    std::string error;
    if (!zinnor::readValueBytes(*value->value, bytes, used, error)) return;
    std::vector<unsigned char> written;
    if (!zinnor::writeValueBytes(*value, written, error))
        zfuzz::broken(type.name + ": a value read from bytes cannot be written: " + error);
    zinnor::Ref<zinnor::PluginData> again = fresh(type);
    if (!zinnor::readValueBytes(*again->value, written, used, error))
        zfuzz::broken(type.name + ": its bytes do not read back: " + error);
    std::vector<unsigned char> rewritten;
    if (!zinnor::writeValueBytes(*again, rewritten, error) || rewritten != written)
        zfuzz::broken(type.name + ": bytes read back write differently");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zfuzz::setUp();
    zfuzz::loadPlugins({"doubleDataCommand", "recordDataCommand"});
    for (const zinnor::DataTypeEntry& t : zinnor::hostState().registry.dataTypes())
        if (t.owner.plugin) g_types.push_back(&t);
    if (g_types.size() != 2) zfuzz::broken("the two blind-data types are not registered");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const zinnor::DataTypeEntry& type = *g_types[data[0] % g_types.size()];
    const bool text = (data[0] / g_types.size()) % 2 == 0;
    if (text)
        roundTripText(type, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    else
        roundTripBytes(type, std::vector<unsigned char>(data + 1, data + size));
    return 0;
}
