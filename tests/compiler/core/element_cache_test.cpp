#include "compiler/core/element_cache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "compiler/core/scanner.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"
#include "compiler/core/text_output.h"
#include "tests/compiler/core/routine_support.h"

namespace {

using namespace compiler;

// What a scanner call leaves for its callers to see.
struct Step {
  uint8_t Type;
  uint32_t Value;
  bool EndOfFile;
  uint32_t ErrorStart;
  uint32_t ErrorFinish;
  uint32_t ScanPosition;
  uint8_t StringState;
  std::string Scratch;
  bool DocCommentSeen;
  std::string Error;
  bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Step& s) {
  char text[160];
  std::snprintf(text, sizeof text, "{$%02X $%X eof %d span %u-%u at %u state %u \"%s\" doc %d %s}",
                s.Type, s.Value, s.EndOfFile, s.ErrorStart, s.ErrorFinish, s.ScanPosition,
                s.StringState, s.Scratch.c_str(), s.DocCommentSeen, s.Error.c_str());
  return out << text;
}

Step Observe(const Element& e, const std::string& error = "") {
  return {e.Type,
          e.Value,
          e.EndOfFile,
          Interface.ErrorStart,
          Interface.ErrorFinish,
          Scanner.ScanPosition,
          Scanner.StringState,
          Symbols.FindScratch,
          Scanner.DocCommentSeen,
          error};
}

using Script = std::function<void(std::vector<Step>&)>;

// Runs script on a fresh scan of the source set up, and the error it stops with as a last step.
// Backing up further than the script has read finds what the first element left.
std::vector<Step> RunScript(const Script& script) {
  std::vector<Step> steps;
  for (int i = 0; i < 4; i++) {
    ResetElement();
    GetElement();
  }
  std::strcpy(Symbols.FindScratch, "");
  Scanner.DocCommentSeen = false;
  ResetElement();
  try {
    script(steps);
  } catch (const CompileAbort&) {
    steps.push_back(Observe({}, Interface.ErrorMessage));
  }
  return steps;
}

// The script's steps scanning from the source, then in a cache scope first while the cache
// fills and then from it, must all be the same.
void ExpectSameWithCache(const std::string& text, const Script& script) {
  test::SetSource(text);
  ResetSymbols();
  std::vector<Step> scanned = RunScript(script);
  ElementCacheScope cache(false);
  EXPECT_EQ(RunScript(script), scanned) << text;
  EXPECT_EQ(RunScript(script), scanned) << text << " (from the cache)";
}

// Reads to the end, backing up after every second element and three times near the start.
void ReadWithBackUps(std::vector<Step>& steps) {
  for (int i = 0; i < 3; i++) steps.push_back(Observe(GetElement()));
  for (int i = 0; i < 3; i++) {
    BackElement();
    steps.push_back(Observe({}));
  }
  for (bool more = true; more;) {
    Element first = GetElement();
    steps.push_back(Observe(first));
    Element second = GetElement();
    steps.push_back(Observe(second));
    BackElement();
    more = !first.EndOfFile && !second.EndOfFile;
  }
}

const char* const Sources[] = {
    "Foo <= bar<baz @x ++y -z $1F $ _v %%3 %101 1.5e3 3..5 1.x a:=b\r",
    "\"A\", \"AB\" x \"hi there\"\r",
    "a ' comment\r'' doc line\rb { block { nested } } c {{ doc\r block }} d\r",
    "x ' no line end",
    "\r\r\tx\r  y",
    "a b }",
    "CON k = 1\rDAT\rt LONG \"CON\", 2\rPUB go\r  k := 3",
};

TEST(ElementCache, ElementsReadAgainHaveTheEffectsOfTheirScan) {
  for (const char* text : Sources) ExpectSameWithCache(text, ReadWithBackUps);
}

// Each kind's blocks, each found block followed by four back-ups and the four elements again.
void FindBlocks(std::vector<Step>& steps) {
  for (uint32_t kind : {BlockDat, BlockPub, BlockCon, BlockObj, BlockVar}) {
    ResetElement();
    for (bool found = true; found;) {
      Scanner.DocCommentSeen = false;
      found = NextBlock(kind);
      steps.push_back(Observe({TypeBlock, kind, !found}));
      for (int i = 0; i < 4; i++) {
        BackElement();
        steps.push_back(Observe({}));
      }
      for (int i = 0; i < 4; i++) steps.push_back(Observe(GetElement()));
    }
  }
}

TEST(ElementCache, BlockSearchesPassOverElementsAsIfReadingThem) {
  const char* const sources[] = {
      "CON\r  a = \"PUB\" ' x\r'' doc\rDAT\rt byte 1, 2 {{ d }} , 3\rPUB go\r  a := b\rDAT\r"
      "PRI p\r  {{ more }}\rOBJ\r  o : \"x\"",
      "' no blocks at all, \"VAR\"\r  x y z",
      "DAT\r  PUB go",  // a designator of a kind searched for, out of the first column
  };
  for (const char* text : sources) ExpectSameWithCache(text, FindBlocks);
}

TEST(ElementCache, NamesAreLookedUpAgainWhenTheTableChanged) {
  test::SetSource("alpha beta");
  ResetSymbols();
  ElementCacheScope cache(false);
  auto firstType = [] {
    ResetElement();
    return GetElement().Type;
  };
  EXPECT_EQ(firstType(), TypeUndefined);
  uint32_t end = Symbols.SymbolTableEnd;
  std::strcpy(Symbols.EntryScratch, "ALPHA");
  EnterSymbol(TypeConInt, 5);
  EXPECT_EQ(firstType(), TypeConInt);
  EXPECT_EQ(GetElement().Type, TypeUndefined);
  RestoreSymbolTableEnd(end);
  EXPECT_EQ(firstType(), TypeUndefined);
}

TEST(ElementCache, ContinuesOnlyWithTheSameText) {
  // The second text has the same length and sits in the same buffer.
  const std::string first = "CON k = 1\r";
  const std::string second = "DAT t byte\r";
  test::SetSource(second);
  ResetSymbols();
  std::vector<Step> scanned = RunScript(ReadWithBackUps);
  test::SetSource(first);
  {
    ElementCacheScope cache(false);
    RunScript(ReadWithBackUps);
  }
  test::SetSource(second);
  ElementCacheScope cache(true);
  EXPECT_EQ(RunScript(ReadWithBackUps), scanned);
}

TEST(ElementCache, DocumentationCommentsAreEchoedEveryTime) {
  const std::string text = "a '' one\rb {{ two\r}} c ' no\r{{three}}";
  auto echo = [] {
    static uint8_t buffer[256];
    SetOutput(buffer, sizeof buffer);
    Scanner.DocEcho = true;
    ResetElement();
    while (!GetElement().EndOfFile) {
    }
    Scanner.DocEcho = false;
    return std::string(buffer, buffer + OutputLength());
  };
  test::SetSource(text);
  ResetSymbols();
  const std::string scanned = echo();
  EXPECT_EQ(scanned, " one\r two\rthree");
  ElementCacheScope cache(false);
  EXPECT_EQ(echo(), scanned);
  EXPECT_EQ(echo(), scanned);
}

}  // namespace
