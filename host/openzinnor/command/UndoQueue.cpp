/*
 * Keeps two stacks with the newest item at the back: undo moves an item from the done stack to the
 * undone one, and redo moves it back. A new item empties the undone stack. The journal of texts
 * only grows with push, so undo, redo, purge and clear leave it alone.
 */
#include "command/UndoQueue.h"

#include <algorithm>

namespace zinnor {

UndoItem::~UndoItem() = default;

FunctionUndoItem::FunctionUndoItem(std::string text, std::function<ZStatus()> undo,
                                   std::function<ZStatus()> redo)
    : m_text(std::move(text)), m_undo(std::move(undo)), m_redo(std::move(redo)) {}

void UndoQueue::push(std::unique_ptr<UndoItem> item) {
    m_undone.clear();
    // The text is read before the item is moved away.
    m_journal.push_back(item->text());
    m_done.push_back(std::move(item));
}

ZStatus UndoQueue::undo(std::string& what) {
    if (m_done.empty()) return ZStatus(ZS::kFailure, "there is nothing to undo");
    // The item is off the stack while it runs, and its text is handed out first so that the caller
    // can name it if it fails.
    std::unique_ptr<UndoItem> item = std::move(m_done.back());
    m_done.pop_back();
    what = item->text();
    ZStatus status = item->undo();
    // An item whose undo failed cannot be redone reliably; it is dropped.
    if (status) m_undone.push_back(std::move(item));
    return status;
}

ZStatus UndoQueue::redo(std::string& what) {
    if (m_undone.empty()) return ZStatus(ZS::kFailure, "there is nothing to redo");
    std::unique_ptr<UndoItem> item = std::move(m_undone.back());
    m_undone.pop_back();
    what = item->text();
    ZStatus status = item->redo();
    // As with undo, an item that fails is dropped.
    if (status) m_done.push_back(std::move(item));
    return status;
}

std::vector<std::string> UndoQueue::purge(const PluginRecord* plugin) {
    std::vector<std::string> dropped;
    // The test also collects the texts, which works because remove_if applies it once to each
    // item.
    auto owned = [&](const std::unique_ptr<UndoItem>& i) {
        if (i->owner() != plugin) return false;
        dropped.push_back(i->text());
        return true;
    };
    m_done.erase(std::remove_if(m_done.begin(), m_done.end(), owned), m_done.end());
    m_undone.erase(std::remove_if(m_undone.begin(), m_undone.end(), owned), m_undone.end());
    return dropped;
}

void UndoQueue::clear() {
    m_done.clear();
    m_undone.clear();
}

std::vector<std::string> UndoQueue::doneTexts() const {
    std::vector<std::string> out;
    for (auto& i : m_done) out.push_back(i->text());
    return out;
}

std::vector<std::string> UndoQueue::undoneTexts() const {
    std::vector<std::string> out;
    // The back of the stack is redone next, so it is listed first.
    for (auto it = m_undone.rbegin(); it != m_undone.rend(); ++it) out.push_back((*it)->text());
    return out;
}

}  // namespace zinnor
