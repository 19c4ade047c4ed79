#include "compiler/core/element_cache.h"

#include <algorithm>
#include <cstring>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"

namespace compiler {

namespace {

// Room for the elements of about 2 MB of source, and for the landmarks among them (block
// designators, documentation comments); the elements beyond are scanned every time.
constexpr uint32_t Capacity = 1u << 19;
constexpr uint32_t LandmarkCapacity = 1u << 16;
// The elements of a source of at most this many bytes stay in the cache from Compile1 to Compile2
// as long as the text is the same.
constexpr uint32_t KeptSourceLimit = 1u << 21;
// An element is known by its position and the string state before it, as position * 4 + state.
constexpr uint32_t PositionLimit = 1u << 30;

// What the element's scan left in the find scratch.
enum Scratch : uint8_t { ScratchUntouched, ScratchName, ScratchOperator };

// Flags: bit 0 end of file, bit 1 documentation comment met, bits 2-3 the string state after the
// element, bits 4-5 the scratch left.
constexpr uint8_t EndOfFileFlag = 1;
constexpr uint8_t DocCommentFlag = 2;
constexpr uint32_t StateShift = 2;
constexpr uint32_t ScratchShift = 4;

// Each element was scanned where the one before it ended, with the string state that one left;
// the first at position 0 with no string open. So the log holds an unbroken run of elements from
// the start of the source, in increasing order of their keys.
struct Entry {
  uint32_t Key;
  uint32_t Start;
  uint32_t Finish;
  uint32_t Value;
  uint32_t Generation;  // the symbol table its name was looked up in
  uint8_t Type;
  uint8_t Flags;
};

Entry Log[Capacity];
uint32_t Count;
// The entries a search for block designators must read one by one, in order.
uint32_t Landmarks[LandmarkCapacity];
uint32_t LandmarkCount;
uint32_t Next;  // the entry the scan normally reaches next
bool Active;
// The text the log was scanned from, when it is kept for the next entry point.
uint8_t KeptSource[KeptSourceLimit];
uint32_t KeptLength;
bool Kept;

uint32_t KeyAfter(const Entry& entry) {
  return entry.Finish << 2 | (entry.Flags >> StateShift & 3);
}

// The entry with key, or Count, searched from Next: a pass starts again, a block is compiled once
// more a little way back. Steps back from Next double until they pass the key; a binary search
// between the last two finds it.
[[gnu::cold]] uint32_t Search(uint32_t key) {
  uint32_t low = 0;
  uint32_t high = Count;
  if (Next < Count && Log[Next].Key < key) {
    low = Next + 1;
  } else {
    high = std::min(Next, Count);
    uint32_t step = 1;
    while (step <= high && Log[high - step].Key >= key) {
      high -= step;
      step *= 2;
    }
    low = step <= high ? high - step + 1 : 0;
  }
  const Entry* entry =
      std::partition_point(Log + low, Log + high, [key](const Entry& e) { return e.Key < key; });
  return entry < Log + Count && entry->Key == key ? static_cast<uint32_t>(entry - Log) : Count;
}

// The entry with key, or Count. Scans mostly go on where they stopped or back up a little.
uint32_t Find(uint32_t key) {
  if (Next < Count && Log[Next].Key == key) return Next;
  if (Next - 1 < Count && Log[Next - 1].Key == key) return Next - 1;
  if (Next - 2 < Count && Log[Next - 2].Key == key) return Next - 2;
  return Search(key);
}

// A name whose lookup may have changed since it was scanned is looked up again.
[[gnu::cold]] void LookUpAgain(Entry& entry) {
  Symbol symbol = FindSymbol();
  entry.Type = symbol.Type;
  entry.Value = symbol.Value;
  entry.Generation = SymbolTableGeneration;
}

bool IsNameStart(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The scanner looks names and operators up through the find scratch; every other element
// (a continued string included) starts with a character that it handles itself.
Scratch ScratchOf(const ScannedElement& scanned, uint8_t state) {
  if (state != 0) return ScratchUntouched;
  uint8_t c = Interface.Source[scanned.Start];
  if (IsNameStart(c)) return ScratchName;
  if (c == 0 || c == '\r' || c == '\'' || c == '"' || c == '%' || c == '$' ||
      (c >= '0' && c <= '9')) {
    return ScratchUntouched;
  }
  return ScratchOperator;
}

// The scratch as the scan left it: the upper-cased name, or the operator's characters (a
// single-character operator after its two-character lookup failed), NUL-terminated.
void RestoreScratch(const Entry& entry, Scratch scratch) {
  const uint8_t* text = Interface.Source + entry.Start;
  uint32_t length = entry.Finish - entry.Start;
  if (scratch == ScratchName) {
    for (uint32_t i = 0; i < length; i++) {
      uint8_t c = text[i];
      FindScratch[i] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    FindScratch[length] = 0;
  } else {
    FindScratch[0] = static_cast<char>(text[0]);
    FindScratch[1] = length == 2 ? static_cast<char>(text[1]) : 0;
    FindScratch[2] = 0;
  }
}

// The first landmark at entry k or after it, or Count.
uint32_t LandmarkFrom(uint32_t k) {
  const uint32_t* landmark = std::lower_bound(Landmarks, Landmarks + LandmarkCount, k);
  return landmark < Landmarks + LandmarkCount ? *landmark : Count;
}

Scratch ScratchLeft(const Entry& entry) {
  return static_cast<Scratch>(entry.Flags >> ScratchShift);
}

// Whether the log may go on: the source is the text it was scanned from. If not, the log starts
// again, and a copy of the new text is kept when it fits.
bool LogContinues(bool continuing) {
  const char* source = reinterpret_cast<const char*>(Interface.Source);
  size_t length = std::strlen(source);
  if (continuing && Kept && length == KeptLength && std::memcmp(source, KeptSource, length) == 0) {
    return true;
  }
  Kept = length < KeptSourceLimit;
  if (Kept) {
    std::memcpy(KeptSource, source, length);
    KeptLength = static_cast<uint32_t>(length);
  }
  return false;
}

}  // namespace

ElementCacheScope::ElementCacheScope(bool continuing) {
  if (!LogContinues(continuing)) {
    Count = 0;
    LandmarkCount = 0;
  }
  Next = 0;
  Active = true;
}

ElementCacheScope::~ElementCacheScope() {
  Active = false;
}

std::optional<Element> ReplayElement() {
  if (!Active || ScanPosition >= PositionLimit) return std::nullopt;
  uint32_t k = Find(ScanPosition << 2 | StringState);
  if (k == Count) return std::nullopt;
  Entry& entry = Log[k];
  // Only the scan of a documentation comment copies it to the output.
  if (DocEcho && (entry.Flags & DocCommentFlag) != 0) return std::nullopt;
  Scratch scratch = ScratchLeft(entry);
  if (scratch != ScratchUntouched) RestoreScratch(entry, scratch);
  // Operators are automatic symbols, whose lookup never changes; a name's may.
  if (scratch == ScratchName && entry.Generation != SymbolTableGeneration) LookUpAgain(entry);
  if (entry.Flags & DocCommentFlag) DocCommentSeen = true;
  StringState = entry.Flags >> StateShift & 3;
  Interface.ErrorStart = entry.Start;
  Interface.ErrorFinish = entry.Finish;
  ScanPosition = entry.Finish;
  Next = k + 1;
  return Element{entry.Type, entry.Value, (entry.Flags & EndOfFileFlag) != 0};
}

void SkipToLandmark(void (*remember)(uint32_t position, uint8_t state)) {
  if (!Active || ScanPosition >= PositionLimit) return;
  uint32_t first = Find(ScanPosition << 2 | StringState);
  uint32_t landmark = first < Count ? LandmarkFrom(first) : Count;
  if (landmark <= first) return;
  uint32_t last = landmark - 1;
  for (uint32_t k = last - first > 3 ? last - 3 : first; k <= last; k++) {
    remember(Log[k].Key >> 2, Log[k].Key & 3);
  }
  for (uint32_t k = last + 1; k-- > first;) {
    if (ScratchLeft(Log[k]) == ScratchUntouched) continue;
    RestoreScratch(Log[k], ScratchLeft(Log[k]));
    break;
  }
  StringState = Log[last].Flags >> StateShift & 3;
  Interface.ErrorStart = Log[last].Start;
  Interface.ErrorFinish = Log[last].Finish;
  ScanPosition = Log[last].Finish;
  Next = landmark;
}

void RecordElement(uint32_t position, uint8_t state, const ScannedElement& scanned,
                   bool docComment) {
  if (!Active || Count == Capacity || LandmarkCount == LandmarkCapacity ||
      scanned.Finish >= PositionLimit) {
    return;
  }
  uint32_t key = position << 2 | state;
  // Only an element that continues the run is kept; the end of the source ends it.
  bool continues =
      Count == 0 ? key == 0 : KeyAfter(Log[Count - 1]) == key && Log[Count - 1].Key < key;
  if (!continues) return;
  uint8_t flags = static_cast<uint8_t>(
      (scanned.Result.EndOfFile ? EndOfFileFlag : 0) | (docComment ? DocCommentFlag : 0) |
      StringState << StateShift | ScratchOf(scanned, state) << ScratchShift);
  if (scanned.Result.Type == TypeBlock || docComment || scanned.Result.EndOfFile) {
    Landmarks[LandmarkCount++] = Count;
  }
  Log[Count++] = {key,
                  scanned.Start,
                  scanned.Finish,
                  scanned.Result.Value,
                  SymbolTableGeneration,
                  scanned.Result.Type,
                  flags};
  Next = Count;
}

}  // namespace compiler
