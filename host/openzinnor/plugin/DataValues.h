// Values of plug-in data types over the life of their types: made live while
// a type is registered, kept raw while it is not.
#pragma once

#include "dg/Data.h"
#include "plugin/Registry.h"

namespace zinnor {

/// What the host knows of a data type id, from its registration or from a scene
/// file that named it: its name and the plug-in that provides it. Kept for the
/// life of the process, so that raw values and attributes of a type that is not
/// loaded can still be written with its name and the plug-in they need.
struct DataTypeNote {
    std::string name, plugin, version;
};
void noteDataType(unsigned id, const DataTypeNote& note);
/// The note for `id`, or null when the host never heard of it.
const DataTypeNote* dataTypeNote(unsigned id);
/// The note of a registered type, from its registration.
void noteDataType(const DataTypeEntry& type);

/// Wraps a value made by the type's creator (taking it over) as host data,
/// with the type's name and the plug-in that registered it.
Ref<PluginData> wrapPluginValue(const DataTypeEntry& type, ZPxData* value);
/// A new value of the type, made by its creator; null (with `error`) when the
/// creator returns nothing or throws.
Ref<PluginData> newPluginValue(const DataTypeEntry& type, std::string& error);

/// Makes every raw value of the type live, now that it is registered. A value
/// that cannot be read stays raw, with a host warning naming the type and why.
void resolveRawValues(const DataTypeEntry& type);
/// Makes every live value of the type id raw (its type is going), with a host
/// warning for one that could not be kept.
void retireValues(unsigned typeId);
/// The same for every value whose code belongs to `plugin` (before its library closes).
void retireValuesOf(const PluginRecord* plugin);

}  // namespace zinnor
