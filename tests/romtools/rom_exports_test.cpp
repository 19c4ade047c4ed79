// The text ROM map and the Laker scripts of a known booter object, and what stops them.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <optional>

#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "romtools/rom_commands.h"
#include "tests/romtools/rom_test_support.h"

namespace {

using romtools_test::EditorText;
using romtools_test::Lines;
namespace fs = std::filesystem;

constexpr const char* ContactOne =
    "lakerCreateRect -layerName Contact_05 -point (1172.685,4.365) (1172.905,4.585)";
constexpr const char* ContactZero =
    "lakerCreateRect -layerName Contact_05 -point (1171.235,4.365) (1171.455,4.585)";
constexpr const char* LastContactLow =
    "lakerCreateRect -layerName Contact_05 -point (2.87499999999071,37.715) "
    "(3.09499999999071,37.935)";
constexpr const char* LastContactHigh =
    "lakerCreateRect -layerName Contact_05 -point (4.32499999999071,37.715) "
    "(4.54499999999071,37.935)";

class RomExportsTest : public romtools_test::RomToolsTest {
 protected:
  // The Laker files of HashedObject. Memory 0's long 0 has bit 0 clear, memory 1's has it set;
  // the last contact of a file, word line 511's column 13, lies where x and y have come after
  // being stepped by repeated addition, which shows in their 15 digits.
  void ExpectLakerFiles() const {
    struct FileCase {
      const char* First;
      const char* Last;
    };
    const FileCase files[] = {
        {ContactZero, LastContactLow},
        {ContactOne, LastContactHigh},
        {ContactOne, LastContactHigh},
        {ContactOne, LastContactLow},
    };
    for (int m = 0; m < 4; ++m) {
      SCOPED_TRACE("ROMCODE" + std::to_string(m) + ".ASC");
      const std::vector<std::string> lines =
          Lines(Read("ROMCODE" + std::to_string(m) + ".ASC"), "\r\n");
      // 256 word lines with 15 contacts and 256 with 14, each line ended by CR LF.
      ASSERT_EQ(lines.size(), 7425u);
      EXPECT_EQ(lines.back(), "");
      EXPECT_EQ(lines.front(), files[m].First);
      EXPECT_EQ(lines[7423], files[m].Last);
      for (size_t i = 0; i < 7424; ++i) {
        ASSERT_EQ(lines[i].rfind("lakerCreateRect -layerName Contact_05 -point (", 0), 0u) << i;
        ASSERT_EQ(lines[i].find_first_of("\r\n"), std::string::npos) << i;
        // The two that separate the coordinates: a decimal comma would add more.
        ASSERT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 2) << lines[i];
      }
    }
  }
};

// 4,096 bytes in which every long differs from the others and every bit position varies: long
// w is w * $9E3779B9 with its upper 17 bits folded onto its lower ones.
std::string HashedObject() {
  std::string bytes;
  for (uint32_t w = 0; w < 1024; ++w) {
    uint32_t value = w * 0x9E3779B9u;
    value ^= value >> 15;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i));
  }
  return bytes;
}

constexpr const char* Rule = "       +-----------------";

