// The interpreter's Pascal unit: built from a compiled source or straight from the RAM image,
// byte for byte, and accepted by the Free Pascal compiler when it is installed.
#include "romtools/interpreter_unit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "compiler/core/compiler_interface.h"
#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "romtools/rom_commands.h"
#include "tests/romtools/rom_test_support.h"

namespace {

using loader::RamImage;
using romtools_test::EditorText;
using romtools_test::FromHex;
namespace fs = std::filesystem;

using InterpreterUnitTest = romtools_test::RomToolsTest;

// Line ends are CR LF here because these strings are compared with the file on disk; the editor's
// own text, checked further down, ends its lines with CR alone.
constexpr const char* UnitStart =
    "unit InterpreterUnit;\r\n"
    "interface\r\n"
    "const\r\n";
// The leading 0 is the array's last element. Every data byte is written with a comma after it, so
// this 0 closes the list, and it also makes an interpreter without data bytes a valid one-element
// array.
constexpr const char* UnitEnd =
    "0);\r\n"
    "implementation\r\n"
    "end.\r\n";

// An interpreter source of $E80 bytes, and one whose bytes from $E80 on fill two lines.
constexpr const char* EmptyInterpreter = "DAT\r\n        ORGH    $E80\r\n";
// The single byte at $E9F makes the object $EA0 bytes long: $EA0 - $E80 = 32 bytes, two full
// lines, with zeros filling the gap after $3C.
constexpr const char* ShortInterpreter =
    "DAT\r\n        ORGH    $E80\r\n        BYTE    $01, $A2, $3C\r\n        ORGH    $E9F\r\n"
    "        BYTE    $FF\r\n";

TEST_F(InterpreterUnitTest, ComposeInterpreterDeclaresTheBytesFromE80On) {
  struct UnitCase {
    const char* Name;
    const char* Source;
    std::string Unit;
  };
  const UnitCase cases[] = {
      {"an object of $E80 bytes has the single element 0", EmptyInterpreter,
       std::string(UnitStart) +
           "InterpreterEnd = $0E80;\r\n"
           "InterpreterData: array [$E80..$0E80] of byte = (\r\n" +
           UnitEnd},
      {"one line for each 16 bytes", ShortInterpreter,
       std::string(UnitStart) +
           "InterpreterEnd = $0EA0;\r\n"
           "InterpreterData: array [$E80..$0EA0] of byte = (\r\n"
           "$01,$A2,$3C,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,\r\n"
           "$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$FF,\r\n" +
           UnitEnd},
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Write("interpreter.brel2", c.Source);
    // Needed in each round, since a successful run leaves InterpreterUnit.pas as the editor's
    // file.
    ASSERT_TRUE(editor::LoadEditorFile(Path("interpreter.brel2")));
    ASSERT_TRUE(romtools::RunInterpreter());
    EXPECT_TRUE(window_.Log.empty()) << ::testing::PrintToString(window_.Log);
    EXPECT_EQ(Read("InterpreterUnit.pas"), c.Unit);
    EXPECT_EQ(editor::Files.FileName, Path("InterpreterUnit.pas"));
    EXPECT_FALSE(editor::Text.Modified);
  }
}

// An object whose length is no multiple of 16 ends with a shorter line; bytes past its end stay
// out.
TEST_F(InterpreterUnitTest, LastLineHoldsTheBytesUpToTheEnd) {
  // The $77 filling shows up in the text if a byte before $E80 or from $E85 on is taken. The
  // length passed is an exclusive end: the five bytes lie at $E80 to $E84, and index $E85 belongs
  // to the closing 0.
  std::memset(RamImage, 0x77, 0x1000);
  std::memcpy(RamImage + 0xE80, FromHex("11 22 33 44 55").data(), 5);
  romtools::InsertInterpreterUnit(0xE85);
  EXPECT_EQ(EditorText(),
            "unit InterpreterUnit;\rinterface\rconst\r"
            "InterpreterEnd = $0E85;\r"
            "InterpreterData: array [$E80..$0E85] of byte = (\r"
            "$11,$22,$33,$44,$55,\r"
            "0);\rimplementation\rend.\r");
}

TEST_F(InterpreterUnitTest, InterpreterThatCannotMakeAUnitWritesNone) {
  struct FailCase {
    const char* Name;
    const char* Source;
    std::string Log;
  };
  const FailCase cases[] = {
      {"a compile error", "DAT\r\n        JMP     #nowhere\r\n", "compile error Undefined symbol."},
      {"an object shorter than $E80 bytes", "DAT\r\n        LONG    1\r\n",
       "error The interpreter is $0020 bytes long; InterpreterUnit.pas needs at least $0E80."},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The window is shared by both cases, so the first message would otherwise still be in the log
    // compared for the second.
    window_.Log.clear();
    Write("interpreter.brel2", c.Source);
    ASSERT_TRUE(editor::LoadEditorFile(Path("interpreter.brel2")));
    EXPECT_FALSE(romtools::RunInterpreter());
    EXPECT_EQ(window_.Log, std::vector<std::string>{c.Log});
    EXPECT_FALSE(Exists("InterpreterUnit.pas"));
    // A failed run leaves the source as the editor's file.
    EXPECT_EQ(editor::Files.FileName, Path("interpreter.brel2"));
  }
}

// The shell's exit status is 0 only when it finds the command.
bool FpcInstalled() {
  return std::system("command -v fpc >/dev/null 2>&1") == 0;
}

// Each unit compiles on its own in a folder of its own.
TEST_F(InterpreterUnitTest, UnitsCompileWithFreePascal) {
  if (!FpcInstalled()) GTEST_SKIP() << "fpc, the Free Pascal compiler, is not installed";
  struct PascalCase {
    const char* Name;
    const char* Source;  // nullptr: the unit of the image's first Length bytes
    uint32_t Length;
  };
  // Free Pascal checks the number of elements against the array's bounds: E85 declares
  // $E80..$0E85, six elements, for five bytes and the closing 0. That case takes whatever bytes
  // the image holds, as only their count matters here.
  const PascalCase cases[] = {
      {"E80", EmptyInterpreter, 0},
      {"EA0", ShortInterpreter, 0},
      {"E85", nullptr, 0xE85},
  };
  for (const PascalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path folder = root_ / c.Name;
    const fs::path unit = folder / "InterpreterUnit.pas";
    fs::create_directory(folder);
    if (c.Source != nullptr) {
      Write("interpreter.brel2", c.Source);
      ASSERT_TRUE(editor::LoadEditorFile(Path("interpreter.brel2")));
      ASSERT_TRUE(romtools::RunInterpreter());
      // Moving the unit keeps its file name, which has to match the unit's name.
      fs::rename(Path("InterpreterUnit.pas"), unit);
    } else {
      // Starts from an empty text, as the editor still holds the previous case's unit.
      editor::FileNew();
      romtools::InsertInterpreterUnit(c.Length);
      ASSERT_TRUE(editor::SaveEditorFile(unit.string()));
    }
    // The compiler's output goes to a log in the case's folder, which is printed if it fails.
    const std::string compile =
        "cd '" + folder.string() + "' && fpc InterpreterUnit.pas >fpc.log 2>&1";
    EXPECT_EQ(std::system(compile.c_str()), 0) << Read(std::string(c.Name) + "/fpc.log");
    EXPECT_TRUE(fs::exists(folder / "InterpreterUnit.ppu"));
  }
}

}  // namespace
