// Files, view modes and the build in the editor, on real files in a temporary folder, through a
// window double that records what the window shows and answers its questions from a script.
#include "editor/file_modes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "compiler/core/compiler_interface.h"
#include "editor/display.h"
#include "editor/text_buffer.h"
#include "tests/editor/scripted_window.h"

namespace {

namespace fs = std::filesystem;
using compiler::Interface;
using editor::Answer;
using editor::ViewToggle;
using editor_test::EditorText;
using editor_test::ScriptedWindow;

// Bytes as hex pairs separated by spaces.
std::string AsHex(const std::string& bytes) {
  std::string hex;
  // The bytes are read as unsigned so that FF gives the digit indexes 15 and 15; a signed char
  // would shift to a negative index.
  for (unsigned char c : bytes) {
    constexpr char Digits[] = "0123456789ABCDEF";
    if (!hex.empty()) hex += ' ';
    hex += Digits[c >> 4];
    hex += Digits[c & 15];
  }
  return hex;
}

// The length is passed because the compiler's buffers are not read as zero-terminated strings. The
// result is a copy, which later changes to the buffer do not touch.
std::string Bytes(const uint8_t* data, uint32_t length) {
  return std::string(reinterpret_cast<const char*>(data), length);
}

// Lowers the largest file this process may write, so that a save fails half-way.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default the signal sent on exceeding the limit ends the process. Ignored, it lets the
    // write fail with "File too large", which is the error the tests expect.
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lowered = old_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one back without special rights.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_;
};

constexpr const char* Kasm = "DAT\r\n  long 1\r\n";
// Compiles as a Brel2 program and as KASM2.
constexpr const char* Mixed = "DAT\r\n  long 1\r\nPUB go\r\n";

// A started editor on an 80 x 28 window whose current folder is the test's folder, which holds
// a.brel2 and b.brel2.
class FileModesTest : public editor_test::EditorFolderTest {
 protected:
  FileModesTest() : EditorFolderTest("gorsal_file_modes_") {}

  void SetUp() override {
    // The base's set-up comes first, because the two files are written into the folder it
    // provides.
    EditorFolderTest::SetUp();
    Write("a.brel2", "alpha\r\n");
    Write("b.brel2", "beta\r\n");
  }

  // Directory order is unspecified, so the names are sorted before comparing. Every entry is
  // listed, which makes a temporary file left behind by a save show up as a difference.
  std::vector<std::string> Folder() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // A failed ASSERT here returns from this helper but not from the test that called it, so the
  // test runs on with whatever was loaded before.
  void Load(const std::string& name) { ASSERT_TRUE(editor::LoadEditorFile(Path(name))); }
  void Type(const char* text) { editor::EditInsertString(text); }
  void MoveTo(int32_t offset) {
    // Refreshing scrolls the view to the cursor, so that TopPos and LeftColumn belong to the new
    // position when a test reads them.
    editor::Text.CursorPos = offset;
    editor::Refresh();
  }
};

// CR LF, a lone LF and a lone CR each become one CR, so the bytes CR, CR LF, LF, CR load as four
// line ends and are saved as four CR LF pairs. Control bytes below 20 hex other than tab and line
// ends are dropped on loading, while 7F and above are kept. The length 10 in that case takes in
// the literal's closing zero, which is dropped as well.
TEST_F(FileModesTest, LoadTurnsLineEndsIntoCrAndSaveWritesCrLf) {
  struct Case {
    std::string OnDisk;
    const char* Held;   // the text in the editor, hex
    const char* Saved;  // the file written back, hex
  };
  const Case cases[] = {
      {"a\r\nb\nc", "61 0D 62 0D 63", "61 0D 0A 62 0D 0A 63"},
      {"\r\r\n\n\r", "0D 0D 0D 0D", "0D 0A 0D 0A 0D 0A 0D 0A"},
      {std::string("a\tb\0\x01\x1f\x7f\x80\xff", 10), "61 09 62 7F 80 FF", "61 09 62 7F 80 FF"},
      {"x\r\n", "78 0D", "78 0D 0A"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AsHex(c.OnDisk));
    Write("in.brel2", c.OnDisk);
    Load("in.brel2");
    EXPECT_EQ(AsHex(EditorText()), c.Held);
    EXPECT_EQ(editor::Text.CursorPos, 0);
    EXPECT_FALSE(editor::Text.Modified);
    EXPECT_EQ(editor::Files.FileName, Path("in.brel2"));

    int32_t cursor = editor::Text.TextLength / 2;
    // A cursor in the middle of the text shows that saving neither moves it nor changes the text
    // around it.
    MoveTo(cursor);
    // The flag is set by hand so that the save has something to clear.
    editor::Text.Modified = true;
    ASSERT_TRUE(editor::SaveEditorFile(Path("out.brel2")));
    EXPECT_EQ(AsHex(Read("out.brel2")), c.Saved);
    EXPECT_EQ(AsHex(EditorText()), c.Held);
    EXPECT_EQ(editor::Text.CursorPos, cursor);
    EXPECT_FALSE(editor::Text.Modified);
    // SaveEditorFile writes to the path it is given but does not make that the file being edited;
    // the name stays in.brel2.
    EXPECT_EQ(editor::Files.FileName, Path("in.brel2"));
  }
  EXPECT_TRUE(window_.Log.empty()) << ::testing::PrintToString(window_.Log);
}

