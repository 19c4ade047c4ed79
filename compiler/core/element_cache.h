// The elements of the source as scanned so far, in source order. Every pass reads the source
// again from its start, and the method compiler reads each block again until its size settles
// and passes over constructs before compiling them, so most elements are read many times. The
// cache hands an element read before back with every effect its scan had: the element, its span
// and the scan position after it, the string state, the find scratch, a documentation comment
// met on the way and, for a name, the lookup as the symbol table gives it now.
#pragma once

#include <cstdint>
#include <optional>

#include "compiler/core/scanner.h"

namespace compiler {

// An element with its source span.
struct ScannedElement {
  Element Result;
  uint32_t Start;
  uint32_t Finish;
};

// The cache works only while an entry point runs, whose source cannot change meanwhile. Each
// compile starts it empty; a continuing one (Compile2) goes on with what the one before (its
// Compile1) left when the text is still the same. Routines driven outside the entry points
// (tests) always scan.
class ElementCacheScope {
 public:
  explicit ElementCacheScope(bool continuing);
  ~ElementCacheScope();
  ElementCacheScope(const ElementCacheScope&) = delete;
  ElementCacheScope& operator=(const ElementCacheScope&) = delete;
};

// The element read before at ScanPosition with the current StringState, its effects replayed;
// none when there is no such element, or when it passes a documentation comment while they are
// echoed: that takes its scan.
std::optional<Element> ReplayElement();
// Moves the scan over the elements read before from ScanPosition up to the next block
// designator, element with a documentation comment or end of the source, which are left to be
// read, as if each had been read: remember is given the scan position and string state before each
// of the last four, as GetElement saves them for backing up. Their name lookups are not made again:
// a search for a designator needs none of them.
void SkipToLandmark(void (*remember)(uint32_t position, uint8_t state));
// Keeps the element just scanned at position with the string state state; StringState is the
// state it left, and docComment tells that its scan met a documentation comment.
void RecordElement(uint32_t position, uint8_t state, const ScannedElement& scanned,
                   bool docComment);

}  // namespace compiler
