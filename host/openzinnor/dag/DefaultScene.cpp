/*
 * Fills a graph with the four starting cameras and the light list, going by name: a node is made
 * only where the graph finds none of that name, so calling it again on the same scene leaves
 * existing nodes as they are.
 */
#include "dag/DefaultScene.h"

#include "dag/Dag.h"
#include "dag/Shapes.h"
#include "dg/Data.h"
#include "plugin/Registry.h"

#include <Foundation/ZEulerRotation.h>

namespace zinnor {

void createDefaultSceneNodes(const Registry& registry, Graph& graph) {
    struct Default {
        const char* name;
        ZVector eye;
        bool ortho;
    };
    const Default cameras[] = {
        {"persp", {28, 21, 28}, false},
        {"top", {0, 100, 0}, true},
        {"front", {0, 0, 100}, true},
        {"side", {100, 0, 0}, true},
    };
    for (const Default& c : cameras) {
        if (graph.find(c.name)) continue;
        NodeImpl* t = nullptr;
        NodeImpl* s = nullptr;
        if (!dag::createShape(registry, graph, "camera", c.name, "camera", t, s)) continue;
        dag::setTransform(t, c.eye,
                          ZEulerRotation::lookAt(c.eye, ZVector(), ZVector(0, 1, 0)).asVector());
        // The flag sits on the camera shape `s`, not on its transform `t`; "persp" keeps the
        // attribute's default of 0.
        if (c.ortho) {
            Attribute* o = s->findAttribute("orthographic");
            writeNumber(s->valuePtr(o, -1, true), ZFnNumericData::kBoolean, 1);
        }
    }
    if (!graph.find("defaultLightList1")) {
        Ref<NodeImpl> list;
        graph.create(registry.nodeType("lightList"), "defaultLightList1", list);
    }
}

}  // namespace zinnor
