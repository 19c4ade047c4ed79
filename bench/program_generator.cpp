#include "bench/program_generator.h"

#include <cstdio>
#include <string>

namespace bench {

namespace {

// ---- Names.

std::string Numbered(char prefix, uint32_t n) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%04u", prefix, n);
  return name;
}

std::string Named(char prefix, uint32_t n) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%u", prefix, n);
  return name;
}

std::string Line(const std::string& text) {
  return text + "\r";
}

// ---- KASM2.

constexpr uint32_t RegisterCount = 8;
constexpr uint32_t SectionsPerConBlock = 16;
constexpr uint32_t MinimumConstants = 16;

std::string Label(uint32_t n) {
  return Numbered('g', n);
}
std::string Constant(uint32_t n) {
  return Numbered('k', n);
}
std::string Register(uint32_t n) {
  return Named('r', n % RegisterCount);
}

// Every eighth constant, from the fifth on, is a floating-point one.
bool IsFloatConstant(uint32_t n) {
  return n % 8 == 5;
}
// The integer constant n, or its neighbour below when n is a floating-point one.
std::string IntConstant(uint32_t n) {
  return Constant(IsFloatConstant(n) ? n - 1 : n);
}

// The definitions of constants first .. last - 1: an enumeration, a floating-point value, two on
// one line, and values built from earlier constants, all integer values within 1 .. 255.
std::string ConstantLines(uint32_t first, uint32_t last, bool withRegisters) {
  std::string text = Line("CON");
  if (withRegisters) {
    std::string registers;
    for (uint32_t r = 0; r < RegisterCount; r++) {
      registers += (r == 0 ? "  " : ", ") + Register(r) + " = $1E" + std::to_string(r);
    }
    text += Line(registers);
  }
  for (uint32_t n = first; n < last; n++) {
    if (n == 1) {
      text += Line("  " + Constant(n) + " = 17");
    } else if (n % 8 == 0 && n + 2 < last) {
      text += Line("  #(" + IntConstant(n - 1) + " & 7) + 1, " + Constant(n) + ", " +
                   Constant(n + 1) + "[2], " + Constant(n + 2));
      n += 2;
    } else if (IsFloatConstant(n)) {
      text += Line("  " + Constant(n) + " = PI / 4.0 + 0.25   ' a floating-point value");
    } else if (n % 8 == 3 && n + 1 < last) {
      text += Line("  " + Constant(n) + " = " + IntConstant(n - 1) + " ^ $5A | 1, " +
                   Constant(n + 1) + " = (" + Constant(n) + " << 2) & $FF | 1");
      n++;
    } else {
      text += Line("  " + Constant(n) + " = (" + IntConstant(n - 1) + " + " +
                   IntConstant((n + 1) / 2) + " * 3) & $FF | 1");
    }
  }
  return text + Line("DAT");
}

// The values a section line is built from.
struct LineValues {
  std::string A, B;   // registers
  std::string C, D;   // integer constants
  std::string N;      // 0 .. 15
  std::string Other;  // any global label
  std::string Next;   // the next section's label
};

LineValues ValuesFor(const KasmShape& shape, uint32_t section, uint32_t line) {
  uint32_t constants = shape.Constants;
  return {Register(section + line),
          Register(section + 3 * line + 1),
          IntConstant((section * 5 + line * 11) % constants + 1),
          IntConstant((section * 3 + line * 7) % constants + 1),
          std::to_string((section + line) % 16),
          Label((section * 7 + line) % shape.GlobalLabels + 1),
          Label((section + 1) % shape.GlobalLabels + 1)};
}

