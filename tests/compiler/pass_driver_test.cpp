/*
 * Checks what a compile leaves behind in the global Interface and Symbols, on success and on
 * failure. One group runs whole compiles and looks at error spans, clock and debug values and the
 * listing. The other calls the emit, info, file name and symbol functions directly, mostly inside
 * RunOn, which returns the error that stopped the code. Names reach the symbol functions through
 * scratch buffers, so a name has to be copied in before the call that uses it. The state stays
 * readable after a stopped run, and several tests depend on that.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/symbol_types.h"
#include "tests/compiler/compile_support.h"

namespace {

using namespace compiler;

TEST(PassDriver, EmptySourceNeedsAPubMethodOnlyForBrel2) {
  auto brel2 = test::Compile("", 0);
  ASSERT_TRUE(brel2);
  EXPECT_EQ(brel2->Message, "No PUB routines found");
  EXPECT_EQ(brel2->Start, 0u);
  EXPECT_EQ(brel2->Finish, 0u);
  EXPECT_EQ(Interface.ErrorFlag, 1);

  // Values the compile has to replace, so the checks below cannot pass on leftovers.
  Interface.ClkMode = 0xFF;
  Interface.ClkFreq = 0;
  auto kasm = test::Compile("", 1);
  EXPECT_FALSE(kasm);
  EXPECT_EQ(Interface.ErrorFlag, 0);
  EXPECT_EQ(Interface.ObjLength, 0u);
  EXPECT_EQ(Interface.ClkMode, 0x00);
  EXPECT_EQ(Interface.ClkFreq, 12000000u);
}

TEST(PassDriver, ConOnlySourceCompilesAsKasm2AndNeedsAPubAsBrel2) {
  std::string text = test::Lines({"CON", "  A = 1 / 1"});
  EXPECT_FALSE(test::Compile(text, 1));
  EXPECT_EQ(Interface.ErrorStart, 0u);  // a successful compile leaves the span at 0
  EXPECT_EQ(Interface.ErrorFinish, 0u);
  auto brel2 = test::Compile(text, 0);
  ASSERT_TRUE(brel2);
  EXPECT_EQ(brel2->Message, "No PUB routines found");
}

TEST(PassDriver, DebugValueComesFromAnIntegerDebugConstant) {
  struct Case {
    std::string Text;
    const char* Message;
    uint32_t Value;
  };
  const Case cases[] = {
      {"CON _DEBUG = 3", nullptr, 3},
      {"CON X = 1", nullptr, 0},
      {"", nullptr, 0},
      {"DAT\rCON _DEBUG = 1.0", "Symbol _DEBUG can only be used as an integer constant", 0},
  };
  // The cases share one Interface and run in order: the 0 expected in the second shows that the 3
  // from the first does not survive.
  for (const Case& c : cases) {
    auto error = test::Compile(c.Text, 1);
    if (c.Message == nullptr) {
      ASSERT_FALSE(error) << c.Text;
      EXPECT_EQ(Interface.DebugValue, c.Value) << c.Text;
    } else {
      ASSERT_TRUE(error) << c.Text;
      EXPECT_EQ(error->Message, c.Message);
      // The span is empty at the first CON designator.
      EXPECT_EQ(error->Start, 4u);
      EXPECT_EQ(error->Finish, 4u);
    }
  }
}

TEST(PassDriver, AnErrorLeavesTheNextCompileUnaffected) {
  // The division fails inside nested parentheses, so the compile is left in the middle of an
  // expression.
  auto error = test::Compile(test::Lines({"CON", "  A = (1 + (2 * 3) / 0)"}), 1);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message, "Divide by zero");
  EXPECT_EQ(Interface.ListLength, 0u);  // no partial listing is reported
  EXPECT_FALSE(test::Compile(test::Lines({"CON", "  A = 7"}), 1));
  EXPECT_EQ(Interface.ListLength, test::Listing().size());
  // The line for A is 37 characters long, counting its \r.
  EXPECT_EQ(test::Listing().substr(0, 37), "TYPE: 4B   VALUE: 00000007   NAME: A\r");
}

TEST(PassDriver, ObjectImageLimitIsOneMegabyte) {
  auto error = test::RunOn("", [] {
    // Leaves room for exactly one long. Its lowest byte, $11, goes in first and $44 takes the last
    // place.
    Interface.ObjLength = ObjLimit - 4;
    EmitLong(0x44332211);
    EXPECT_EQ(Interface.ObjLength, ObjLimit);
    EXPECT_EQ(Interface.Obj[ObjLimit - 4], 0x11);
    EXPECT_EQ(Interface.Obj[ObjLimit - 1], 0x44);
    Interface.ObjLength = ObjLimit - 1;
    // One byte is left for two. $AA is stored, then $BB raises the error, which ends the lambda
    // here.
    EmitWord(0xBBAA);
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message, "Object exceeds 128k");
  EXPECT_EQ(Interface.ObjLength, ObjLimit);
  EXPECT_EQ(Interface.Obj[ObjLimit - 1], 0xAA);  // the byte that fitted was stored
}

TEST(PassDriver, InfoRecordsBeyondTheLimitOverwriteTheLast) {
  Interface.InfoCount = 0;
  // Two records too many are added without an error. Numbers InfoLimit and InfoLimit + 1 both land
  // in the last slot, so it ends up holding InfoLimit + 1 while the slot before it keeps its own
  // value.
  for (uint32_t i = 0; i < InfoLimit + 2; i++) AddInfoRecord(i, i + 1, InfoConInt, i);
  EXPECT_EQ(Interface.InfoCount, InfoLimit);
  EXPECT_EQ(Interface.InfoValue[InfoLimit - 2], InfoLimit - 2);
  EXPECT_EQ(Interface.InfoValue[InfoLimit - 1], InfoLimit + 1);
}

TEST(PassDriver, FileNameTablesKeepFirstMentionsAndStopAt32) {
  auto error = test::RunOn("", [] {
    auto& ci = Interface;
    ci.DatFileCount = 0;
    // AddFileName takes no position argument; it records the current error span as the place of
    // the mention.
    ci.ErrorStart = 5;
    ci.ErrorFinish = 9;
    EXPECT_EQ(AddFileName(ci.DatFileNames, ci.DatFileNameStart, ci.DatFileNameFinish,
                          ci.DatFileCount, "a.dat", "full"),
              0u);
    ci.ErrorStart = 20;
    EXPECT_EQ(AddFileName(ci.DatFileNames, ci.DatFileNameStart, ci.DatFileNameFinish,
                          ci.DatFileCount, "A.dat", "full"),
              1u);  // the comparison is case-sensitive
    // A known name returns its old index. Its start stays 5 although ErrorStart is now 20.
    EXPECT_EQ(AddFileName(ci.DatFileNames, ci.DatFileNameStart, ci.DatFileNameFinish,
                          ci.DatFileCount, "a.dat", "full"),
              0u);
    EXPECT_EQ(ci.DatFileCount, 2u);
    EXPECT_EQ(ci.DatFileNameStart[0], 5u);
    // Two names are present already, so f2 to f31 fill the table and f32 is the 33rd, which raises
    // the error and leaves the count at 32.
    for (int i = 2; i < 33; i++) {
      std::string name = "f" + std::to_string(i);
      AddFileName(ci.DatFileNames, ci.DatFileNameStart, ci.DatFileNameFinish, ci.DatFileCount,
                  name.c_str(), "Limit of 32 unique DAT files exceeded");
    }
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message, "Limit of 32 unique DAT files exceeded");
  EXPECT_EQ(Interface.DatFileCount, 32u);
}

TEST(SymbolTable, EntriesStoreOnlySignificantValueBytes) {
  struct Case {
    uint32_t Value;
    uint32_t ValueBytes;
  };
  const Case cases[] = {{0, 0},     {1, 1},        {255, 1},       {256, 2},       {65535, 2},
                        {65536, 3}, {0xFFFFFF, 3}, {0x1000000, 4}, {0xFFFFFFFF, 4}};
  for (const Case& c : cases) {
    auto error = test::RunOn("", [&] {
      // The table need not be empty at this point, so offsets are taken relative to its current
      // end.
      uint32_t start = Symbols.SymbolTableEnd;
      std::strcpy(Symbols.EntryScratch, "ABC");
      EnterSymbol(TypeConInt, c.Value);
      // An entry is a first byte combining name length and value byte count, then the name, the
      // value without its leading zero bytes, and the type. For 65536 the first byte is 3 + 32 * 3
      // = 99 and the entry takes 1 + 3 + 3 + 1 = 8 bytes. The value 0 stores no value bytes and
      // still reads back as 0.
      EXPECT_EQ(Symbols.SymbolTable[start], 3 + 32 * c.ValueBytes);
      EXPECT_EQ(Symbols.SymbolTableEnd - start, 1 + 3 + c.ValueBytes + 1);
      EXPECT_EQ(Symbols.SymbolTable[Symbols.SymbolTableEnd - 1], TypeConInt);
      std::strcpy(Symbols.FindScratch, "ABC");
      Symbol found = FindSymbol();
      EXPECT_EQ(found.Type, TypeConInt);
      EXPECT_EQ(found.Value, c.Value);
    });
    EXPECT_FALSE(error);
  }
}

TEST(SymbolTable, FirstEntryWinsAndTruncationForgetsLaterOnes) {
  auto error = test::RunOn("", [] {
    std::strcpy(Symbols.EntryScratch, "LOCAL");
    // Taken before the entries, so restoring it drops both of them.
    uint32_t mark = Symbols.SymbolTableEnd;
    EnterSymbol(TypeLocal, 1);
    EnterSymbol(TypeLocal, 2);
    std::strcpy(Symbols.FindScratch, "LOCAL");
    EXPECT_EQ(FindSymbol().Value, 1u);
    RestoreSymbolTableEnd(mark);
    EXPECT_EQ(FindSymbol().Type, TypeUndefined);
    // EntryScratch and FindScratch still hold LOCAL, since neither entering nor finding changes
    // them.
    EnterSymbol(TypeLocal, 3);  // the name may be defined again after the truncation
    EXPECT_EQ(FindSymbol().Value, 3u);

    std::strcpy(Symbols.EntryScratch, "TRUE");  // an automatic symbol cannot be shadowed
    EnterSymbol(TypeConInt, 5);
    std::strcpy(Symbols.FindScratch, "TRUE");
    EXPECT_EQ(FindSymbol().Value, 0xFFFFFFFFu);
  });
  EXPECT_FALSE(error);
}

TEST(SymbolTable, FullTableStopsTheCompile) {
  uint32_t entered = 0;
  auto error = test::RunOn("", [&] {
    // The loop has no exit of its own; the error raised by EnterSymbol ends it.
    for (;; entered++) {
      std::snprintf(Symbols.EntryScratch, ScratchSize, "S%05u", entered);
      EnterSymbol(TypeConInt, 0x12345678);
    }
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message, "Symbol table is full");
  // The end passes the full mark but stays within the table, so the gap between the two has room
  // for the entry that crosses the mark. Earlier entries can still be found after the error.
  EXPECT_GT(Symbols.SymbolTableEnd, SymbolTableFullMark);
  EXPECT_LE(Symbols.SymbolTableEnd, SymbolTableSize);
  std::strcpy(Symbols.FindScratch, "S00000");
  EXPECT_EQ(FindSymbol().Value, 0x12345678u);
}

}  // namespace