// The edited text is well over the 8 bytes allowed, so writing fails part-way. The old file must
// still be whole, the folder must hold no partial file, and the text must stay marked as modified
// so that the edits can be saved later.
TEST_F(FileModesTest, FailedSaveKeepsTheOldFileWholeAndTheEditsUnsaved) {
  Load("a.brel2");
  Type("a longer first line\r");
  MoveTo(3);
  const std::string edited = EditorText();
  {
    FileSizeLimit limit(8);
    editor::FileSave();
  }
  EXPECT_EQ(window_.Log, std::vector<std::string>{"error <dir>/a.brel2: File too large"});
  EXPECT_EQ(Read("a.brel2"), "alpha\r\n");
  EXPECT_EQ(Folder(), (std::vector<std::string>{"a.brel2", "b.brel2"}));
  EXPECT_EQ(EditorText(), edited);
  EXPECT_EQ(editor::Text.CursorPos, 3);
  EXPECT_TRUE(editor::Text.Modified);

  // The close query offers the save again; failing again, it keeps the window open.
  window_.Log.clear();
  window_.Answers = {Answer::Yes};
  {
    FileSizeLimit limit(8);
    // Answering Yes does not by itself allow closing: the save behind it must succeed, or the
    // edits would be lost with the window.
    EXPECT_FALSE(editor::CloseQuery());
  }
  const std::vector<std::string> asked = {"confirm Save changes to <dir>/a.brel2?",
                                          "error <dir>/a.brel2: File too large"};
  EXPECT_EQ(window_.Log, asked);
  EXPECT_EQ(Read("a.brel2"), "alpha\r\n");
}