TEST_F(RomExportsTest, TextRomShowsEachMemoryFromWordLine511Down) {
  Write("ROM_Booter.obj", HashedObject());
  ASSERT_TRUE(romtools::RunMapRom());
  EXPECT_TRUE(window_.Log.empty()) << ::testing::PrintToString(window_.Log);
  // Left in the editor under its name, unsaved; the ROM was composed on the way.
  EXPECT_EQ(editor::Files.FileName, Path("ROMCODE.TXT"));
  EXPECT_TRUE(editor::Text.Modified);
  EXPECT_FALSE(Exists("ROMCODE.TXT"));
  EXPECT_EQ(Read("ROM"), std::string(16384, '\0'));

  struct MemoryCase {
    const char* Line511;
    const char* Line256;
    const char* Line255;
    const char* Line0;
  };
  const MemoryCase memories[] = {
      {"C31B15 | '.'.'.'..'.'.'  ", "C16B00 | '.''..''.'.''.. ", "C15B15 | ..'..'.'.'.'..  ",
       "C00B00 | ''.'.'.''.'.'.' "},
      {"C31B15 | .'.'.''.'.'.'.  ", "C16B00 | '..''..'''..''. ", "C15B15 | '.'.'..''.''.'  ",
       "C00B00 | .'.'.'..'.'.'.' "},
      {"C31B15 | '.'..'.'.'.'..  ", "C16B00 | ''..'.'..''..'. ", "C15B15 | .'.''.'''.'.''  ",
       "C00B00 | .'.'.'..'.'.'.. "},
      {"C31B15 | .''.'.'.'.''.'  ", "C16B00 | .''''..'..''''. ", "C15B15 | '..'.'''.'..'.  ",
       "C00B00 | .'.'.'..'.'.'.. "},
  };
  // A title, three header lines, 512 word lines with a rule between 256 and 255, a closing
  // rule and two empty lines; the text ends with a carriage return.
  constexpr size_t MemoryLines = 520;
  const std::vector<std::string> lines = Lines(EditorText(), "\r");
  ASSERT_EQ(lines.size(), 4 * MemoryLines + 1);
  EXPECT_EQ(lines.back(), "");
  for (int m = 0; m < 4; ++m) {
    SCOPED_TRACE("memory " + std::to_string(m));
    const std::vector<std::string> memory(lines.begin() + m * MemoryLines,
                                          lines.begin() + (m + 1) * MemoryLines);
    EXPECT_EQ(memory[0], "MEM_RAM[" + std::to_string(m) + "]");
    EXPECT_EQ(memory[1], "         ____WORDLINE____");
    EXPECT_EQ(memory[2], "         0123456789ABCDEF");
    EXPECT_EQ(memory[3], Rule);
    EXPECT_EQ(memory[4], memories[m].Line511);
    EXPECT_EQ(memory[259], memories[m].Line256);
    EXPECT_EQ(memory[260], Rule);
    EXPECT_EQ(memory[261], memories[m].Line255);
    EXPECT_EQ(memory[516], memories[m].Line0);
    EXPECT_EQ(memory[517], Rule);
    EXPECT_EQ(memory[518], "");
    EXPECT_EQ(memory[519], "");
  }
}

// Column 15 never holds a bit, column 14 only on word lines whose r mod 16 is below 8.
TEST_F(RomExportsTest, TextRomLeavesTheColumnsWithoutABitBlank) {
  Write("ROM_Booter.obj", std::string(4096, '\xFF'));
  ASSERT_TRUE(romtools::RunMapRom());
  int wordLines = 0;
  for (const std::string& line : Lines(EditorText(), "\r")) {
    if (line.empty() || line[0] != 'C') continue;
    ++wordLines;
    SCOPED_TRACE(line);
    ASSERT_EQ(line.size(), 25u);
    const int rMod16 = std::stoi(line.substr(4, 2));
    const std::string columns = line.substr(9);
    EXPECT_EQ(columns, rMod16 < 8 ? "............... " : "..............  ");
  }
  EXPECT_EQ(wordLines, 4 * 512);
}

TEST_F(RomExportsTest, LakerRomWritesOneContactPerBitInFourFiles) {
  Write("ROM_Booter.obj", HashedObject());
  ASSERT_TRUE(romtools::RunLakerRom());
  EXPECT_TRUE(window_.Log.empty()) << ::testing::PrintToString(window_.Log);
  ExpectLakerFiles();
  // The editor keeps memory 3's script, saved under its name.
  EXPECT_EQ(editor::Files.FileName, Path("ROMCODE3.ASC"));
  EXPECT_FALSE(editor::Text.Modified);
  EXPECT_EQ(EditorText().rfind(std::string(ContactOne) + "\r", 0), 0u);
  EXPECT_EQ(Read("ROM"), std::string(16384, '\0'));
}

