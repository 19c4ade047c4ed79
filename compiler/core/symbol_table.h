// The symbol table: variable-length entries packed into a fixed byte area, searched from the
// start so that the first entry of a name wins.
#pragma once

#include <array>
#include <cstdint>

namespace compiler {

constexpr uint32_t SymbolTableSize = 32768;
constexpr uint32_t SymbolTableFullMark = 32730;  // beyond this end position no entry is added
constexpr uint32_t ScratchSize = 32;
constexpr uint32_t AutoSymbolCount = 624;

struct Symbol {
  uint8_t Type;
  uint32_t Value;
};

// The hash index beside the table: a name's first entry, found through its bucket.
constexpr uint32_t SymbolBucketCount = 4096;
constexpr uint32_t SymbolIndexLimit = SymbolTableSize / 3;  // the smallest entry is 3 bytes
struct SymbolIndexNode {
  uint16_t Offset;  // the entry's position in SymbolTable
  uint16_t Next;    // next node of the same bucket
  uint16_t Bucket;
};

struct SymbolTableState {
  // Entry format: header (length bits 0-4, value-byte count bits 5-7), name bytes, value bytes
  // most significant first, type byte.
  uint8_t SymbolTable[SymbolTableSize];
  uint32_t SymbolTableEnd;
  // Changes whenever an entry is added or removed, so that a lookup remembered with it is known
  // to be still valid while it stays the same.
  uint32_t SymbolTableGeneration;
  // The scanner leaves the name it last looked up in FindScratch; EnterSymbol takes its name
  // from EntryScratch. Both are NUL-terminated.
  char FindScratch[ScratchSize];
  char EntryScratch[ScratchSize];
  // The index, which only symbol_table.cpp reads and writes.
  uint16_t BucketHead[SymbolBucketCount];
  SymbolIndexNode Nodes[SymbolIndexLimit];
  uint32_t NodeCount;
};
extern SymbolTableState Symbols;

void ResetSymbols();
void EnterSymbol(uint8_t type, uint32_t value);
// Writes the symbol's listing line first, then enters it: for every symbol the source defines.
void EnterListedSymbol(uint8_t type, uint32_t value);
Symbol FindSymbol();

// Copies the find scratch into the entry scratch, so that the name just scanned can be defined.
void CopyFindToEntry();
// Appends one qualifier byte to the NUL-terminated name in the find scratch (room is guaranteed
// by the name-length rules: source names hold at most 30 characters).
void AppendFindQualifier(uint8_t byte);

// Truncates the table back to an end position saved earlier, dropping every later symbol.
void RestoreSymbolTableEnd(uint32_t end);

// One row of the automatic table, entered in order by ResetSymbols.
struct AutoSymbol {
  const char* Name;
  uint32_t Value;
  uint8_t Type;
};
// A std::array so that auto_symbols.cpp can assemble it at compile time from its groups and the
// instruction table (each instruction row written once).
extern const std::array<AutoSymbol, AutoSymbolCount> AutoSymbols;

}  // namespace compiler
