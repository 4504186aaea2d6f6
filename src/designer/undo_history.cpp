/*
 * Keeps the command list and an index that splits done commands from undone ones. Push drops the
 * redo tail, then merges or appends and trims to the limit; undo, redo, clear and setClean each
 * move the index or clean mark, and every change calls onChanged.
 */
#include "designer/undo_history.h"

namespace talven {

void UndoHistory::push(std::unique_ptr<UndoCommand> command) {
    if (!command) return;
    // Whatever was undone can no longer be redone.
    if (index_ < static_cast<int>(commands_.size())) {
        // A clean state inside the dropped tail can never be reached again, so it becomes -1.
        if (cleanIndex_ > index_) cleanIndex_ = -1;
        commands_.erase(commands_.begin() + index_, commands_.end());
    }
    // Merging needs a push just before, since undo, redo, clear and setClean reset mayMerge_; a
    // command sitting at the clean index is never merged into.
    if (mayMerge_ && index_ > 0 && cleanIndex_ != index_ &&
        commands_[index_ - 1]->mergeWith(*command)) {
        changed();
        return;
    }
    commands_.push_back(std::move(command));
    ++index_;
    if (static_cast<int>(commands_.size()) > limit_) {
        commands_.erase(commands_.begin());
        --index_;
        // Dropping the oldest shifts each index down by one: with clean index 3 it becomes 2, with
        // 0 the clean state falls out and becomes -1.
        cleanIndex_ = cleanIndex_ > 0 ? cleanIndex_ - 1 : -1;
    }
    mayMerge_ = true;
    changed();
}

std::string UndoHistory::undoText() const {
    return canUndo() ? commands_[index_ - 1]->text() : std::string();
}

std::string UndoHistory::redoText() const {
    return canRedo() ? commands_[index_]->text() : std::string();
}

void UndoHistory::undo() {
    if (!canUndo()) return;
    --index_;
    mayMerge_ = false;
    commands_[index_]->undo();
    changed();
}

void UndoHistory::redo() {
    if (!canRedo()) return;
    commands_[index_]->redo();
    ++index_;
    mayMerge_ = false;
    changed();
}

void UndoHistory::clear() {
    commands_.clear();
    index_ = cleanIndex_ = 0;
    mayMerge_ = false;
    changed();
}

void UndoHistory::setClean() {
    cleanIndex_ = index_;
    mayMerge_ = false;
    changed();
}

}  // namespace talven