// A decimal comma for C++ streams and, through a locale made for the test, for the C library,
// as a desktop whose language writes one gives the program.
class CommaLocale {
 public:
  explicit CommaLocale(const fs::path& folder)
      : streams_(std::locale::global(std::locale(std::locale::classic(), new Comma))) {
    const fs::path definition = folder / "comma.def";
    std::ofstream(definition) << "LC_NUMERIC\n"
                                 "decimal_point \"<U002C>\"\n"
                                 "thousands_sep \"<U002E>\"\n"
                                 "grouping 3\n"
                                 "END LC_NUMERIC\n";
    // localedef warns of the categories the definition leaves out; -c writes the locale anyway.
    const std::string make = "localedef -c -f ANSI_X3.4-1968 -i '" + definition.string() + "' '" +
                             (folder / "comma").string() + "' >/dev/null 2>&1";
    (void)std::system(make.c_str());
    setenv("LOCPATH", folder.c_str(), 1);
    Active = std::setlocale(LC_NUMERIC, "comma") != nullptr &&
             std::localeconv()->decimal_point[0] == ',';
  }
  ~CommaLocale() {
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    std::locale::global(streams_);
  }

  bool Active = false;  // the C library writes a decimal comma too

 private:
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  std::locale streams_;
};

TEST_F(RomExportsTest, LakerNumbersHaveADecimalPointWhateverTheLocale) {
  Write("ROM_Booter.obj", HashedObject());
  CommaLocale comma(root_);
  if (!comma.Active) GTEST_SKIP() << "no locale with a decimal comma could be made";
  ASSERT_TRUE(romtools::RunLakerRom());
  ExpectLakerFiles();
}

// A missing or oversized booter object, or a ROM file that cannot be written, stops either
// export with the error box before it writes anything else.
TEST_F(RomExportsTest, RomThatCannotBeComposedStopsTheExports) {
  struct StopCase {
    const char* Name;
    std::optional<std::string> Object;
    bool RomIsAFolder;
    const char* Error;
  };
  const StopCase cases[] = {
      {"no booter object", std::nullopt, false,
       "error <dir>/ROM_Booter.obj: No such file or directory"},
      {"an object larger than the scratch buffer", std::string(1048577, '\x11'), false,
       "error <dir>/ROM_Booter.obj is larger than 1,048,576 bytes."},
      {"a folder in the ROM file's place", HashedObject(), true, "error <dir>/ROM: Is a directory"},
  };
  const std::pair<const char*, bool (*)()> commands[] = {
      {"Generate Text ROM", romtools::RunMapRom},
      {"Generate Laker ROM", romtools::RunLakerRom},
  };
  for (const StopCase& c : cases) {
    for (const auto& [command, run] : commands) {
      SCOPED_TRACE(std::string(command) + " with " + c.Name);
      fs::remove(Path("ROM_Booter.obj"));
      fs::remove_all(Path("ROM"));
      if (c.Object) Write("ROM_Booter.obj", *c.Object);
      if (c.RomIsAFolder) fs::create_directory(Path("ROM"));
      window_.Log.clear();
      EXPECT_FALSE(run());
      EXPECT_EQ(window_.Log, std::vector<std::string>{c.Error});
      EXPECT_EQ(fs::is_regular_file(Path("ROM")), false);
      for (const char* name : {"ROMCODE.TXT", "ROMCODE0.ASC", "ROMCODE3.ASC"}) {
        EXPECT_FALSE(Exists(name)) << name;
      }
    }
  }
}

// A script that cannot be written stops the command there: the files before it stay written.
TEST_F(RomExportsTest, LakerFileThatCannotBeWrittenStopsTheRest) {
  Write("ROM_Booter.obj", HashedObject());
  fs::create_directory(Path("ROMCODE1.ASC"));
  EXPECT_FALSE(romtools::RunLakerRom());
  EXPECT_EQ(window_.Log, std::vector<std::string>{"error <dir>/ROMCODE1.ASC: Is a directory"});
  EXPECT_TRUE(fs::is_regular_file(Path("ROMCODE0.ASC")));
  EXPECT_FALSE(Exists("ROMCODE2.ASC"));
  EXPECT_FALSE(Exists("ROMCODE3.ASC"));
}

}  // namespace
