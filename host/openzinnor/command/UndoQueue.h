// The undo queue: what has been done and can be undone, and what was undone
// and can be redone.
#pragma once

#include <Foundation/ZStatus.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zinnor {

class PluginRecord;

/// Something on the undo queue.
class UndoItem {
  public:
    virtual ~UndoItem();
    virtual ZStatus undo() = 0;
    virtual ZStatus redo() = 0;
    /// The text that names (and where possible replays) what was done.
    virtual std::string text() const = 0;
    /// The plug-in whose code this item runs, if any: it cannot outlive that
    /// plug-in. Items of the host's own commands run host code only; they keep
    /// what they hold (nodes of a plug-in that unloads are destroyed and stay
    /// behind as empty records, which such an item leaves alone).
    virtual PluginRecord* owner() const { return nullptr; }
};

/// An item made of two functions (the host's own commands). The functions must
/// leave alone a node that is no longer alive, since a plug-in may have
/// unloaded and destroyed it since.
class FunctionUndoItem : public UndoItem {
  public:
    FunctionUndoItem(std::string text, std::function<ZStatus()> undo,
                     std::function<ZStatus()> redo);
    ZStatus undo() override { return m_undo(); }
    ZStatus redo() override { return m_redo(); }
    std::string text() const override { return m_text; }

  private:
    std::string m_text;
    std::function<ZStatus()> m_undo, m_redo;
};

class UndoQueue {
  public:
    /// Queues an item; the redo side is discarded.
    void push(std::unique_ptr<UndoItem> item);
    ZStatus undo(std::string& what);
    ZStatus redo(std::string& what);
    bool canUndo() const { return !m_done.empty(); }
    bool canRedo() const { return !m_undone.empty(); }
    /// Drops the items whose code lives in `plugin` (it is unloading); returns
    /// their texts.
    std::vector<std::string> purge(const PluginRecord* plugin);
    void clear();

    /// The text of every item that entered the queue, in order: the session's
    /// journal, which replays what was done (a new scene does not clear it).
    const std::vector<std::string>& journal() const { return m_journal; }
    /// Forgets the journal so far (it grows with every item queued).
    void clearJournal() { std::vector<std::string>().swap(m_journal); }

    /// Texts of the queue, oldest first, and of the redo side, next first.
    std::vector<std::string> doneTexts() const;
    std::vector<std::string> undoneTexts() const;

    /// While suspended (executeCommand with undo off), nothing is queued.
    void suspend() { ++m_suspended; }
    void resume() { --m_suspended; }
    bool suspended() const { return m_suspended > 0; }

  private:
    std::vector<std::unique_ptr<UndoItem>> m_done;
    std::vector<std::unique_ptr<UndoItem>> m_undone;
    std::vector<std::string> m_journal;
    int m_suspended = 0;
};

}  // namespace zinnor
