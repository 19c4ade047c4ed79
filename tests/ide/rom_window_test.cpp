// The ROM items of the main window driven by real Qt events without a display: each runs its
// command, and Download ROM starts the program that its setting names.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "ide/editor_form.h"
#include "tests/ide/modal_script.h"
#include "tests/ide/window_support.h"

namespace {

namespace fs = std::filesystem;
using editor_test::ModalScript;

constexpr const char* LoaderSetting = "GORSAL_ROM_LOADER";

// Binary mode keeps the \r\n pairs that the tests compare. A file that cannot be opened reads as
// an empty string, so it shows up as a failed comparison, not as an exception.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  // The stream is a temporary that closes at the end of this statement, so the bytes are in the
  // file before the command under test opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Joins the two halves of the gap buffer. With TextBufSize 100, TextLength 10 and GapPos 4,
// characters 0 to 3 come from slots 0 to 3 and characters 4 to 9 from slots 94 to 99.
std::string EditorText() {
  using namespace editor;
  std::string text;
  for (int32_t i = 0; i < Text.TextLength; i++) {
    text += static_cast<char>(
        Text.TextBuf[i < Text.GapPos ? i : i + Text.TextBufSize - Text.TextLength]);
  }
  return text;
}

class RomWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/gorsal_rom_window_XXXXXX";
    folder_ = mkdtemp(pattern);
    // The tests look for the commands' output in this folder, and expect the download program to
    // start in it.
    fs::current_path(folder_);
    unsetenv(LoaderSetting);
    editor::Text.Modified = false;
    form_ = editor_test::ShowEditorForm({"-rom"});
  }

  void TearDown() override {
    editor::Text.Modified = false;
    form_.reset();
    unsetenv(LoaderSetting);
    // The process steps out of the folder before it is deleted, so the next test does not begin in
    // a directory that is gone.
    fs::current_path("/");
    fs::remove_all(folder_);
  }

  // Runs the item as a click would, closing and recording the boxes it shows.
  std::vector<std::string> Run(const char* item) {
    // With no answers the script rejects the boxes. Its timer fires in a box's own event loop
    // while trigger() is still blocked, so the script has to exist before the trigger.
    ModalScript script;
    form_->findChild<QAction*>(item)->trigger();
    return script.Seen();
  }

  std::string Caption() const { return form_->windowTitle().toStdString(); }

  fs::path folder_;
  std::unique_ptr<TEditorForm> form_;
};

// A font picture as Qt writes it, white but for glyph 0's top left pixel.
void WriteFontPicture(const fs::path& path) {
  QImage picture(288, 52, QImage::Format_RGB32);
  picture.fill(Qt::white);
  // This black pixel is what sets the lowest bit of the first long, $00000001, in the text
  // expected of the font item.
  picture.setPixel(1, 1, qRgb(0, 0, 0));
  ASSERT_TRUE(picture.save(QString::fromStdString(path.string()), "BMP"));
}