// The editor holds one byte more than the compiler takes. A file of 9,999,999 bytes loads and
// compiles, one of 10,000,000 loads but is refused by the compile, and one of 10,000,001 is
// refused on loading.
TEST_F(FileModesTest, FileLargerThanTheBufferIsRefused) {
  constexpr int32_t Size = editor::EditBufferSize;
  struct Case {
    int32_t Size;
    std::vector<std::string> LoadLog;     // empty: loaded
    std::vector<std::string> CompileLog;  // after loading
  };
  const Case cases[] = {
      {Size - 1, {}, {}},
      {Size,
       {},
       {"error <dir>/big.brel2: the file is too large to compile (the compiler takes at most "
        "9,999,999 bytes)"}},
      {Size + 1,
       {"error <dir>/big.brel2: the file is larger than the editor's buffer of 10,000,000 bytes"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    // A lone CR is kept as it is, so the text is as long as the file.
    Write("big.brel2", "DAT\r" + std::string(c.Size - 4, ' '));
    // An object left by the previous size would make the check for big.obj pass or fail for the
    // wrong reason.
    fs::remove(root_ / "big.obj");
    // Starting from a new, empty file gives a refused load a known state to leave in place.
    editor::FileNew();
    window_.Log.clear();
    bool loaded = editor::LoadEditorFile(Path("big.brel2"));
    EXPECT_EQ(window_.Log, c.LoadLog);
    EXPECT_EQ(loaded, c.LoadLog.empty());
    if (!loaded) {
      // A refused load must leave the editor as FileNew set it up, with the display enabled again,
      // and not with part of the file or its name.
      EXPECT_EQ(editor::Text.TextLength, 0);
      EXPECT_EQ(editor::Files.FileName, Path("Untitled.brel2"));
      EXPECT_EQ(window_.Caption, "Gorsal - <NoTopFile> Untitled.brel2");
      EXPECT_TRUE(editor::View.DisplayEnabled);
      continue;
    }
    EXPECT_EQ(editor::Text.TextLength, c.Size);
    window_.Log.clear();
    // The first argument 2 builds the file shown; 1, used further down, builds the top file.
    EXPECT_EQ(editor::Compile(2, 1), c.CompileLog.empty());
    EXPECT_EQ(window_.Log, c.CompileLog);
    EXPECT_EQ(Exists("big.obj"), c.CompileLog.empty());
  }
}

TEST_F(FileModesTest, CaptionNamesTheTopFileAndTheFileShown) {
  struct Case {
    const char* Title;
    std::string TopBefore;
    std::optional<std::string> Chosen;
    std::string Top;
    const char* Caption;
    bool CompileTop;
  };
  const Case cases[] = {
      {"no top file chosen", "", std::nullopt, "", "Gorsal - <NoTopFile> a.brel2", false},
      {"a top file chosen", "", "b.brel2", Path("b.brel2"), "Gorsal - <b.brel2> a.brel2", true},
      {"the choice cancelled keeps the top file", Path("b.brel2"), std::nullopt, Path("b.brel2"),
       "Gorsal - <b.brel2> a.brel2", true},
  };
  Load("a.brel2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    // The top file is set directly, so that each case starts from its own state whatever the case
    // before chose.
    editor::Files.TopFileName = c.TopBefore;
    window_.Log.clear();
    // One scripted reply is queued per dialog; an empty optional means the user cancels it.
    window_.Dialogs = {c.Chosen};
    editor::SelectTopFile();
    EXPECT_EQ(window_.Log, std::vector<std::string>{"open dialog Select Top File"});
    EXPECT_EQ(editor::Files.TopFileName, c.Top);
    EXPECT_EQ(window_.Caption, c.Caption);
    EXPECT_EQ(window_.CompileTopEnabled, c.CompileTop);
    // Choosing a top file does not open it: the file being edited stays a.brel2, and the dialog
    // offers that file's folder and name as its starting point.
    EXPECT_EQ(editor::Files.FileName, Path("a.brel2"));
    EXPECT_EQ(window_.DialogFolder, "<dir>/");
    EXPECT_EQ(window_.DialogName, "a.brel2");
  }
}

enum class Before { Loaded, Edited, NewEdited };

// A file command as a case's command: it has no result of its own, so it counts as done.
template <void (*Command)()>
bool Completes() {
  Command();
  return true;
}

// Each case sets up a.brel2 or a new file, scripts the answers, runs one command and then compares
// the questions asked, the editor's state and the whole folder. In the texts a line ends in CR, on
// disk in CR LF.
TEST_F(FileModesTest, FileCommandsAskAndActAsAnswered) {
  struct Case {
    const char* Title;
    Before Start;  // a.brel2 as loaded, a.brel2 with "!" typed, a new file with "new" typed
    bool (*Command)();
    std::vector<Answer> Answers;
    std::vector<std::optional<std::string>> Dialogs;
    std::vector<std::string> Log;
    const char* Shown;
    std::string Text;
    bool Modified;
    std::map<std::string, std::string> Files;  // the folder afterwards
    bool Result = true;                        // of Save As and the close query
  };
  bool (*newFile)() = Completes<editor::FileNew>;
  bool (*open)() = Completes<editor::FileOpen>;
  bool (*save)() = Completes<editor::FileSave>;
  bool (*saveAs)() = editor::FileSaveAs;
  auto close = [] { return editor::CloseQuery(); };
  auto drop = [] {
    // The path is built from the host's current folder because a lambda without captures cannot
    // call the fixture's Path, and one with captures would not convert to a function pointer.
    editor::DropFile(editor::CurrentEditorHost().CurrentDirectory() + "b.brel2");
    return true;
  };
  const std::string saveA = "confirm Save changes to <dir>/a.brel2?";
  const std::map<std::string, std::string> untouched = {{"a.brel2", "alpha\r\n"},
                                                        {"b.brel2", "beta\r\n"}};
  const std::map<std::string, std::string> aSaved = {{"a.brel2", "!alpha\r\n"},
                                                     {"b.brel2", "beta\r\n"}};
  const std::map<std::string, std::string> cWritten = {
      {"a.brel2", "alpha\r\n"}, {"b.brel2", "beta\r\n"}, {"c.brel2", "!alpha\r\n"}};
  // Cancel at a prompt stops the command before anything is read or written. For overwriting, No
  // counts the same as Cancel: Save As returns false and the edits stay unsaved. Closing with No
  // returns true but leaves the text and its modified flag alone, since the answer just lets the
  // window go.
  const Case cases[] = {
      {"New on an unedited file",
       Before::Loaded,
       newFile,
       {},
       {},
       {},
       "Untitled.brel2",
       "",
       false,
       untouched},
      {"New saving the edits",
       Before::Edited,
       newFile,
       {Answer::Yes},
       {},
       {saveA},
       "Untitled.brel2",
       "",
       false,
       aSaved},
      {"New dropping the edits",
       Before::Edited,
       newFile,
       {Answer::No},
       {},
       {saveA},
       "Untitled.brel2",
       "",
       false,
       untouched},
      {"New cancelled",
       Before::Edited,
       newFile,
       {Answer::Cancel},
       {},
       {saveA},
       "a.brel2",
       "!alpha\r",
       true,
       untouched},
      {"Open",
       Before::Loaded,
       open,
       {},
       {"b.brel2"},
       {"open dialog Open File"},
       "b.brel2",
       "beta\r",
       false,
       untouched},
      {"Open saving the edits first",
       Before::Edited,
       open,
       {Answer::Yes},
       {"b.brel2"},
       {saveA, "open dialog Open File"},
       "b.brel2",
       "beta\r",
       false,
       aSaved},
      {"Open with the dialog cancelled",
       Before::Loaded,
       open,
       {},
       {std::nullopt},
       {"open dialog Open File"},
       "a.brel2",
       "alpha\r",
       false,
       untouched},
      {"Open cancelled at the save prompt",
       Before::Edited,
       open,
       {Answer::Cancel},
       {},
       {saveA},
       "a.brel2",
       "!alpha\r",
       true,
       untouched},
      {"Save writes a named file without asking",
       Before::Edited,
       save,
       {},
       {},
       {},
       "a.brel2",
       "!alpha\r",
       false,
       aSaved},
      {"Save of a new file asks for its name",
       Before::NewEdited,
       save,
       {},
       {"c.brel2"},
       {"save dialog"},
       "c.brel2",
       "new",
       false,
       {{"a.brel2", "alpha\r\n"}, {"b.brel2", "beta\r\n"}, {"c.brel2", "new"}}},
      {"Save As with the dialog cancelled",
       Before::Edited,
       saveAs,
       {},
       {std::nullopt},
       {"save dialog"},
       "a.brel2",
       "!alpha\r",
       true,
       untouched,
       false},
      {"Save As a new name",
       Before::Edited,
       saveAs,
       {},
       {"c.brel2"},
       {"save dialog"},
       "c.brel2",
       "!alpha\r",
       false,
       cWritten},
      {"Save As over a file, confirmed",
       Before::Edited,
       saveAs,
       {Answer::Yes},
       {"b.brel2"},
       {"save dialog", "confirm OK to overwrite <dir>/b.brel2"},
       "b.brel2",
       "!alpha\r",
       false,
       {{"a.brel2", "alpha\r\n"}, {"b.brel2", "!alpha\r\n"}}},
      {"Save As over a file, answered No",
       Before::Edited,
       saveAs,
       {Answer::No},
       {"b.brel2"},
       {"save dialog", "confirm OK to overwrite <dir>/b.brel2"},
       "a.brel2",
       "!alpha\r",
       true,
       untouched,
       false},
      {"Save As over a file, cancelled",
       Before::Edited,
       saveAs,
       {Answer::Cancel},
       {"b.brel2"},
       {"save dialog", "confirm OK to overwrite <dir>/b.brel2"},
       "a.brel2",
       "!alpha\r",
       true,
       untouched,
       false},
      {"Close with nothing to save",
       Before::Loaded,
       close,
       {},
       {},
       {},
       "a.brel2",
       "alpha\r",
       false,
       untouched},
      {"Close saving the edits",
       Before::Edited,
       close,
       {Answer::Yes},
       {},
       {saveA},
       "a.brel2",
       "!alpha\r",
       false,
       aSaved},
      {"Close dropping the edits",
       Before::Edited,
       close,
       {Answer::No},
       {},
       {saveA},
       "a.brel2",
       "!alpha\r",
       true,
       untouched},
      {"Close cancelled keeps the window open",
       Before::Edited,
       close,
       {Answer::Cancel},
       {},
       {saveA},
       "a.brel2",
       "!alpha\r",
       true,
       untouched,
       false},
      {"A dropped file, saving the edits first",
       Before::Edited,
       drop,
       {Answer::Yes},
       {},
       {saveA},
       "b.brel2",
       "beta\r",
       false,
       aSaved},
      {"A dropped file cancelled at the save prompt",
       Before::Edited,
       drop,
       {Answer::Cancel},
       {},
       {saveA},
       "a.brel2",
       "!alpha\r",
       true,
       untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    // Earlier cases may have created c.brel2 or changed the other two files, and the folder is
    // compared in full below, so it is put back first.
    fs::remove(root_ / "c.brel2");
    Write("a.brel2", "alpha\r\n");
    Write("b.brel2", "beta\r\n");
    if (c.Start == Before::NewEdited) {
      // FileNew asks about unsaved edits, and this case's answers are not queued yet. It works
      // here because the case before ends with its edits saved; one that left them unsaved would
      // bring up a question at this point.
      editor::FileNew();
      Type("new");
    } else {
      Load("a.brel2");
      // Loading leaves the cursor at 0, so the typed character goes in front and the text becomes
      // "!alpha".
      if (c.Start == Before::Edited) Type("!");
    }
    // The log is cleared after the set-up, so that it holds just what the command itself asks.
    window_.Log.clear();
    window_.Answers.assign(c.Answers.begin(), c.Answers.end());
    window_.Dialogs.assign(c.Dialogs.begin(), c.Dialogs.end());
    EXPECT_EQ(c.Command(), c.Result);
    EXPECT_EQ(window_.Log, c.Log);
    EXPECT_EQ(editor::Files.FileName, Path(c.Shown));
    EXPECT_EQ(window_.Caption, std::string("Gorsal - <NoTopFile> ") + c.Shown);
    EXPECT_EQ(EditorText(), c.Text);
    EXPECT_EQ(editor::Text.Modified, c.Modified);
    std::map<std::string, std::string> files;
    // Reading every name found, and not just the expected ones, also catches a file that should
    // not have been written.
    for (const std::string& name : Folder()) files[name] = Read(name);
    EXPECT_EQ(files, c.Files);
    // Scripted replies left over would mean that a question or dialog expected by the case never
    // came up.
    EXPECT_TRUE(window_.Answers.empty());
    EXPECT_TRUE(window_.Dialogs.empty());
  }
}

// Entering the listing compiles the file and points the editor at the compiler's own buffer;
// leaving it must restore the edit buffer together with the gap, the cursor and the scroll
// position, without compiling again.
TEST_F(FileModesTest, KasmListingToggleTwiceReturnsToTheSourceAsItWas) {
  std::string source = "DAT\r\n";
  for (int i = 0; i < 60; i++) {
    source += "  long " + std::to_string(i) + "  ' " + std::string(100, '-') + "\r\n";
  }
  source += "  long 60";  // no line end: loading leaves the gap before this line, not at the end
  Write("k.brel2", source);
  Load("k.brel2");
  const std::string text = EditorText();
  // "long 50" is on the 52nd line, below the 28 rows of the window, and 90 characters further on
  // is past its 80 columns. Both scroll positions are then non-zero, so a return that merely reset
  // them would be noticed.
  MoveTo(static_cast<int32_t>(text.find("long 50")) + 90);
  ASSERT_GT(editor::Text.TopPos, 0);
  ASSERT_GT(editor::Text.LeftColumn, 0);
  const int32_t cursor = editor::Text.CursorPos, top = editor::Text.TopPos,
                left = editor::Text.LeftColumn;

  editor::ToggleView(ViewToggle::KasmListing);
  EXPECT_TRUE(editor::Files.ExtFileMode);
  EXPECT_EQ(window_.ProgressCaption, "Compiler");
  // The pointers are compared because the listing is shown in place and not copied. The buffer's
  // size therefore changes with it, and has to be restored on return.
  EXPECT_EQ(editor::Text.TextBuf, Interface.ListBuffer);
  EXPECT_EQ(EditorText(), Bytes(Interface.ListBuffer, Interface.ListLength));
  // Without this, an empty listing would satisfy the comparison above.
  EXPECT_NE(editor::Text.TextLength, 0);
  EXPECT_EQ(editor::Text.CursorPos, 0);
  EXPECT_EQ(editor::Text.TopPos, 0);
  EXPECT_EQ(editor::Text.LeftColumn, 0);
  // The listing gets a name of its own for the caption, made from the source's name with the
  // extension lst.
  EXPECT_EQ(editor::Files.FileName, Path("k.lst"));
  EXPECT_EQ(window_.Caption, "Gorsal - <NoTopFile> k.lst");
  EXPECT_FALSE(window_.RunMenuEnabled);
  EXPECT_TRUE(window_.ListChecked);
  EXPECT_FALSE(window_.DocChecked);
  EXPECT_EQ(window_.Hint, "List Mode - Type Ctrl+M to return to source");
  EXPECT_EQ(window_.Status, "List Mode - Type Ctrl+M to return to source");
  EXPECT_TRUE(Exists("k.obj"));
  EXPECT_TRUE(Exists("k.TXT"));

  // With the object from the first toggle gone, a compile during the second would show by writing
  // it again.
  fs::remove(root_ / "k.obj");
  editor::ToggleView(ViewToggle::KasmListing);
  EXPECT_FALSE(editor::Files.ExtFileMode);
  EXPECT_FALSE(Exists("k.obj"));  // returning compiles nothing
  EXPECT_EQ(editor::Text.TextBuf, editor::EditBuffer);
  EXPECT_EQ(editor::Text.TextBufSize, editor::EditBufferSize);
  EXPECT_EQ(EditorText(), text);
  EXPECT_EQ(editor::Text.CursorPos, cursor);
  EXPECT_EQ(editor::Text.TopPos, top);
  EXPECT_EQ(editor::Text.LeftColumn, left);
  EXPECT_EQ(editor::Files.FileName, Path("k.brel2"));
  EXPECT_EQ(window_.Caption, "Gorsal - <NoTopFile> k.brel2");
  EXPECT_TRUE(window_.RunMenuEnabled);
  EXPECT_FALSE(window_.ListChecked);
  EXPECT_EQ(window_.Hint, "");
  EXPECT_EQ(window_.Status, "");
  EXPECT_TRUE(window_.Log.empty()) << ::testing::PrintToString(window_.Log);
}

// Every case returns with a different toggle from the one that opened the view. It leads back to
// the source and does not switch to the other view, so two toggles are needed to go from a listing
// to the documentation.
TEST_F(FileModesTest, EachToggleShowsItsViewAndAnyToggleReturnsToTheSource) {
  struct Case {
    ViewToggle Toggle;
    ViewToggle Return;
    const char* Shown;
    bool Documentation;
    const char* Hint;
  };
  const Case cases[] = {
      {ViewToggle::KasmListing, ViewToggle::Documentation, "m.lst", false,
       "List Mode - Type Ctrl+M to return to source"},
      {ViewToggle::BrelListing, ViewToggle::KasmListing, "m.lst", false,
       "List Mode - Type Ctrl+L to return to source"},
      {ViewToggle::Documentation, ViewToggle::BrelListing, "m.txt", true,
       "Documentation Mode - Type Ctrl+D to return to source"},
  };
  // The cases ask for both kinds of listing, so the source has to compile either way.
  Write("m.brel2", Mixed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Hint);
    Load("m.brel2");
    editor::ToggleView(c.Toggle);
    ASSERT_TRUE(editor::Files.ExtFileMode);
    // Both listings share the list buffer and the documentation has its own, so the expected
    // pointer and length are chosen as a pair.
    const uint8_t* buffer = c.Documentation ? Interface.DocBuffer : Interface.ListBuffer;
    uint32_t length = c.Documentation ? Interface.DocLength : Interface.ListLength;
    EXPECT_EQ(editor::Text.TextBuf, buffer);
    EXPECT_EQ(EditorText(), Bytes(buffer, length));
    EXPECT_EQ(editor::Files.FileName, Path(c.Shown));
    EXPECT_EQ(window_.ListChecked, !c.Documentation);
    EXPECT_EQ(window_.DocChecked, c.Documentation);
    EXPECT_EQ(window_.Hint, c.Hint);
    EXPECT_EQ(window_.Status, c.Hint);
    EXPECT_FALSE(window_.RunMenuEnabled);

    // Removed so that the check below shows that returning did not compile.
    fs::remove(root_ / "m.obj");
    editor::ToggleView(c.Return);
    EXPECT_FALSE(editor::Files.ExtFileMode);
    EXPECT_FALSE(Exists("m.obj"));
    EXPECT_EQ(EditorText(), "DAT\r  long 1\rPUB go\r");
    EXPECT_EQ(editor::Files.FileName, Path("m.brel2"));
    EXPECT_FALSE(window_.ListChecked);
    EXPECT_FALSE(window_.DocChecked);
    EXPECT_EQ(window_.Hint, "");
    EXPECT_TRUE(window_.RunMenuEnabled);
  }
  EXPECT_TRUE(window_.Log.empty()) << ::testing::PrintToString(window_.Log);
}

// The error is in the file that main.brel2 refers to, so the editor has to load child.brel2 and
// select the error there before showing the message.
TEST_F(FileModesTest, CompileErrorIsSelectedInTheSubObjectThatHoldsIt) {
  Write("main.brel2", "OBJ\r\n  c : \"child\"\r\nPUB go\r\n");
  Write("child.brel2", "PUB go\r\n  x := 1\r\n");
  Load("main.brel2");
  editor::ToggleView(ViewToggle::BrelListing);

  const std::vector<std::string> shown = {"compile error Expected an instruction or variable."};
  EXPECT_EQ(window_.Log, shown);
  ASSERT_EQ(window_.ErrorScenes.size(), 1u);
  // The scene holds the state at the moment the error was shown. By then the selection must be in
  // place, the display enabled and the progress window gone, or the user would see the message
  // without the place it speaks of.
  const ScriptedWindow::ErrorScene& scene = window_.ErrorScenes[0];
  EXPECT_EQ(scene.Selected, "x");
  EXPECT_EQ(scene.MarkFlags, 1);
  EXPECT_TRUE(scene.DisplayEnabled);
  EXPECT_FALSE(scene.ProgressShown);
  EXPECT_EQ(scene.Status, "ERROR: Expected an instruction or variable.");

  EXPECT_EQ(editor::Files.FileName, Path("child.brel2"));
  EXPECT_EQ(window_.Caption, "Gorsal - <NoTopFile> child.brel2");
  EXPECT_EQ(EditorText(), "PUB go\r  x := 1\r");
  // "PUB go" and its line end take offsets 0 to 6 and two spaces take 7 and 8, so the "x" runs
  // from 9 to 10. Once the message is closed the flags go back to 0, which drops the selection but
  // leaves the cursor just after the error.
  EXPECT_EQ(editor::Text.MarkPos, 9);
  EXPECT_EQ(editor::Text.CursorPos, 10);
  EXPECT_EQ(editor::Text.MarkFlags, 0);
  EXPECT_EQ(window_.Status, "ERROR: Expected an instruction or variable.");
  // The failed compile does not enter the listing view: the menu stays enabled and the item
  // unchecked, as for any source file.
  EXPECT_FALSE(editor::Files.ExtFileMode);
  EXPECT_TRUE(window_.RunMenuEnabled);
  EXPECT_FALSE(window_.ListChecked);
  EXPECT_TRUE(editor::View.DisplayEnabled);
  EXPECT_FALSE(window_.PaintedDuringBuild);
}

TEST_F(FileModesTest, DroppedFileDuringAViewModeReturnsToTheSourceFirst) {
  Write("m.brel2", Mixed);
  Load("m.brel2");
  editor::ToggleView(ViewToggle::BrelListing);
  ASSERT_TRUE(editor::Files.ExtFileMode);
  // Typing in the listing counts as an unsaved change, which is what brings up the save question
  // below.
  Type("#");  // an edit of the listing

  window_.Answers = {Answer::Yes};
  editor::DropFile(Path("b.brel2"));
  // The question names m.brel2 and not m.lst, which shows that the source was put back before
  // asking. Saving at that point writes the source, and the edit of the listing is gone.
  EXPECT_EQ(window_.Log, std::vector<std::string>{"confirm Save changes to <dir>/m.brel2?"});
  EXPECT_EQ(Read("m.brel2"), Mixed);  // the source, not the listing
  EXPECT_FALSE(Exists("m.lst"));
  EXPECT_FALSE(editor::Files.ExtFileMode);
  EXPECT_EQ(editor::Text.TextBuf, editor::EditBuffer);
  EXPECT_EQ(editor::Files.FileName, Path("b.brel2"));
  EXPECT_EQ(EditorText(), "beta\r");
  EXPECT_TRUE(window_.RunMenuEnabled);
  EXPECT_FALSE(window_.ListChecked);
  EXPECT_EQ(window_.Hint, "");
}

// A build reads its source from disk, so unsaved edits are settled first: saved unasked with
// auto-save on, otherwise as the user answers. No builds the older file on disk and keeps the
// edits on screen, still modified; Cancel builds nothing. A new file needs a name before it can be
// built, so the save dialog appears even when it has no edits.
TEST_F(FileModesTest, BuildSavesEditsFirstOrAsksAsTheAutoSaveItemSays) {
  struct Case {
    const char* Title;
    bool Untitled;
    bool Edited;  // a comment line typed at the end, the cursor after it
    bool AutoSave;
    std::vector<Answer> Answers;
    std::vector<std::optional<std::string>> Dialogs;
    std::vector<std::string> Log;
    bool Built;
    const char* Shown;   // the file shown afterwards
    std::string OnDisk;  // that file on disk afterwards
    std::string Text;    // the text shown afterwards
    bool Modified;
  };
  const std::string kasm = Kasm;
  const std::string edited = "DAT\r\n  long 1\r\n' x\r\n";
  const std::string saveK = "confirm Save changes to <dir>/k.brel2?";
  const std::string saveNew = "confirm Save changes to <dir>/Untitled.brel2?";
  const Case cases[] = {
      {"unedited: nothing asked",
       false,
       false,
       false,
       {},
       {},
       {},
       true,
       "k.brel2",
       kasm,
       "DAT\r  long 1\r",
       false},
      {"edited with auto-save: saved unasked",
       false,
       true,
       true,
       {},
       {},
       {},
       true,
       "k.brel2",
       edited,
       "DAT\r  long 1\r' x\r",
       false},
      {"edited, saved when asked",
       false,
       true,
       false,
       {Answer::Yes},
       {},
       {saveK},
       true,
       "k.brel2",
       edited,
       "DAT\r  long 1\r' x\r",
       false},
      {"edited, not saved: the file on disk is built, the edits stay",
       false,
       true,
       false,
       {Answer::No},
       {},
       {saveK},
       true,
       "k.brel2",
       kasm,
       "DAT\r  long 1\r' x\r",
       true},
      {"edited, cancelled: nothing is built",
       false,
       true,
       false,
       {Answer::Cancel},
       {},
       {saveK},
       false,
       "k.brel2",
       kasm,
       "DAT\r  long 1\r' x\r",
       true},
      {"a new file with auto-save: asked for its name, saved and built",
       true,
       true,
       true,
       {},
       {"n.brel2"},
       {"save dialog"},
       true,
       "n.brel2",
       edited,
       "DAT\r  long 1\r' x\r",
       false},
      {"a new file saved when asked: asked for its name",
       true,
       true,
       false,
       {Answer::Yes},
       {"n.brel2"},
       {saveNew, "save dialog"},
       true,
       "n.brel2",
       edited,
       "DAT\r  long 1\r' x\r",
       false},
      {"a new file not saved: nothing on disk to build",
       true,
       true,
       false,
       {Answer::No},
       {},
       {saveNew, "error <dir>/Untitled.brel2 is a new file: save it under a name to compile it"},
       false,
       "Untitled.brel2",
       "",
       "DAT\r  long 1\r' x\r",
       true},
      {"a new unedited file: asked for its name, cancelled",
       true,
       false,
       false,
       {},
       {std::nullopt},
       {"save dialog"},
       false,
       "Untitled.brel2",
       "",
       "DAT\r  long 1\r",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    // Sources and objects of earlier cases are removed, so that an object found afterwards comes
    // from this case's build.
    for (const char* name : {"k.brel2", "k.obj", "n.brel2", "n.obj", "Untitled.brel2"}) {
      fs::remove(root_ / name);
    }
    editor::Text.Modified = false;  // the edits of the case before are not to be saved
    if (c.Untitled) {
      editor::FileNew();
      Type("DAT\r  long 1\r");
      // Typing marked the new file as modified. Clearing the flag gives the unedited case a text
      // without edits, and the edited cases set it again by typing the comment.
      editor::Text.Modified = false;
    } else {
      Write("k.brel2", Kasm);
      Load("k.brel2");
    }
    // Loading leaves the cursor at 0, and the comment line is meant to go at the end, after the
    // code.
    MoveTo(editor::Text.TextLength);
    if (c.Edited) Type("' x\r");
    window_.AutoSaveChecked = c.AutoSave;
    window_.Answers.assign(c.Answers.begin(), c.Answers.end());
    window_.Dialogs.assign(c.Dialogs.begin(), c.Dialogs.end());
    window_.Log.clear();
    // Builds that fail in this table are expected to leave the status empty, so the message of an
    // earlier success has to go first.
    window_.Status.clear();
    window_.PaintedDuringBuild = false;

    EXPECT_EQ(editor::Compile(2, 1), c.Built);
    EXPECT_EQ(window_.Log, c.Log);
    // The object is named after the file shown at the end. For a new file that is the name given
    // in the save dialog, so n.brel2 leads to n.obj.
    EXPECT_EQ(Exists(files::ChangeFileExt(c.Shown, "obj")), c.Built);
    EXPECT_EQ(Read(c.Shown), c.OnDisk);
    EXPECT_FALSE(Exists("Untitled.brel2"));
    EXPECT_EQ(EditorText(), c.Text);
    EXPECT_EQ(editor::Text.Modified, c.Modified);
    // The build may have worked on a text without the typed line, as when the answer was No, yet
    // the cursor has to be back after that line.
    EXPECT_EQ(editor::Text.CursorPos, editor::Text.TextLength);
    EXPECT_EQ(editor::Files.FileName, Path(c.Shown));
    EXPECT_EQ(window_.Caption, std::string("Gorsal - <NoTopFile> ") + c.Shown);
    EXPECT_EQ(window_.Status, c.Built ? "Compilation Successful" : "");
    EXPECT_TRUE(editor::View.DisplayEnabled);
    EXPECT_FALSE(window_.ProgressShown);
    EXPECT_FALSE(window_.PaintedDuringBuild);
    EXPECT_TRUE(window_.Answers.empty());
    EXPECT_TRUE(window_.Dialogs.empty());
  }
}

// An untitled file on screen does not hold up a build of the top file: unedited, it brings up
// neither a question nor a save dialog, and it is shown again afterwards under its own name with
// its text still empty.
TEST_F(FileModesTest, TopFileBuildWithANewFileShownReturnsToTheNewFile) {
  Write("k.brel2", Kasm);
  editor::Files.TopFileName = Path("k.brel2");
  editor::FileNew();
  EXPECT_TRUE(editor::Compile(1, 1));
  EXPECT_TRUE(window_.Log.empty()) << ::testing::PrintToString(window_.Log);
  EXPECT_TRUE(Exists("k.obj"));
  EXPECT_EQ(editor::Files.FileName, Path("Untitled.brel2"));
  EXPECT_EQ(window_.Caption, "Gorsal - <k.brel2> Untitled.brel2");
  EXPECT_EQ(EditorText(), "");
  EXPECT_EQ(window_.Status, "Compilation Successful");
}

// A single argument naming an existing file becomes both the top file and the file shown, with its
// path made absolute and tidied. Two names, or one that does not exist, are passed over without a
// message, and the editor starts with a new file. The return value says whether the -rom argument
// was given.
TEST_F(FileModesTest, StartUpTakesOneExistingFileAsTheTopFile) {
  struct Case {
    std::vector<std::string> Arguments;
    bool RomItems;
    std::string Top;
    std::string Shown;
    const char* Caption;
    std::string Text;
  };
  const std::string untitled = Path("Untitled.brel2");
  const char* noTop = "Gorsal - <NoTopFile> Untitled.brel2";
  const Case cases[] = {
      {{}, false, "", untitled, noTop, ""},
      {{"-rom"}, true, "", untitled, noTop, ""},
      {{"a.brel2"},
       false,
       Path("a.brel2"),
       Path("a.brel2"),
       "Gorsal - <a.brel2> a.brel2",
       "alpha\r"},
      {{"./sub/../a.brel2"},
       false,
       Path("a.brel2"),
       Path("a.brel2"),
       "Gorsal - <a.brel2> a.brel2",
       "alpha\r"},
      {{"a.brel2", "b.brel2"}, false, "", untitled, noTop, ""},
      {{"missing.brel2"}, false, "", untitled, noTop, ""},
  };
  // The folder has to exist for "./sub/../a.brel2" to lead to a.brel2 on the file system.
  fs::create_directories(root_ / "sub");
  fs::path working = fs::current_path();
  // The arguments are relative, so the process has to stand in the test's folder. The old folder
  // is restored after the loop, because the working folder is shared with the tests that follow.
  fs::current_path(root_);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Arguments));
    // Another file and top file are set before each start, so that the empty results prove StartUp
    // replaces them and does not just leave an already empty state.
    Load("b.brel2");
    editor::Files.TopFileName = Path("b.brel2");
    EXPECT_EQ(editor::StartUp(c.Arguments), c.RomItems);
    EXPECT_EQ(editor::Files.TopFileName, c.Top);
    EXPECT_EQ(editor::Files.FileName, c.Shown);
    EXPECT_EQ(window_.Caption, c.Caption);
    EXPECT_EQ(window_.CompileTopEnabled, !c.Top.empty());
    EXPECT_EQ(EditorText(), c.Text);
  }
  fs::current_path(working);
  EXPECT_TRUE(window_.Log.empty()) << ::testing::PrintToString(window_.Log);
  EXPECT_NE(Interface.ListBuffer, nullptr);
  EXPECT_NE(Interface.DocBuffer, nullptr);
  // The listing and the documentation of one compile are both kept, so start-up must give the
  // compiler two separate buffers; each may take up to 10,000,000 bytes.
  EXPECT_NE(Interface.ListBuffer, Interface.DocBuffer);
  EXPECT_EQ(Interface.ListLimit, 10000000u);
  EXPECT_EQ(Interface.DocLimit, 10000000u);
}

}  // namespace
