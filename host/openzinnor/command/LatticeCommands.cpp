// lattice: a lattice deformer around objects, with undo.
#include "HostState.h"
#include "command/Commands.h"
#include "command/Outcome.h"
#include "command/Words.h"
#include "dag/Dag.h"
#include "deform/Lattices.h"

#include <cmath>
#include <memory>

namespace zinnor {

using lang::CommandOutcome;
using lang::Value;
using lang::Word;

namespace {

/// Undo takes the deformer and its lattices out of the scene and gives each
/// shape back what fed it; redo puts them back between again.
void queueLattice(HostState& h, const std::string& text, const deform::LatticeSet& made,
                  const std::vector<deform::GeometryLink>& links) {
    if (h.undo.suspended()) return;
    // Shared by the two functions below: undo fills it and redo reads it.
    auto saved = std::make_shared<std::vector<Graph::Detached>>();
    // Holds a Ref to each new node, so that undo can still ask whether it is alive after others
    // have let go of it.
    std::vector<Ref<NodeImpl>> keep;
    for (NodeImpl* n : made.nodes()) keep.emplace_back(n);
    h.undo.push(std::make_unique<FunctionUndoItem>(
        text,
        [&h, saved, keep, links]() {
            // Undo can run again after a redo. Without the clear, the records of the earlier round
            // would be attached a second time.
            saved->clear();
            // Nodes are taken out in the reverse of the order made.nodes() gives, and redo walks
            // saved backwards, so they return in the original order: A, B, C leave as C, B, A and
            // come back as A, B, C.
            for (auto it = keep.rbegin(); it != keep.rend(); ++it)
                if ((*it)->alive()) saved->push_back(h.graph.detach(it->get()));
            for (const deform::GeometryLink& l : links) deform::restoreGeometry(h.graph, l);
            return ZStatus(ZS::kSuccess);
        },
        [&h, saved, links]() {
            // Undo connected each former source straight to its shape again. That connection has
            // to go before the deformer returns to its place between them. A shape that nothing
            // fed before has no valid formerSource and needs no disconnecting.
            for (const deform::GeometryLink& l : links)
                if (l.formerSource.valid() && l.shape->alive())
                    h.graph.disconnect(l.formerSource, PlugRef{l.shape.get(), l.shapeInput, -1});
            for (auto it = saved->rbegin(); it != saved->rend(); ++it) h.graph.reattach(*it);
            return ZStatus(ZS::kSuccess);
        }));
}

/// `lattice [-n NAME] [-d S T U] [OBJECT...]`: a lattice deformer of S × T × U
/// points (2 × 2 × 2 by default) around the objects named, or the selected
/// ones; the lattice becomes the selection. Returns the deformer, the lattice
/// and the base lattice.
CommandOutcome latticeCommand(HostState& h, const std::vector<Word>& words) {
    Words w(words, {{"-n", "-name", 1}, {"-d", "-divisions", 3}});
    if (!w.problem.empty()) return error(w.problem);
    unsigned divisions[3] = {2, 2, 2};
    const std::vector<Value> d = w.values("-d");
    // Without -d the list is empty and the 2 × 2 × 2 default stays.
    for (size_t i = 0; i < d.size(); ++i) {
        double v = 0;
        // The range test must come before the cast, since converting a negative or too large
        // double to unsigned is undefined. 3 passes, 2.5 and -1 do not; whether the counts suit a
        // lattice is left to validDivisions.
        if (!numberFrom(d[i], v) || v != std::floor(v) || v < 0 || v > 1e6)
            return error("flag '-d' needs three whole numbers, not '" + d[i].asString() + "'");
        divisions[i] = static_cast<unsigned>(v);
    }
    std::string why;
    if (!LatticeGeometry::validDivisions(divisions[0], divisions[1], divisions[2], why))
        return error(why);

    // What to deform, all checked before anything is made.
    std::vector<NodeImpl*> objects;
    const std::vector<std::string> names = textsOf(w.positional);
    if (!names.empty()) {
        for (const std::string& n : names) {
            NodeImpl* node = h.graph.find(n);
            if (!node) return error("no node named '" + n + "'");
            // Lattices are refused here even when deformableShapeOf finds a shape for them.
            if (!deform::deformableShapeOf(node) || deform::latticeShapeOf(node))
                return error("'" + n + "' is not a mesh, curve or surface, nor a transform of one");
            objects.push_back(node);
        }
    } else {
        // Unsuitable items in a selection are skipped, whereas a name given outright must fit or
        // the command fails. It is an error only when nothing suitable remains.
        for (const SelectionItem& item : h.selection.current().items())
            if (deform::deformableShapeOf(item.node.get()) &&
                !deform::latticeShapeOf(item.node.get()))
                objects.push_back(item.node.get());
        if (objects.empty())
            return error("nothing to deform: name or select a mesh, curve or surface");
    }
    std::vector<NodeImpl*> shapes;
    // Compares shapes, not the names given, because a transform and its own shape both lead to the
    // same shape. Naming both would otherwise put that shape under the deformer twice.
    for (NodeImpl* o : objects) {
        NodeImpl* s = deform::deformableShapeOf(o);
        for (NodeImpl* seen : shapes)
            if (seen == s) return error("'" + s->name + "' is named twice");
        shapes.push_back(s);
    }

    const Value* name = w.value("-n");
    deform::LatticeSet made;
    // From here on the scene changes, so each later failure has to take back what was made.
    ZStatus s = deform::createLatticeSet(h.registry, h.graph, divisions[0], divisions[1],
                                         divisions[2], name ? name->asString() : "", made);
    if (!s) return error(s.errorString().str());
    std::vector<deform::GeometryLink> links;
    for (NodeImpl* shape : shapes) {
        deform::GeometryLink link;
        // link records what fed the shape until now. Both the rollback below and the undo item
        // need it.
        s = deform::addGeometry(h.graph, made.deformer, shape, &link);
        // If the third of three shapes fails, links holds the first two: the second gets its
        // former source back, then the first. The new nodes are destroyed afterwards. Nothing is
        // on the undo queue yet, so no item is left pointing at them.
        if (!s) {
            // Put everything back as it was.
            for (auto it = links.rbegin(); it != links.rend(); ++it)
                if (it->formerSource.valid())
                    h.graph.connect(it->formerSource, PlugRef{it->shape.get(), it->shapeInput, -1},
                                    true);
            for (NodeImpl* n : made.nodes()) h.graph.destroy(n);
            return error(s.errorString().str());
        }
        links.push_back(link);
    }
    // Runs once, after all shapes are attached, because the lattice is to lie around all of them
    // together.
    deform::resetLattice(made.deformer, true);
    queueLattice(h, Dispatcher::commandText("lattice", words), made, links);
    // Selects the lattice's transform and not the deformer, so that a move made next acts on the
    // lattice.
    SelectionList only;
    only.add(SelectionItem::ofPath(dag::firstPath(made.latticeTransform)));
    h.selection.list.apply(only, ListAdjustment::Replace);
    h.selection.record();
    return ok(Value::fromStringArray(
        {made.deformer->name, made.latticeTransform->name, made.baseTransform->name}));
}

}  // namespace

void registerLatticeCommands(HostState& h) {
    h.dispatcher.addBuiltin(
        "lattice", [&h](auto& w) { return latticeCommand(h, w); },
        "lattice [-n NAME] [-d S T U] [OBJECT...]");
}

}  // namespace zinnor
