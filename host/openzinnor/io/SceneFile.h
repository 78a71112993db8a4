// Saving the scene to a file and reading one back.
#pragma once

#include <Foundation/ZStatus.h>

#include <string>
#include <vector>

namespace zinnor {

class Graph;
class Loader;
class Registry;
class ShadingAssignments;

namespace io {

enum class SceneForm { Text, Binary };

/// The form a path's extension asks for: ".zb" binary, anything else text.
SceneForm formForPath(const std::string& path);

/// Writes the scene to `path` in `form` (see Forms.h), through a temporary
/// file in the same folder that is flushed and renamed over `path` only when
/// everything was written: a failed save leaves any file at `path` as it was.
/// Fails with a message naming the file ("cannot save 'x.zs': ..."): a folder
/// that cannot be written, a full disk, a custom value that cannot write itself.
ZStatus saveScene(const std::string& path, SceneForm form, const Graph& graph,
                  const ShadingAssignments& shading, const Registry& registry);

/// Reads the scene file at `path` (either form, told apart by its first bytes)
/// into `graph` and `shading`, which should be empty (not the open scene), and
/// loads through `loader` the plug-ins the file requires. Fails, with a message
/// naming the file and the line or byte offset of the first fault, for a file
/// that cannot be read, is not a scene file, is damaged or cut short, or says
/// something the host refuses (an unknown node type, a plug that does not
/// exist, a value of the wrong kind, a custom value its type cannot read).
/// `warnings` receives what the open scene should be told (plug-ins that could
/// not be loaded for data types alone, data types kept raw).
ZStatus readScene(const std::string& path, Graph& graph, ShadingAssignments& shading,
                  Registry& registry, Loader* loader, std::vector<std::string>& warnings);

/// The same from bytes in memory (`name` stands for the file in messages).
ZStatus readSceneBytes(const std::string& name, const std::string& bytes, Graph& graph,
                       ShadingAssignments& shading, Registry& registry, Loader* loader,
                       std::vector<std::string>& warnings);

}  // namespace io
}  // namespace zinnor
