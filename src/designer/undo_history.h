// An undo history in the manner of Qt's undo framework, without Qt: commands are pushed after
// they happened, undone and redone in order, and consecutive commands that say they belong
// together (keystrokes in one cell, the moves of one drag) merge into one. The history keeps at
// most `limit` commands (the oldest go first) and remembers a clean index, the place where the
// document was last opened or saved.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talven {

class UndoCommand {
  public:
    explicit UndoCommand(std::string text) : text_(std::move(text)) {}
    virtual ~UndoCommand() = default;
    virtual void undo() = 0;
    virtual void redo() = 0;
    // Takes `next` into this command when both belong to one step; true when merged.
    virtual bool mergeWith(const UndoCommand& next) {
        (void)next;
        return false;
    }
    // The step's name for the menu ("Move point").
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

class UndoHistory {
  public:
    explicit UndoHistory(int limit = 200) : limit_(limit) {}

    // Records a command that has already been carried out. It merges with the command before it
    // when that command is the last one done, was not the clean state, and accepts it.
    void push(std::unique_ptr<UndoCommand> command);
    bool canUndo() const { return index_ > 0; }
    bool canRedo() const { return index_ < static_cast<int>(commands_.size()); }
    // Names of the steps undo and redo would take back or do again ("" when none).
    std::string undoText() const;
    std::string redoText() const;
    void undo();
    void redo();
    // Forgets every command (a new document); the empty history is clean.
    void clear();

    // The clean state: where the document matches its file.
    void setClean();
    bool isClean() const { return cleanIndex_ == index_; }

    int count() const { return static_cast<int>(commands_.size()); }
    int index() const { return index_; }
    int limit() const { return limit_; }

    // Told after every change of the history (push, merge, undo, redo, clean state).
    std::function<void()> onChanged;

  private:
    void changed() {
        if (onChanged) onChanged();
    }

    std::vector<std::unique_ptr<UndoCommand>> commands_;
    int index_ = 0;       // commands before it are done, from it on undone
    int cleanIndex_ = 0;  // -1: the clean state is no longer reachable
    int limit_;
    bool mayMerge_ = false;  // the last thing that happened was a push
};

}  // namespace talven
