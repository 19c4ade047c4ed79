// Compose ROM from booter sources written for the test, the save prompt that every ROM command
// starting a new text gives, and what stops Compose ROM.
#include "romtools/rom_commands.h"

#include <gtest/gtest.h>

#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "tests/romtools/rom_test_support.h"

namespace {

using namespace romtools_test;
using editor::Answer;

using RomCommandsTest = RomToolsTest;

// A booter whose code the hub holds from $FC000 on, one of 2,000 bytes, and one whose last long
// is the image's.
constexpr const char* HighBooter =
    "DAT\r\n        ORGH    $FC000\r\n        ORG\r\nstart   DRVNOT  #56\r\n"
    "        JMP     #start\r\n";
constexpr const char* SmallBooter = "DAT\r\n        BYTE    $A5[2000]\r\n";
constexpr const char* TopLongBooter =
    "DAT\r\n        ORGH    $FFFFC\r\n        LONG    $12345678\r\n";

// The 16,384 ROM bytes: zero but for bytes at an offset.
std::string Rom(uint32_t offset, const std::string& bytes) {
  std::string rom(16384, '\0');
  rom.replace(offset, bytes.size(), bytes);
  return rom;
}

TEST_F(RomCommandsTest, ComposeRomBuildsTheBooterAndWritesTheRomFile) {
  struct BooterCase {
    const char* Name;
    const char* Source;
    size_t ObjectSize;
    std::string Rom;
  };
  const BooterCase cases[] = {
      {"code from $FC000 fills the ROM from its first byte", HighBooter, 0xFC020,
       Rom(0, FromHex("5F 70 64 FD F8 FF 9F FD"))},
      {"a booter of 2,000 bytes leaves the ROM zero", SmallBooter, 2016, Rom(0, "")},
      {"the image's last long is the ROM's", TopLongBooter, 0x100000,
       Rom(0x3FFC, FromHex("78 56 34 12"))},
  };
  // A stale object in the working folder, which must not be composed.
  Write("ROM_Booter.obj", std::string(0x100000, '\xFF'));
  for (const BooterCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Write("bin/ROM_Booter.brel2", c.Source);
    ASSERT_TRUE(romtools::RunComposeRom());
    EXPECT_TRUE(window_.Log.empty()) << ::testing::PrintToString(window_.Log);
    EXPECT_EQ(Read("ROM"), c.Rom);
    // The build wrote the object beside its source.
    EXPECT_EQ(fs::file_size(Path("bin/ROM_Booter.obj")), c.ObjectSize);
    // A new file is shown at the end.
    EXPECT_EQ(editor::Files.FileName, Path("Untitled.brel2"));
    EXPECT_EQ(EditorText(), "");
  }
  EXPECT_EQ(Read("ROM_Booter.obj"), std::string(0x100000, '\xFF'));
}

TEST_F(RomCommandsTest, ComposeRomOffersToSaveEditsFirst) {
  struct PromptCase {
    Answer Given;
    bool Composed;
    const char* Saved;  // the new file on disk afterwards, nullptr: none
  };
  const PromptCase cases[] = {
      {Answer::Cancel, false, nullptr},
      {Answer::No, true, nullptr},
      {Answer::Yes, true, "edit\r\n"},
  };
  Write("bin/ROM_Booter.brel2", HighBooter);
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Given));
    fs::remove(Path("ROM"));
    fs::remove(Path("Untitled.brel2"));
    editor::Text.Modified = false;
    editor::FileNew();
    editor::EditInsertString("edit\r");
    window_.Log.clear();
    window_.Answers = {c.Given};
    EXPECT_EQ(romtools::RunComposeRom(), c.Composed);
    EXPECT_EQ(window_.Log,
              std::vector<std::string>{"confirm Save changes to <dir>/Untitled.brel2?"});
    EXPECT_EQ(Exists("ROM"), c.Composed);
    EXPECT_EQ(Exists("Untitled.brel2"), c.Saved != nullptr);
    if (c.Saved != nullptr) {
      EXPECT_EQ(Read("Untitled.brel2"), c.Saved);
    }
    // Cancel keeps the edit in the editor.
    EXPECT_EQ(EditorText(), c.Composed ? "" : "edit\r");
    EXPECT_EQ(editor::Text.Modified, !c.Composed);
  }
}

// Each command that begins with a new text, or with a build, ends at a Cancel in the save
// prompt before it writes its files.
TEST_F(RomCommandsTest, CancelInTheSavePromptEndsEachCommand) {
  struct CommandCase {
    const char* Name;
    bool (*Run)();
    std::vector<const char*> Unwritten;
  };
  const CommandCase cases[] = {
      {"Compose ROM", [] { return romtools::RunComposeRom(); }, {"ROM", "bin/ROM_Booter.obj"}},
      {"Generate Text ROM", romtools::RunMapRom, {"ROM", "ROMCODE.TXT"}},
      {"Generate Laker ROM", romtools::RunLakerRom, {"ROMCODE0.ASC"}},
      {"Compose Interpreter", [] { return romtools::RunInterpreter(); }, {"InterpreterUnit.pas"}},
      {"Make 8x12 Font File", romtools::Make8x12Font, {}},
  };
  Write("bin/ROM_Booter.brel2", HighBooter);
  Write("ROM_Booter.obj", std::string(16, '\x01'));
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.Name);
    editor::Text.Modified = false;
    editor::FileNew();
    editor::EditInsertString("edit");
    window_.Log.clear();
    window_.Answers = {Answer::Cancel};
    EXPECT_FALSE(c.Run());
    EXPECT_EQ(window_.Log,
              std::vector<std::string>{"confirm Save changes to <dir>/Untitled.brel2?"});
    EXPECT_EQ(EditorText(), "edit");
    EXPECT_TRUE(editor::Text.Modified);
    for (const char* name : c.Unwritten) EXPECT_FALSE(Exists(name)) << name;
  }
}

TEST_F(RomCommandsTest, BooterThatCannotBeBuiltWritesNoRom) {
  struct FailCase {
    const char* Name;
    const char* Source;  // nullptr: no booter source
    std::string Log;
    std::string Shown;  // the file the editor shows afterwards
  };
  const FailCase cases[] = {
      {"no booter source", nullptr, "error <dir>/bin/ROM_Booter.brel2: No such file or directory",
       "Untitled.brel2"},
      {"a compile error", "DAT\r\n        JMP     #nowhere\r\n", "compile error Undefined symbol.",
       "bin/ROM_Booter.brel2"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove(Path("bin/ROM_Booter.brel2"));
    if (c.Source != nullptr) Write("bin/ROM_Booter.brel2", c.Source);
    window_.Log.clear();
    EXPECT_FALSE(romtools::RunComposeRom());
    EXPECT_EQ(window_.Log, std::vector<std::string>{c.Log});
    EXPECT_FALSE(Exists("ROM"));
    EXPECT_FALSE(Exists("bin/ROM_Booter.obj"));
    EXPECT_EQ(editor::Files.FileName, Path(c.Shown));
  }
}

}  // namespace
