/*
 * Packs named values into one byte area and finds them again by name. The name travels through the
 * shared scratch buffers: entering reads EntryScratch, lookup reads FindScratch, and
 * CopyFindToEntry links the two. ResetSymbols has to run first, because zeroed bucket heads would
 * lead to node 0 instead of meaning empty.
 */
#include "compiler/core/symbol_table.h"

#include <cstring>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/symbol_types.h"
#include "compiler/core/text_output.h"

namespace compiler {

SymbolTableState Symbols;

namespace {

// The hash index beside the table speeds up lookups without changing their result: a name gets a
// node only for its first entry, so the first entry still wins, and nodes are pushed in table
// order, so truncating the table pops them from the end.
constexpr uint16_t NoNode = 0xFFFF;

// FNV-1a over the name bytes, reduced to a bucket number.
uint32_t HashName(const uint8_t* name, uint32_t length) {
  uint32_t hash = 2166136261u;
  for (uint32_t i = 0; i < length; i++) hash = (hash ^ name[i]) * 16777619u;
  return hash % SymbolBucketCount;
}

// Stops at 31 even without a NUL, so the length fits the five header bits.
uint32_t NameLength(const char* scratch) {
  uint32_t n = 0;
  while (n < ScratchSize - 1 && scratch[n] != 0) n++;
  return n;
}

bool EntryHasName(uint32_t offset, const uint8_t* name, uint32_t length) {
  return (Symbols.SymbolTable[offset] & 0x1F) == length &&
         std::memcmp(&Symbols.SymbolTable[offset + 1], name, length) == 0;
}

// The first entry of a name, or NoNode.
uint16_t FindEntry(const uint8_t* name, uint32_t length, uint32_t bucket) {
  for (uint16_t node = Symbols.BucketHead[bucket]; node != NoNode;
       node = Symbols.Nodes[node].Next) {
    // The result is a table offset, not a node number; offsets stay below 32768, so none equals
    // NoNode.
    if (EntryHasName(Symbols.Nodes[node].Offset, name, length)) return Symbols.Nodes[node].Offset;
  }
  return NoNode;
}

void IndexEntry(uint32_t offset, uint32_t length) {
  const uint8_t* name = &Symbols.SymbolTable[offset + 1];
  uint32_t bucket = HashName(name, length);
  // A repeated name keeps its bytes in the table but gets no node, so lookups cannot reach it.
  if (FindEntry(name, length, bucket) != NoNode) return;
  Symbols.Nodes[Symbols.NodeCount] = {static_cast<uint16_t>(offset), Symbols.BucketHead[bucket],
                                      static_cast<uint16_t>(bucket)};
  Symbols.BucketHead[bucket] = static_cast<uint16_t>(Symbols.NodeCount++);
}

// Zero needs no bytes and 0x1234 needs two. Testing the count first avoids a shift by 32, which is
// undefined.
uint32_t ValueByteCount(uint32_t value) {
  uint32_t count = 0;
  while (count < 4 && (value >> (8 * count)) != 0) count++;
  return count;
}

}  // namespace

void ResetSymbols() {
  Symbols.SymbolTableEnd = 0;
  // Counts on rather than restarting, so a lookup remembered from before the reset does not look
  // current.
  Symbols.SymbolTableGeneration++;
  Symbols.NodeCount = 0;
  std::memset(Symbols.BucketHead, 0xFF, sizeof Symbols.BucketHead);
  for (const AutoSymbol& symbol : AutoSymbols) {
    std::strncpy(Symbols.EntryScratch, symbol.Name, ScratchSize - 1);
    EnterSymbol(symbol.Type, symbol.Value);
  }
}

void EnterSymbol(uint8_t type, uint32_t value) {
  uint32_t length = NameLength(Symbols.EntryScratch);
  uint32_t valueBytes = ValueByteCount(value);
  // The longest entry takes 1 + 31 + 4 + 1 = 37 bytes, so one starting at 32730 ends at 32767,
  // inside the table.
  if (Symbols.SymbolTableEnd > SymbolTableFullMark) ErrorAbort("Symbol table is full");
  uint32_t offset = Symbols.SymbolTableEnd;
  // ABC with value 0x1234 becomes 0x43, the three letters, 0x12, 0x34 and the type: seven bytes.
  uint8_t* entry = &Symbols.SymbolTable[offset];
  *entry++ = static_cast<uint8_t>(length + 32 * valueBytes);
  std::memcpy(entry, Symbols.EntryScratch, length);
  entry += length;
  for (uint32_t i = valueBytes; i > 0; i--) *entry++ = static_cast<uint8_t>(value >> (8 * (i - 1)));
  *entry++ = type;
  Symbols.SymbolTableEnd = static_cast<uint32_t>(entry - Symbols.SymbolTable);
  Symbols.SymbolTableGeneration++;
  IndexEntry(offset, length);
}

void EnterListedSymbol(uint8_t type, uint32_t value) {
  ListSymbol(type, value);
  EnterSymbol(type, value);
}

Symbol FindSymbol() {
  const uint8_t* name = reinterpret_cast<const uint8_t*>(Symbols.FindScratch);
  uint32_t length = NameLength(Symbols.FindScratch);
  uint16_t offset = FindEntry(name, length, HashName(name, length));
  if (offset == NoNode) return {TypeUndefined, 0};
  uint32_t valueBytes = Symbols.SymbolTable[offset] >> 5;
  const uint8_t* bytes = &Symbols.SymbolTable[offset + 1 + length];
  uint32_t value = 0;
  // Bytes 0x12 and 0x34 fold back into 0x1234; with no value bytes the result stays 0.
  for (uint32_t i = 0; i < valueBytes; i++) value = value << 8 | bytes[i];
  return {bytes[valueBytes], value};
}

void CopyFindToEntry() {
  std::memcpy(Symbols.EntryScratch, Symbols.FindScratch, ScratchSize);
}

void AppendFindQualifier(uint8_t byte) {
  uint32_t length = NameLength(Symbols.FindScratch);
  Symbols.FindScratch[length] = static_cast<char>(byte);
  Symbols.FindScratch[length + 1] = 0;
}

void RestoreSymbolTableEnd(uint32_t end) {
  // The last node is the head of its bucket, so putting its Next back undoes the push. The end
  // must be an entry boundary.
  while (Symbols.NodeCount > 0 && Symbols.Nodes[Symbols.NodeCount - 1].Offset >= end) {
    const SymbolIndexNode& node = Symbols.Nodes[--Symbols.NodeCount];
    Symbols.BucketHead[node.Bucket] = node.Next;
  }
  Symbols.SymbolTableEnd = end;
  Symbols.SymbolTableGeneration++;
}

}  // namespace compiler
