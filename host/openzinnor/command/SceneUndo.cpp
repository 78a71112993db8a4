/*
 * Queues one item whose undo and redo closures share a list of detached nodes: undo fills it, redo
 * reattaches from it.
 */
#include "command/SceneUndo.h"

#include "HostState.h"

#include <memory>

namespace zinnor {

void queueCreation(HostState& h, const std::string& text, const std::vector<NodeImpl*>& nodes) {
    queueRelinking(h, text, {}, {}, nodes);
}

void queueRelinking(HostState& h, const std::string& text, const std::vector<dag::Links>& before,
                    const std::vector<dag::Links>& after, const std::vector<NodeImpl*>& made) {
    if (h.undo.suspended()) return;
    auto saved = std::make_shared<std::vector<Graph::Detached>>();
    // These references keep the made nodes' records while the closures may still need them.
    std::vector<Ref<NodeImpl>> keep(made.begin(), made.end());
    h.undo.push(std::make_unique<FunctionUndoItem>(
        text,
        [&h, saved, keep, before]() {
            // Going backwards, a node listed twice ends with its earliest links.
            for (auto it = before.rbegin(); it != before.rend(); ++it) dag::restoreLinks(*it);
            saved->clear();
            for (auto it = keep.rbegin(); it != keep.rend(); ++it)
                if ((*it)->alive()) saved->push_back(h.graph.detach(it->get()));
            return ZStatus(ZS::kSuccess);
        },
        [&h, saved, after]() {
            // Undo detached the last made first, so for A, B the list is B, A; reading it
            // backwards reattaches A first.
            for (auto it = saved->rbegin(); it != saved->rend(); ++it) h.graph.reattach(*it);
            for (const dag::Links& l : after) dag::restoreLinks(l);
            return ZStatus(ZS::kSuccess);
        }));
}

}  // namespace zinnor
