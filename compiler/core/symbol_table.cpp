#include "compiler/core/symbol_table.h"

#include <cstring>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/symbol_types.h"
#include "compiler/core/text_output.h"

namespace compiler {

uint8_t SymbolTable[SymbolTableSize];
uint32_t SymbolTableEnd;
uint32_t SymbolTableGeneration;
char FindScratch[ScratchSize];
char EntryScratch[ScratchSize];

namespace {

// A hash index beside the table speeds up lookups without changing their result: a name gets a
// node only for its first entry, so the first entry still wins, and nodes are pushed in table
// order, so truncating the table pops them from the end.
constexpr uint32_t BucketCount = 4096;
constexpr uint32_t MaxEntries = SymbolTableSize / 3;  // the smallest entry is 3 bytes
constexpr uint16_t NoNode = 0xFFFF;

struct IndexNode {
  uint16_t Offset;  // the entry's position in SymbolTable
  uint16_t Next;    // next node of the same bucket
  uint16_t Bucket;
};

uint16_t BucketHead[BucketCount];
IndexNode Nodes[MaxEntries];
uint32_t NodeCount;

uint32_t HashName(const uint8_t* name, uint32_t length) {
  uint32_t hash = 2166136261u;
  for (uint32_t i = 0; i < length; i++) hash = (hash ^ name[i]) * 16777619u;
  return hash % BucketCount;
}

uint32_t NameLength(const char* scratch) {
  uint32_t n = 0;
  while (n < ScratchSize - 1 && scratch[n] != 0) n++;
  return n;
}

bool EntryHasName(uint32_t offset, const uint8_t* name, uint32_t length) {
  return (SymbolTable[offset] & 0x1F) == length &&
         std::memcmp(&SymbolTable[offset + 1], name, length) == 0;
}

// The first entry of a name, or NoNode.
uint16_t FindEntry(const uint8_t* name, uint32_t length, uint32_t bucket) {
  for (uint16_t node = BucketHead[bucket]; node != NoNode; node = Nodes[node].Next) {
    if (EntryHasName(Nodes[node].Offset, name, length)) return Nodes[node].Offset;
  }
  return NoNode;
}

void IndexEntry(uint32_t offset, uint32_t length) {
  const uint8_t* name = &SymbolTable[offset + 1];
  uint32_t bucket = HashName(name, length);
  if (FindEntry(name, length, bucket) != NoNode) return;
  Nodes[NodeCount] = {static_cast<uint16_t>(offset), BucketHead[bucket],
                      static_cast<uint16_t>(bucket)};
  BucketHead[bucket] = static_cast<uint16_t>(NodeCount++);
}

uint32_t ValueByteCount(uint32_t value) {
  uint32_t count = 0;
  while (count < 4 && (value >> (8 * count)) != 0) count++;
  return count;
}

}  // namespace

void ResetSymbols() {
  SymbolTableEnd = 0;
  SymbolTableGeneration++;
  NodeCount = 0;
  std::memset(BucketHead, 0xFF, sizeof BucketHead);
  for (const AutoSymbol& symbol : AutoSymbols) {
    std::strncpy(EntryScratch, symbol.Name, ScratchSize - 1);
    EnterSymbol(symbol.Type, symbol.Value);
  }
}

void EnterSymbol(uint8_t type, uint32_t value) {
  uint32_t length = NameLength(EntryScratch);
  uint32_t valueBytes = ValueByteCount(value);
  if (SymbolTableEnd > SymbolTableFullMark) ErrorAbort("Symbol table is full");
  uint32_t offset = SymbolTableEnd;
  uint8_t* entry = &SymbolTable[offset];
  *entry++ = static_cast<uint8_t>(length + 32 * valueBytes);
  std::memcpy(entry, EntryScratch, length);
  entry += length;
  for (uint32_t i = valueBytes; i > 0; i--) *entry++ = static_cast<uint8_t>(value >> (8 * (i - 1)));
  *entry++ = type;
  SymbolTableEnd = static_cast<uint32_t>(entry - SymbolTable);
  SymbolTableGeneration++;
  IndexEntry(offset, length);
}

void EnterListedSymbol(uint8_t type, uint32_t value) {
  ListSymbol(type, value);
  EnterSymbol(type, value);
}

Symbol FindSymbol() {
  const uint8_t* name = reinterpret_cast<const uint8_t*>(FindScratch);
  uint32_t length = NameLength(FindScratch);
  uint16_t offset = FindEntry(name, length, HashName(name, length));
  if (offset == NoNode) return {TypeUndefined, 0};
  uint32_t valueBytes = SymbolTable[offset] >> 5;
  const uint8_t* bytes = &SymbolTable[offset + 1 + length];
  uint32_t value = 0;
  for (uint32_t i = 0; i < valueBytes; i++) value = value << 8 | bytes[i];
  return {bytes[valueBytes], value};
}

void CopyFindToEntry() {
  std::memcpy(EntryScratch, FindScratch, ScratchSize);
}

void AppendFindQualifier(uint8_t byte) {
  uint32_t length = NameLength(FindScratch);
  FindScratch[length] = static_cast<char>(byte);
  FindScratch[length + 1] = 0;
}

void RestoreSymbolTableEnd(uint32_t end) {
  while (NodeCount > 0 && Nodes[NodeCount - 1].Offset >= end) {
    const IndexNode& node = Nodes[--NodeCount];
    BucketHead[node.Bucket] = node.Next;
  }
  SymbolTableEnd = end;
  SymbolTableGeneration++;
}

}  // namespace compiler
