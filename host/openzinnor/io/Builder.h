// Building a scene from a file's statements, into a graph of its own.
#pragma once

#include "dg/Graph.h"
#include "io/Scene.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zinnor {

class Loader;
class Registry;
class ShadingAssignments;

namespace io {

/// Builds what a scene file says into `graph` and `shading` (meant to be empty
/// ones, not the open scene), checking each statement: node types known (the
/// plug-ins the file requires are loaded through `loader` when it is given),
/// names unique, parents transforms without cycles, dynamic attributes sound,
/// values of the right kind and count for their plugs, custom values readable
/// by their types, connections allowed. The first statement that fails stops
/// the build with `error` set; whatever was built is then the caller's to throw
/// away.
///
/// Values of a data type that is not registered are kept raw (see PluginData);
/// `warnings` names each such type once, and each plug-in that could not be
/// loaded for its data types alone.
class SceneBuilder : public SceneSink {
  public:
    SceneBuilder(Graph& graph, ShadingAssignments& shading, Registry& registry, Loader* loader);

    bool require(const Requirement& requirement, const Location& at) override;
    bool node(const std::string& type, const std::string& name, const Location& at) override;
    bool parent(const std::string& child, const std::string& parent, bool instance,
                const Location& at) override;
    bool attribute(const std::string& node, const AttrDecl& decl, const Location& at) override;
    bool value(const std::string& node, const std::string& plug, const SceneValue& value,
               const Location& at) override;
    bool connection(const std::string& source, const std::string& destination,
                    const Location& at) override;
    bool shading(const std::string& shape, const std::string& group, const Location& at) override;

    std::vector<std::string> warnings;

  private:
    NodeImpl* find(const std::string& name);
    bool fail(const std::string& why) {
        error = why;
        return false;
    }
    bool storeDataValue(NodeImpl* node, const PlugRef& plug, const SceneValue& value);

    Graph& m_graph;
    ShadingAssignments& m_shading;
    Registry& m_registry;
    Loader* m_loader;
    std::set<std::string> m_missingTypes;
    std::map<std::string, std::string> m_unloadable;  ///< plug-ins that failed to load, and why
};

}  // namespace io
}  // namespace zinnor
