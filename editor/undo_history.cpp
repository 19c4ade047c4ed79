#include "editor/undo_history.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "editor/text_buffer.h"

namespace editor {

namespace {

struct CursorState {
  int32_t CursorPos = 0;
  int32_t MarkPos = 0;
  uint8_t MarkFlags = 0;
  bool operator==(const CursorState&) const = default;
};

// Removed bytes at Pos replaced by Inserted bytes; the bytes themselves lie in the step's pool,
// change after change, the removed ones before the inserted ones.
struct Change {
  int32_t Pos;
  int32_t Removed;
  int32_t Inserted;
};

struct Step {
  std::vector<Change> Changes;
  std::vector<uint8_t> Bytes;
  CursorState Before;
  CursorState After;
  bool Typing = false;  // one byte typed, over a selection or not, or a word of such
};

struct History {
  std::deque<Step> Steps;  // Steps[0..Applied-1] can be undone, the rest redone
  size_t Applied = 0;
  // The number of applied steps at which the text is as saved; -1 once that state has gone.
  int64_t Saved = 0;
  size_t Bytes = 0;
  Step Open;
  bool IsOpen = false;
  CursorState Between;  // where the cursor was when the last command ended
  int Holds = 0;
};

History TheHistory;

constexpr int64_t SavedStateGone = -1;

bool Recording() {
  return Text.TextBuf == EditBuffer;
}

CursorState Current() {
  return {Text.CursorPos, Text.MarkPos, Text.MarkFlags};
}

size_t StepBytes(const Step& step) {
  return sizeof(Step) + step.Changes.capacity() * sizeof(Change) + step.Bytes.capacity();
}

void AppendText(std::vector<uint8_t>& bytes, int32_t start, int32_t finish) {
  for (int32_t pos = start; pos < finish; ++pos) bytes.push_back(TextByte(pos));
}

void DropRedoSteps() {
  while (TheHistory.Steps.size() > TheHistory.Applied) {
    TheHistory.Bytes -= StepBytes(TheHistory.Steps.back());
    TheHistory.Steps.pop_back();
  }
  if (TheHistory.Saved > static_cast<int64_t>(TheHistory.Applied))
    TheHistory.Saved = SavedStateGone;
}

// The first change of a command starts a step; the steps that could be redone no longer fit the
// text.
Step& OpenStep() {
  if (!TheHistory.IsOpen) {
    DropRedoSteps();
    TheHistory.Open = Step{};
    TheHistory.Open.Before = TheHistory.Between;
    TheHistory.IsOpen = true;
  }
  return TheHistory.Open;
}

bool EndsWord(uint8_t byte) {
  return byte == ' ' || byte == Tab || byte == Cr;
}

// A byte typed right behind a word typed before, with the cursor not moved in between and the
// text not saved since, becomes part of that word.
bool JoinsWord(const Step& step) {
  if (!step.Typing || step.Changes[0].Removed != 0 || TheHistory.Steps.empty()) return false;
  if (TheHistory.Saved == static_cast<int64_t>(TheHistory.Applied)) return false;
  const Step& word = TheHistory.Steps.back();
  const Change& last = word.Changes.back();
  return word.Typing && word.After == step.Before &&
         last.Pos + last.Inserted == step.Changes[0].Pos && !EndsWord(word.Bytes.back());
}

void JoinWord(const Step& step) {
  Step& word = TheHistory.Steps.back();
  TheHistory.Bytes -= StepBytes(word);
  word.Bytes.push_back(step.Bytes[0]);
  ++word.Changes.back().Inserted;
  word.After = step.After;
  TheHistory.Bytes += StepBytes(word);
}

void PushStep(Step&& step) {
  step.Changes.shrink_to_fit();
  step.Bytes.shrink_to_fit();
  TheHistory.Bytes += StepBytes(step);
  TheHistory.Steps.push_back(std::move(step));
  ++TheHistory.Applied;
}

void KeepWithinBudget() {
  while (TheHistory.Bytes > UndoBudgetBytes && TheHistory.Steps.size() > 1) {
    TheHistory.Bytes -= StepBytes(TheHistory.Steps.front());
    TheHistory.Steps.pop_front();
    --TheHistory.Applied;
    TheHistory.Saved = TheHistory.Saved > 0 ? TheHistory.Saved - 1 : SavedStateGone;
  }
}

void Restore(const CursorState& state) {
  Text.CursorPos = std::min(state.CursorPos, Text.TextLength);
  Text.MarkPos = std::min(state.MarkPos, Text.TextLength);
  Text.MarkFlags = state.MarkFlags;
  Text.ColumnFlags = 0;
  Text.Modified = TheHistory.Saved != static_cast<int64_t>(TheHistory.Applied);
  TheHistory.Between = Current();
}

void TakeBack(const Step& step) {
  size_t offset = step.Bytes.size();
  for (auto change = step.Changes.rbegin(); change != step.Changes.rend(); ++change) {
    offset -= static_cast<size_t>(change->Removed + change->Inserted);
    ReplaceRange(change->Pos, change->Pos + change->Inserted, step.Bytes.data() + offset,
                 change->Removed);
  }
}

void PutBack(const Step& step) {
  size_t offset = 0;
  for (const Change& change : step.Changes) {
    ReplaceRange(change.Pos, change.Pos + change.Removed,
                 step.Bytes.data() + offset + change.Removed, change.Inserted);
    offset += static_cast<size_t>(change.Removed + change.Inserted);
  }
}

// FNV-1a over the text, both sides of the gap.
uint64_t Fingerprint() {
  constexpr uint64_t Basis = 14695981039346656037ULL;
  constexpr uint64_t Prime = 1099511628211ULL;
  uint64_t hash = Basis ^ static_cast<uint64_t>(Text.TextLength);
  const StoredText text = TextSpans();
  for (std::span<const uint8_t> span : {text.BeforeGap, text.AfterGap}) {
    for (uint8_t byte : span) hash = (hash ^ byte) * Prime;
  }
  return hash;
}

}  // namespace

void RecordInsert(int32_t pos, uint8_t byte) {
  if (!Recording()) return;
  Step& step = OpenStep();
  if (!step.Changes.empty()) {
    Change& last = step.Changes.back();
    if (pos == last.Pos + last.Inserted) {
      step.Bytes.push_back(byte);
      ++last.Inserted;
      return;
    }
  }
  step.Changes.push_back({pos, 0, 1});
  step.Bytes.push_back(byte);
}

// A deletion that only takes back the end of the text just inserted shortens that insertion; one
// that goes on from where the last deletion was (Delete held, Backspace held) extends it.
void RecordDelete(int32_t start, int32_t finish) {
  if (!Recording() || start >= finish) return;
  Step& step = OpenStep();
  const int32_t count = finish - start;
  if (!step.Changes.empty()) {
    Change& last = step.Changes.back();
    if (last.Inserted > 0 && start >= last.Pos && finish == last.Pos + last.Inserted) {
      step.Bytes.resize(step.Bytes.size() - static_cast<size_t>(count));
      last.Inserted -= count;
      if (last.Removed == 0 && last.Inserted == 0) step.Changes.pop_back();
      return;
    }
    if (last.Inserted == 0 && start == last.Pos) {
      AppendText(step.Bytes, start, finish);
      last.Removed += count;
      return;
    }
    if (last.Inserted == 0 && finish == last.Pos) {
      std::vector<uint8_t> removed;
      AppendText(removed, start, finish);
      step.Bytes.insert(step.Bytes.end() - last.Removed, removed.begin(), removed.end());
      last.Removed += count;
      last.Pos = start;
      return;
    }
  }
  step.Changes.push_back({start, count, 0});
  AppendText(step.Bytes, start, finish);
}

void CloseUndoStep() {
  if (TheHistory.IsOpen) {
    TheHistory.IsOpen = false;
    Step step = std::move(TheHistory.Open);
    step.After = Current();
    const Change* only = step.Changes.size() == 1 ? &step.Changes[0] : nullptr;
    step.Typing = only != nullptr && only->Inserted == 1;
    if (JoinsWord(step)) {
      JoinWord(step);
    } else if (!step.Changes.empty()) {
      PushStep(std::move(step));
      KeepWithinBudget();
    }
  }
  TheHistory.Between = Current();
}

void ClearUndoHistory() {
  if (TheHistory.Holds > 0) return;
  TheHistory.Steps.clear();
  TheHistory.Applied = 0;
  TheHistory.Saved = 0;
  TheHistory.Bytes = 0;
  TheHistory.Open = Step{};
  TheHistory.IsOpen = false;
  TheHistory.Between = Current();
}

void MarkUndoSaved() {
  if (!Recording()) return;
  CloseUndoStep();
  TheHistory.Saved = static_cast<int64_t>(TheHistory.Applied);
}

bool CanUndo() {
  return Recording() &&
         (TheHistory.Applied > 0 || (TheHistory.IsOpen && !TheHistory.Open.Changes.empty()));
}

bool CanRedo() {
  return Recording() && !(TheHistory.IsOpen && !TheHistory.Open.Changes.empty()) &&
         TheHistory.Applied < TheHistory.Steps.size();
}

bool Undo() {
  if (!Recording()) return false;
  CloseUndoStep();
  if (TheHistory.Applied == 0) return false;
  const Step& step = TheHistory.Steps[--TheHistory.Applied];
  TakeBack(step);
  Restore(step.Before);
  return true;
}

bool Redo() {
  if (!CanRedo()) return false;
  CloseUndoStep();
  const Step& step = TheHistory.Steps[TheHistory.Applied++];
  PutBack(step);
  Restore(step.After);
  return true;
}

size_t UndoHistoryBytes() {
  return TheHistory.Bytes + StepBytes(TheHistory.Open);
}

UndoHistoryHold::UndoHistoryHold() : fingerprint_(Fingerprint()) {
  ++TheHistory.Holds;
}

UndoHistoryHold::~UndoHistoryHold() {
  --TheHistory.Holds;
  if (TheHistory.Holds > 0) return;
  if (!Recording() || Fingerprint() != fingerprint_) ClearUndoHistory();
}

}  // namespace editor