// A line after the first of a section (which carries the section's label); the second of them
// carries the local label. Every line emits a multiple of four bytes, so the relative branches
// stay long-aligned.
std::string SectionLine(const KasmShape& shape, uint32_t section, uint32_t line) {
  const LineValues v = ValuesFor(shape, section, line);
  constexpr uint32_t Templates = 20;
  switch ((line - 1) % Templates) {
    case 0:
      return "        MOV     " + v.B + ", ##$1_0000 + " + v.C + " * 16";
    case 1:
      return (line == 2 ? ".l" : "  ") + std::string("      ADD     ") + v.A + ", " + v.B + " WC";
    case 2:
      return "        SUB     " + v.B + ", #(" + v.C + " + " + v.N + ") & $1FF WZ";
    case 3:
      return "  if_nz JMP     #.l";
    case 4:
      return "        RDLONG  " + v.A + ", ##@" + v.Other + " + " + v.N + " * 4";
    case 5:
      return "        WRLONG  " + v.A + ", PTRA[" + v.N + "]";
    case 6:
      return "        SHL     " + v.A + ", #" + v.C + " & 31";
    case 7:
      return "        TESTB   " + v.B + ", #" + v.N + " WC";
    case 8:
      return "  if_c  CALL    #" + v.Next;
    case 9:
      return "        CMP     " + v.A + ", #" + v.C + " WCZ";
    case 10:
      return "        DJNZ    " + v.B + ", #.l";
    case 11:
      return "        LONG    " + v.C + " * 4 + " + v.D + ", @" + v.Other + ", $1234_5678 ^ " + v.N;
    case 12:
      return "        WORD    " + v.C + " + 1, $FFFF & " + v.D + " << 4";
    case 13:
      return "        BYTE    \"ok\", " + v.C + ", 0";
    case 14:
      return "        ALIGNL";
    case 15:
      return "        ' " + v.A + " counts the calls of " + v.Other;
    case 16:
      return "        AND     " + v.A + ", #$1F0 WZ";
    case 17:
      return "        OR      " + v.B + ", " + v.A;
    case 18:
      return "  if_z  XOR     " + v.A + ", #" + v.C;
    default:
      return "        RET";
  }
}

// A section (counted from 0) fills the source up to end bytes.
void AppendSection(std::string& text, const KasmShape& shape, uint32_t section, uint64_t end) {
  const LineValues v = ValuesFor(shape, section, 0);
  text += Line(Label(section + 1) + "   MOV     " + v.A + ", #" + v.C + " & $FF");
  for (uint32_t line = 1; line < 3 || text.size() < end; line++) {
    text += Line(SectionLine(shape, section, line));
  }
}

// The first constant that the CON block before a section defines.
uint32_t FirstConstantOf(const KasmShape& shape, uint32_t section) {
  return static_cast<uint32_t>(uint64_t{section} * shape.Constants / shape.GlobalLabels) + 1;
}

// ---- Brel2.

constexpr uint32_t PubMethods = 4;
constexpr uint32_t PointerTargets = 60;  // a method pointer reaches the first 63 methods

std::string Method(uint32_t n) {
  return Numbered('m', n);
}
uint32_t ParameterCount(uint32_t n) {
  return n % 4;
}

// A call of method callee with arguments from the caller's locals.
std::string Call(uint32_t callee) {
  static const char* const Arguments[] = {"r", "i + 1", "t[1]"};
  std::string call = Method(callee);
  for (uint32_t p = 0; p < ParameterCount(callee); p++) {
    call += (p == 0 ? "(" : ", ") + std::string(Arguments[p]);
  }
  return ParameterCount(callee) > 0 ? call + ")" : call;
}

std::string Header(uint32_t n) {
  static const char* const Parameters[] = {"a", "b", "c"};
  std::string header = (n <= PubMethods ? "PUB " : "PRI ") + Method(n);
  for (uint32_t p = 0; p < ParameterCount(n); p++) {
    header += (p == 0 ? "(" : ", ") + std::string(Parameters[p]);
  }
  if (ParameterCount(n) > 0) header += ")";
  return header + " : r | i, j, s, t[4]";
}

std::string ParameterSum(uint32_t n) {
  static const char* const Sums[] = {"i", "a", "a + b", "a + b - c"};
  return Sums[ParameterCount(n)];
}

// The calls and names a method body is built from.
struct BodyValues {
  std::string First, Second;  // calls of two other methods
  std::string Name;
};

// Straight code: calls, LOOKUP and LOOKDOWN, a STRING, the variables.
std::string FlatBody(const BodyValues& v) {
  return Line("  t[0] := LOOKUP(r & 3 : 10, 20..25, 30)") +
         Line("  t[1] := " + v.First + " + tally[r & 15]") +
         Line("  j := t[0] * t[1] + " + v.Second) + Line("  s := STRING(\"" + v.Name + " flat\")") +
         Line("  tally[j & 15] += BYTE[s] - \"a\"") +
         Line("  level := LOOKDOWN(j & 7 : 1, 2, 4, 8)") + Line("  flags[j & 7] |= 1");
}

// A counted loop around an IF with ELSE.
std::string LoopBody(const BodyValues& v) {
  return Line("  REPEAT 4") + Line("    j := " + v.First + " + tally[i & 15]") +
         Line("    IF j > 100") + Line("      r ^= j >> 2") + Line("      total++") +
         Line("    ELSE") + Line("      t[i & 3] := j") + Line("    i++") +
         Line("  level := " + v.Second);
}

