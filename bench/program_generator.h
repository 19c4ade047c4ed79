// Generated sources for the compile and scanner benchmarks: large KASM2 programs whose labels and
// constants grow with their size, and a Brel2 program whose object nearly fills the runtime
// memory. Lines end with CR, as the compiler reads them.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// The largest KASM2 program: 1 MB of source with the 1,023 global labels the DAT assembler allows,
// whose symbols nearly fill the symbol table. Smaller programs get the same share of labels and
// constants as of source bytes.
constexpr uint32_t KasmFullSize = 1048576;
constexpr uint32_t KasmFullGlobalLabels = 1023;
constexpr uint32_t KasmFullConstants = 780;

struct KasmShape {
  uint32_t Size;          // source bytes, within a line of this
  uint32_t GlobalLabels;  // one per section of hub code, each with one local label
  uint32_t Constants;     // CON constants beside the eight register names
};

// The shape of a program of size bytes, scaled from the full one.
KasmShape KasmShapeOfSize(uint32_t size);

// Hub code in sections, each opened by a global label: instructions with constant and label
// expressions, a loop on a local label, calls to the next section, and long, word and byte data;
// CON blocks between the DAT blocks define the constants.
std::string GenerateKasmProgram(const KasmShape& shape);

// A Brel2 object whose methods call each other, their bodies in turn straight code, a loop around
// an IF, a CASE holding an IF, and REPEAT, IF and CASE nested three deep, with LOOKUP, STRING,
// method pointers and the variables of a VAR and a DAT block. methods (at most 255) sets its
// size.
std::string GenerateBrelProgram(uint32_t methods);

// Methods that bring the Brel2 object near to the 32 KB the chip's memory holds at run time.
constexpr uint32_t BrelNearLimitMethods = 217;

}  // namespace bench
