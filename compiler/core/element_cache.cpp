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

struct ElementCacheState {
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
};
ElementCacheState Cache;

uint32_t KeyAfter(const Entry& entry) {
  return entry.Finish << 2 | (entry.Flags >> StateShift & 3);
}

// The entry with key, or Count, searched from Next: a pass starts again, a block is compiled once
// more a little way back. Steps back from Next double until they pass the key; a binary search
// between the last two finds it.
[[gnu::cold]] uint32_t Search(uint32_t key) {
  uint32_t low = 0;
  uint32_t high = Cache.Count;
  if (Cache.Next < Cache.Count && Cache.Log[Cache.Next].Key < key) {
    low = Cache.Next + 1;
  } else {
    high = std::min(Cache.Next, Cache.Count);
    uint32_t step = 1;
    while (step <= high && Cache.Log[high - step].Key >= key) {
      high -= step;
      step *= 2;
    }
    low = step <= high ? high - step + 1 : 0;
  }
  const Entry* entry = std::partition_point(Cache.Log + low, Cache.Log + high,
                                            [key](const Entry& e) { return e.Key < key; });
  return entry < Cache.Log + Cache.Count && entry->Key == key
             ? static_cast<uint32_t>(entry - Cache.Log)
             : Cache.Count;
}

// The entry with key, or Count. Scans mostly go on where they stopped or back up a little.
uint32_t Find(uint32_t key) {
  if (Cache.Next < Cache.Count && Cache.Log[Cache.Next].Key == key) return Cache.Next;
  if (Cache.Next - 1 < Cache.Count && Cache.Log[Cache.Next - 1].Key == key) return Cache.Next - 1;
  if (Cache.Next - 2 < Cache.Count && Cache.Log[Cache.Next - 2].Key == key) return Cache.Next - 2;
  return Search(key);
}

// A name whose lookup may have changed since it was scanned is looked up again.
[[gnu::cold]] void LookUpAgain(Entry& entry) {
  Symbol symbol = FindSymbol();
  entry.Type = symbol.Type;
  entry.Value = symbol.Value;
  entry.Generation = Symbols.SymbolTableGeneration;
}

// The scanner looks names and operators up through the find scratch; every other element
// (a continued string included) starts with a character that it handles itself.
Scratch ScratchOf(const ScannedElement& scanned, uint8_t state) {
  if (state != 0) return ScratchUntouched;
  uint8_t c = SourceByte(scanned.Start);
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
  uint32_t start = entry.Start;
  uint32_t length = entry.Finish - start;
  if (scratch == ScratchName) {
    for (uint32_t i = 0; i < length; i++) {
      Symbols.FindScratch[i] = static_cast<char>(UpperCase(SourceByte(start + i)));
    }
    Symbols.FindScratch[length] = 0;
  } else {
    Symbols.FindScratch[0] = static_cast<char>(SourceByte(start));
    Symbols.FindScratch[1] = length == 2 ? static_cast<char>(SourceByte(start + 1)) : 0;
    Symbols.FindScratch[2] = 0;
  }
}

// The first landmark at entry k or after it, or Count.
uint32_t LandmarkFrom(uint32_t k) {
  const uint32_t* landmark =
      std::lower_bound(Cache.Landmarks, Cache.Landmarks + Cache.LandmarkCount, k);
  return landmark < Cache.Landmarks + Cache.LandmarkCount ? *landmark : Cache.Count;
}

Scratch ScratchLeft(const Entry& entry) {
  return static_cast<Scratch>(entry.Flags >> ScratchShift);
}

// Whether the log may go on: the source is the text it was scanned from. If not, the log starts
// again, and a copy of the new text is kept when it fits.
bool LogContinues(bool continuing) {
  std::string_view source = SourceText();
  size_t length = source.size();
  if (continuing && Cache.Kept && length == Cache.KeptLength &&
      std::memcmp(source.data(), Cache.KeptSource, length) == 0) {
    return true;
  }
  Cache.Kept = length < KeptSourceLimit;
  if (Cache.Kept) {
    std::memcpy(Cache.KeptSource, source.data(), length);
    Cache.KeptLength = static_cast<uint32_t>(length);
  }
  return false;
}

}  // namespace

