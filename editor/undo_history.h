// Undo and redo of the editor's own text. The editing primitives record every change they make
// to EditBuffer (the bytes removed and inserted, never copies of the text); a step is what one
// command changed, closed when the command refreshes the display. Typed characters join into
// words, and the history keeps the newest steps within a memory budget.
#pragma once

#include <cstddef>
#include <cstdint>

namespace editor {

// The history holds at most this many bytes (the step just made is always kept, whatever its
// size): the oldest steps go first.
constexpr size_t UndoBudgetBytes = 10000000;

// Called by EditInsert after it stored byte at pos, and by EditDelete before it removes the bytes
// start..finish-1. Only changes of EditBuffer are recorded: a view mode's text is not the source.
void RecordInsert(int32_t pos, uint8_t byte);
void RecordDelete(int32_t start, int32_t finish);

// The end of a command: the changes recorded since the last call become one step (or join the
// word typed before them), and the cursor and selection now are where the next step starts from.
void CloseUndoStep();

// Forgets every step (load, New); the text as it is counts as saved.
void ClearUndoHistory();
// The text as it is now has been saved: undoing or redoing back to here leaves it unmodified. A
// view mode's text saved is not the source: the history stays as it was.
void MarkUndoSaved();

bool CanUndo();
bool CanRedo();
// Takes back the newest step (puts back the one undone last), with the cursor and selection as
// they were before it (after it); Modified is false exactly at the saved state. False when there
// is nothing to undo (redo) or a view mode is shown.
bool Undo();
bool Redo();

// The bytes the history takes in memory, its own records and the changed bytes they hold.
size_t UndoHistoryBytes();

// While a build loads its sources into the editor's buffer, the history stays aside; it is kept
// afterwards when the text shown then is the text shown before (a file that the build saved and
// loaded back, or the unsaved edits put back), and cleared otherwise.
class UndoHistoryHold {
 public:
  UndoHistoryHold();
  ~UndoHistoryHold();
  UndoHistoryHold(const UndoHistoryHold&) = delete;
  UndoHistoryHold& operator=(const UndoHistoryHold&) = delete;

 private:
  uint64_t fingerprint_;
};

}  // namespace editor
