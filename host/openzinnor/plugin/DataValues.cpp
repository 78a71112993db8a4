/*
 * Remembers a name, plug-in and version for data type ids, and moves plug-in data values between
 * raw and resolved as their types come and go. New values are built by the type's creator and
 * labelled from its entry. The resolve and retire functions walk PluginData::all(), and a value
 * that fails is reported as a warning without stopping the walk.
 */
#include "plugin/DataValues.h"

#include "base/Diagnostics.h"

#include <OpenZinnor/ZPxData.h>

#include <map>

namespace zinnor {

namespace {

std::map<unsigned, DataTypeNote>& notes() {
    // Allocated on first use and never freed, so the table stays usable while other static objects
    // are destroyed.
    static auto* table = new std::map<unsigned, DataTypeNote>;
    return *table;
}

}  // namespace

void noteDataType(unsigned id, const DataTypeNote& note) {
    // A later note for the same id replaces the earlier one.
    notes()[id] = note;
}

// The pointer stays valid because entries are never erased, but a new note for that id changes
// what it points to.
const DataTypeNote* dataTypeNote(unsigned id) {
    auto it = notes().find(id);
    return it == notes().end() ? nullptr : &it->second;
}

void noteDataType(const DataTypeEntry& type) {
    noteDataType(type.id,
                 {type.name, type.owner.plugin ? type.owner.plugin->name : "", type.owner.version});
}

namespace {

void describe(PluginData& d, const DataTypeEntry& type) {
    d.typeName = type.name;
    d.pluginName = type.owner.plugin ? type.owner.plugin->name : std::string();
    d.pluginVersion = type.owner.version;
}

}  // namespace

Ref<PluginData> wrapPluginValue(const DataTypeEntry& type, ZPxData* value) {
    Ref<PluginData> d(new PluginData(value, type.id, type.owner.plugin, type.creator));
    describe(*d, type);
    return d;
}

Ref<PluginData> newPluginValue(const DataTypeEntry& type, std::string& error) {
    ZPxData* made = nullptr;
    try {  // plug-in code
        made = static_cast<ZPxData*>(type.creator());
    } catch (...) {
        made = nullptr;
    }
    if (!made) {
        error = "the creator of data type '" + type.name + "' returned nothing";
        return Ref<PluginData>();
    }
    return wrapPluginValue(type, made);
}

void resolveRawValues(const DataTypeEntry& type) {
    for (PluginData* d : PluginData::all()) {
        if (!d->isRaw() || d->typeId != type.id) continue;
        std::string error;
        // Relabelled only on success, so a value that stays raw keeps the names it already had.
        if (d->resolve(type.creator, type.owner.plugin, error))
            describe(*d, type);
        else
            diagnostics().warn("a value of data type '" + type.name +
                               "' stays unread (kept as it was): " + error);
    }
}

void retireValues(unsigned typeId) {
    for (PluginData* d : PluginData::all()) {
        if (d->isRaw() || d->typeId != typeId) continue;
        std::string error;
        if (!d->retire(error)) diagnostics().warn(error);
    }
}

void retireValuesOf(const PluginRecord* plugin) {
    for (PluginData* d : PluginData::all()) {
        // Matches by owner, which covers values of every type the plug-in made.
        if (d->isRaw() || d->owner != plugin) continue;
        std::string error;
        if (!d->retire(error)) diagnostics().warn(error);
    }
}

}  // namespace zinnor