TEST_F(RomWindowTest, EachRomItemRunsItsCommand) {
  const std::string library = QCoreApplication::applicationDirPath().toStdString();
  struct ItemCase {
    const char* Item;
    std::function<void(const fs::path&)> Arrange;
    std::vector<std::string> Boxes;
    std::function<void(const fs::path&)> Check;
  };
  // The cases share one folder and one form, so their order matters: the first expects no ROM
  // file, and the second leaves one behind.
  const std::vector<ItemCase> cases = {
      {"RunComposeRomItem",
       [](const fs::path&) {},
       {"Gorsal: " + library + "/ROM_Booter.brel2: No such file or directory [OK]"},
       [](const fs::path& folder) { EXPECT_FALSE(fs::exists(folder / "ROM")); }},
      {"RunTextRomItem",
       [](const fs::path& folder) { WriteFile(folder / "ROM_Booter.obj", std::string(64, '\1')); },
       {},
       [this](const fs::path& folder) {
         EXPECT_EQ(Caption(), "Gorsal - <NoTopFile> ROMCODE.TXT");
         EXPECT_EQ(EditorText().substr(0, 11), "MEM_RAM[0]\r");
         EXPECT_TRUE(fs::exists(folder / "ROM"));
       }},
      {"RunLakerRomItem",
       [](const fs::path& folder) { WriteFile(folder / "ROM_Booter.obj", std::string(64, '\1')); },
       {},
       [this](const fs::path& folder) {
         EXPECT_EQ(Caption(), "Gorsal - <NoTopFile> ROMCODE3.ASC");
         for (const char* name : {"ROMCODE0.ASC", "ROMCODE1.ASC", "ROMCODE2.ASC", "ROMCODE3.ASC"}) {
           EXPECT_TRUE(fs::exists(folder / name)) << name;
         }
       }},
      {"RunComposeInterpreterItem",
       [](const fs::path& folder) {
         WriteFile(folder / "interpreter.brel2", "DAT\r\n        ORGH    $E80\r\n");
         editor::LoadEditorFile((folder / "interpreter.brel2").string());
       },
       {},
       [](const fs::path& folder) {
         EXPECT_EQ(ReadFile(folder / "InterpreterUnit.pas").substr(0, 23),
                   "unit InterpreterUnit;\r\n");
       }},
      {"RunFontFileItem",
       [](const fs::path& folder) { WriteFontPicture(folder / "FONT_8_12.BMP"); },
       {},
       [](const fs::path&) { EXPECT_EQ(EditorText().substr(0, 18), "\r\rlong  $00000001,"); }},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.Item);
    // The text a command before left unsaved is not asked about.
    editor::Text.Modified = false;
    c.Arrange(folder_);
    // The comparison is exact, so an unexpected box fails the case even though the script has
    // closed it.
    EXPECT_EQ(Run(c.Item), c.Boxes);
    c.Check(folder_);
  }
}

// The program is started directly, not through a shell, so its name may hold any character.
TEST_F(RomWindowTest, DownloadRomStartsTheProgramTheSettingNames) {
  const fs::path loader = folder_ / "rom loader;$(exit 1)";
  const fs::path started = folder_ / "started.txt";
  // The script prints its argument count, its arguments and its working directory, with a bar
  // after each, so the single argument ROM gives 1|ROM|folder|. The rename comes last so that
  // started.txt is complete once it exists.
  WriteFile(loader, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" \"$(pwd)\" > '" + started.string() +
                        ".part'\nmv '" + started.string() + ".part' '" + started.string() + "'\n");
  fs::permissions(loader, fs::perms::owner_all);
  setenv(LoaderSetting, loader.c_str(), 1);
  EXPECT_EQ(Run("RunDownloadRomItem"), std::vector<std::string>{});
  // The program runs as a separate process, so its file is polled for, up to 500 times 10 ms, or 5
  // seconds.
  for (int wait = 0; wait < 500 && !fs::exists(started); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(ReadFile(started), "1|ROM|" + folder_.string() + "|");
}

TEST_F(RomWindowTest, DownloadRomWithoutAProgramSaysSo) {
  const std::string unset =
      "Gorsal: No ROM download program is set: set GORSAL_ROM_LOADER to its path. [OK]";
  EXPECT_EQ(Run("RunDownloadRomItem"), std::vector<std::string>{unset});
  // A setting that is present but empty gives the same message as one that is absent.
  setenv(LoaderSetting, "", 1);
  EXPECT_EQ(Run("RunDownloadRomItem"), std::vector<std::string>{unset});
  setenv(LoaderSetting, "/nonexistent/loader", 1);
  const std::vector<std::string> boxes = Run("RunDownloadRomItem");
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 matches at the start or not at all. The text after the prefix is left
  // out of the comparison and printed on failure.
  EXPECT_EQ(boxes[0].rfind(
                "Gorsal: The ROM download program /nonexistent/loader could not be started: ", 0),
            0u)
      << boxes[0];
}

}  // namespace

// The application is made after the flags are read, so that listing the tests needs no
// display.
int main(int argc, char** argv) {
  return editor_test::RunWindowTests(argc, argv);
}