// A CASE whose cases hold an IF, a LOOKUPZ and a STRING.
std::string CaseBody(const BodyValues& v) {
  return Line("  CASE r & 7") + Line("    0: s := STRING(\"zero\")") + Line("    1..3:") +
         Line("      IF " + v.First + " > 10") + Line("        j := " + v.Second) +
         Line("      total += j") + Line("    4, 5: j := LOOKUPZ(r & 3 : 7, 8, 9, 10)") +
         Line("    OTHER: j += 1");
}

// REPEAT FROM, IF with ELSEIF and ELSE, and CASE nested three deep.
std::string NestedBody(const BodyValues& v) {
  return Line("  REPEAT i FROM 0 TO 3") + Line("    t[i] := " + v.First + " + tally[i]") +
         Line("    IF t[i] > 100") + Line("      r ^= t[i] >> 2") + Line("      CASE r & 7") +
         Line("        0: s := STRING(\"zero\")") + Line("        1..3: s := " + v.Second) +
         Line("        OTHER: j += 1") + Line("    ELSEIF i == 2") + Line("      NEXT") +
         Line("    ELSE") + Line("      total++");
}

// Method n of methods: a body of one of four shapes, from straight code to blocks nested three
// deep, between lines every method has: a loop, a method pointer now and then, a STRING, RETURN.
std::string MethodText(uint32_t n, uint32_t methods) {
  using Body = std::string (*)(const BodyValues&);
  static constexpr Body Bodies[] = {FlatBody, LoopBody, CaseBody, NestedBody};
  const BodyValues values{Call(n % methods + 1), Call((n * 7 + 3) % methods + 1), Method(n)};
  std::string text = Line(Header(n));
  text += Line("'' Mixes the value of method " + std::to_string(n) + " into the tally.");
  text += Line("  r := " + ParameterSum(n) + " * 3 - " + Named('K', n % 16));
  text += Bodies[n % 4](values);
  text += Line("  REPEAT WHILE j < 1000");
  text += Line("    j := j << 1 | 1   ' fill from the right");
  if (n % 10 == 0) {
    text += Line("  s := @" + Method(n % PointerTargets + 1));
    text += Line("  ~s(r, j)");
  }
  text += Line("  s := STRING(\"" + Method(n) + " done\")");
  text += Line("  RETURN r + BYTE[s] + table[i & 3]");
  return text + Line("");
}

}  // namespace

KasmShape KasmShapeOfSize(uint32_t size) {
  auto scaled = [size](uint32_t full) {
    return static_cast<uint32_t>((uint64_t{full} * size + KasmFullSize / 2) / KasmFullSize);
  };
  uint32_t labels = scaled(KasmFullGlobalLabels);
  uint32_t constants = scaled(KasmFullConstants);
  return {size, labels > 0 ? labels : 1,
          constants > MinimumConstants ? constants : MinimumConstants};
}

std::string GenerateKasmProgram(const KasmShape& shape) {
  std::string text;
  text.reserve(shape.Size + 4096);
  text += Line("'' Hub code in sections for the compile benchmarks.");
  for (uint32_t section = 0; section < shape.GlobalLabels; section++) {
    if (section % SectionsPerConBlock == 0) {
      uint32_t last = section + SectionsPerConBlock;
      if (last > shape.GlobalLabels) last = shape.GlobalLabels;
      text += ConstantLines(FirstConstantOf(shape, section), FirstConstantOf(shape, last),
                            section == 0);
      if (section == 0) text += Line("        ORGH    $400");
    }
    AppendSection(text, shape, section, uint64_t{shape.Size} * (section + 1) / shape.GlobalLabels);
  }
  return text;
}

std::string GenerateBrelProgram(uint32_t methods) {
  std::string text = Line("'' Methods that call each other, for the compile benchmarks.");
  text += Line("CON");
  for (uint32_t k = 0; k < 16; k++) {
    text += Line("  " + Named('K', k) + " = " + std::to_string(k * 37 % 100));
  }
  text += Line("VAR");
  text += Line("  LONG tally[16], total");
  text += Line("  WORD level");
  text += Line("  BYTE flags[8]");
  text += Line("DAT");
  text += Line("table   LONG    1, 2, 3, 4");
  for (uint32_t n = 1; n <= methods; n++) text += MethodText(n, methods);
  return text;
}

}  // namespace bench