ElementCacheScope::ElementCacheScope(bool continuing) {
  if (!LogContinues(continuing)) {
    Cache.Count = 0;
    Cache.LandmarkCount = 0;
  }
  Cache.Next = 0;
  Cache.Active = true;
}

ElementCacheScope::~ElementCacheScope() {
  Cache.Active = false;
}

std::optional<Element> ReplayElement() {
  if (!Cache.Active || Scanner.ScanPosition >= PositionLimit) return std::nullopt;
  uint32_t k = Find(Scanner.ScanPosition << 2 | Scanner.StringState);
  if (k == Cache.Count) return std::nullopt;
  Entry& entry = Cache.Log[k];
  // Only the scan of a documentation comment copies it to the output.
  if (Scanner.DocEcho && (entry.Flags & DocCommentFlag) != 0) return std::nullopt;
  Scratch scratch = ScratchLeft(entry);
  if (scratch != ScratchUntouched) RestoreScratch(entry, scratch);
  // Operators are automatic symbols, whose lookup never changes; a name's may.
  if (scratch == ScratchName && entry.Generation != Symbols.SymbolTableGeneration) {
    LookUpAgain(entry);
  }
  if (entry.Flags & DocCommentFlag) Scanner.DocCommentSeen = true;
  Scanner.StringState = entry.Flags >> StateShift & 3;
  Interface.ErrorStart = entry.Start;
  Interface.ErrorFinish = entry.Finish;
  Scanner.ScanPosition = entry.Finish;
  Cache.Next = k + 1;
  return Element{entry.Type, entry.Value, (entry.Flags & EndOfFileFlag) != 0};
}

void SkipToLandmark(void (*remember)(uint32_t position, uint8_t state)) {
  if (!Cache.Active || Scanner.ScanPosition >= PositionLimit) return;
  uint32_t first = Find(Scanner.ScanPosition << 2 | Scanner.StringState);
  uint32_t landmark = first < Cache.Count ? LandmarkFrom(first) : Cache.Count;
  if (landmark <= first) return;
  uint32_t last = landmark - 1;
  for (uint32_t k = last - first > 3 ? last - 3 : first; k <= last; k++) {
    remember(Cache.Log[k].Key >> 2, Cache.Log[k].Key & 3);
  }
  for (uint32_t k = last + 1; k-- > first;) {
    if (ScratchLeft(Cache.Log[k]) == ScratchUntouched) continue;
    RestoreScratch(Cache.Log[k], ScratchLeft(Cache.Log[k]));
    break;
  }
  Scanner.StringState = Cache.Log[last].Flags >> StateShift & 3;
  Interface.ErrorStart = Cache.Log[last].Start;
  Interface.ErrorFinish = Cache.Log[last].Finish;
  Scanner.ScanPosition = Cache.Log[last].Finish;
  Cache.Next = landmark;
}

void RecordElement(uint32_t position, uint8_t state, const ScannedElement& scanned,
                   bool docComment) {
  if (!Cache.Active || Cache.Count == Capacity || Cache.LandmarkCount == LandmarkCapacity ||
      scanned.Finish >= PositionLimit) {
    return;
  }
  uint32_t key = position << 2 | state;
  // Only an element that continues the run is kept; the end of the source ends it.
  bool continues = Cache.Count == 0 ? key == 0
                                    : KeyAfter(Cache.Log[Cache.Count - 1]) == key &&
                                          Cache.Log[Cache.Count - 1].Key < key;
  if (!continues) return;
  uint8_t flags = static_cast<uint8_t>(
      (scanned.Result.EndOfFile ? EndOfFileFlag : 0) | (docComment ? DocCommentFlag : 0) |
      Scanner.StringState << StateShift | ScratchOf(scanned, state) << ScratchShift);
  if (scanned.Result.Type == TypeBlock || docComment || scanned.Result.EndOfFile) {
    Cache.Landmarks[Cache.LandmarkCount++] = Cache.Count;
  }
  Cache.Log[Cache.Count++] = {key,
                              scanned.Start,
                              scanned.Finish,
                              scanned.Result.Value,
                              Symbols.SymbolTableGeneration,
                              scanned.Result.Type,
                              flags};
  Cache.Next = Cache.Count;
}

}  // namespace compiler
