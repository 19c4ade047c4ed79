// File Print in the main window: the settings window and what its choices show, and a real job
// printed to a PDF file whose pages are turned into images and measured.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/file_modes.h"
#include "editor/printing.h"
#include "editor/text_buffer.h"
#include "ide/editor_form.h"
#include "tests/ide/modal_script.h"
#include "tests/ide/window_support.h"
#include "windows/print_form.h"

namespace {

using editor_test::ModalScript;

// Types the text through the editor's own insertion, then puts cursor and mark back to the start
// and clears the modified flag, so a test begins with an unedited text and no selection. Lines
// have to be separated by \r.
void SetText(const std::string& text) {
  using namespace editor;
  ResetText();
  // The cast keeps a byte above 127 from turning into a negative number on its way to EditInsert.
  for (char c : text) EditInsert(static_cast<uint8_t>(c));
  Text.CursorPos = 0;
  Text.MarkPos = 0;
  Text.Modified = false;
  Refresh();
}

// What the settings window showed at one moment.
struct SettingsSeen {
  // Plain copies of what the window's controls held, so they can still be compared after it has
  // closed.
  std::vector<std::string> Printers;
  bool Selection = false;
  std::string Columns;
  std::string Pixels;
  std::string Pages;
  bool Okay = false;
};

SettingsSeen Look(QWidget& window) {
  SettingsSeen seen;
  auto* printers = window.findChild<QComboBox*>("PrinterList");
  // The order of the entries is kept, because the test expects the PDF printer to be the last one.
  for (int i = 0; i < printers->count(); ++i)
    seen.Printers.push_back(printers->itemText(i).toStdString());
  seen.Selection = window.findChild<QRadioButton*>("SelectionRadio")->isChecked();
  seen.Columns = window.findChild<QLabel*>("ColumnsLabel")->text().toStdString();
  seen.Pixels = window.findChild<QLabel*>("PixelsLabel")->text().toStdString();
  seen.Pages = window.findChild<QLabel*>("PagesLabel")->text().toStdString();
  seen.Okay = window.findChild<QPushButton*>("OkayButton")->isEnabled();
  return seen;
}

// Chooses the PDF printer, a font size and sections.
void Choose(QWidget& window, int fontSize, int sections) {
  auto* printers = window.findChild<QComboBox*>("PrinterList");
  // findText gives -1 for a missing name, and setting that index would leave no printer chosen.
  printers->setCurrentIndex(printers->findText(TPrintForm::PdfPrinterName));
  // setValue keeps the number within the box's range and signals the change, so a Look straight
  // afterwards is expected to read the new labels.
  window.findChild<QSpinBox*>("FontSizeEdit")->setValue(fontSize);
  window.findChild<QSpinBox*>("SectionsEdit")->setValue(sections);
}

// The numbers before and after " x " in a label such as "20 Column x 68 Line Page".
std::pair<int, int> Numbers(const std::string& label) {
  // For "20 Column x 68 Line Page" atoi stops behind the digits and gives 20; the three characters
  // of " x " are then skipped and the second atoi gives 68. Without " x " the second number is 0.
  const size_t times = label.find(" x ");
  return {std::atoi(label.c_str()), times == std::string::npos ? 0 : std::atoi(&label[times + 3])};
}

class WindowPrintTest : public testing::Test {
 protected:
  void SetUp() override { form_ = editor_test::ShowEditorForm(); }

  void TearDown() override {
    editor::Text.Modified = false;
    form_.reset();
    // The print settings are global, so the choices of one test would otherwise be the starting
    // point of the next.
    editor::Print.FontSize = editor::StartFontSize;
    editor::Print.Sections = editor::MinSections;
  }

  // File Print, as its menu item runs it.
  void Print() { form_->findChild<QAction*>("FilePrintItem")->trigger(); }

  std::unique_ptr<TEditorForm> form_;
};

TEST_F(WindowPrintTest, TheSettingsWindowShowsWhatItsChoicesGive) {
  struct Case {
    const char* Name;
    std::string Text;
    int32_t SelectFrom;  // -1: no selection
    int32_t SelectTo;
    bool Selection;
    std::string Pages;
    bool Okay;
  };
  // In "a\rb\rc\rd" the range 2 to 5 holds "b\rc" and the line end at 4 is not the last one
  // wanted: the range touches the second and third lines only, hence 2 Lines. An empty text has no
  // page, so Okay is off.
  const Case cases[] = {
      {"an empty text", "", -1, 0, false, "0 Lines = 0 Pages", false},
      {"one line", "abc", -1, 0, false, "1 Lines = 1 Page", true},
      {"the selection's lines", "a\rb\rc\rd", 2, 5, true, "2 Lines = 1 Page", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetText(c.Text);
    editor::Print.FontSize = editor::StartFontSize;
    editor::Print.Sections = editor::MinSections;
    // The selection is made by hand, after SetText has cleared it: mark at one end, cursor at the
    // other, and the flag that goes with them.
    if (c.SelectFrom >= 0) {
      editor::Text.MarkPos = c.SelectFrom;
      editor::Text.CursorPos = c.SelectTo;
      editor::Text.MarkFlags = 1;
    }
    SettingsSeen first;
    SettingsSeen wider;
    // One visit to the window covers both looks. It ends in Cancel, so nothing is printed.
    ModalScript script({[&](QWidget& window) {
      first = Look(window);
      Choose(window, 72, 24);
      wider = Look(window);
      window.findChild<QPushButton*>("CancelButton")->click();
    }});
    Print();
    EXPECT_EQ(script.Seen(), (std::vector<std::string>{"Print"}));
    // back() needs an entry. The PDF printer provides one even where no printer is installed.
    ASSERT_FALSE(first.Printers.empty());
    EXPECT_EQ(first.Printers.back(), TPrintForm::PdfPrinterName);
    EXPECT_EQ(first.Selection, c.Selection);
    EXPECT_EQ(first.Pages, c.Pages);
    EXPECT_EQ(first.Okay, c.Okay);
    // 24 sections of a 72-point font leave no column on any page.
    EXPECT_EQ(Numbers(wider.Columns).first, 0);
    EXPECT_FALSE(wider.Okay);
    EXPECT_EQ(editor::Text.TextLength, static_cast<int32_t>(c.Text.size()));
  }
}

// A gray page image read from a binary PGM file.
struct PageImage {
  // Rows follow each other from the top, one byte a pixel, with 0 as black.
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;

  // The coordinates are not checked and must lie inside the image. The cast makes the index a
  // size_t before the multiplication, so a large page does not overflow an int.
  bool Dark(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x] < 128; }
};

// Returns nothing for a file that is missing, has another format or depth, or ends before its last
// pixel.
std::optional<PageImage> ReadPgm(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  PageImage image;
  int maximum = 0;
  file >> magic >> image.Width >> image.Height >> maximum;
  if (magic != "P5" || maximum != 255) return std::nullopt;
  // Exactly one whitespace byte separates the header from the pixels. Skipping more could swallow
  // pixel values that happen to look like whitespace.
  file.get();
  image.Pixels.resize(static_cast<size_t>(image.Width) * image.Height);
  file.read(reinterpret_cast<char*>(image.Pixels.data()), std::ssize(image.Pixels));
  if (!file) return std::nullopt;
  return image;
}

// A vertical rule: the centre of a run of columns that are dark over most of the rule's length.
struct Rule {
  // A double, since the centre of an even number of columns lies between two of them.
  double X;
  int Top;
  int Bottom;
};

std::vector<Rule> FindRules(const PageImage& image, int minimumLength) {
  std::vector<Rule> rules;
  int runStart = -1;
  // The loop goes one step past the last column. That step counts no dark pixels and so ends a run
  // that reaches the right edge; for this minimumLength has to be above 0.
  for (int x = 0; x <= image.Width; ++x) {
    int dark = 0;
    for (int y = 0; x < image.Width && y < image.Height; ++y) dark += image.Dark(x, y);
    if (dark >= minimumLength && runStart < 0) runStart = x;
    // Goes on while a run continues or none has begun; what follows handles the first column after
    // a run.
    if (dark >= minimumLength || runStart < 0) continue;
    // A run of columns 10 and 11 ends at x = 12: column is 10, a whole column to probe, and X is
    // 10.5. The two loops below stop inside the image because this column holds at least
    // minimumLength dark pixels.
    const int column = (runStart + x - 1) / 2;
    Rule rule{(runStart + x - 1) / 2.0, 0, image.Height - 1};
    while (!image.Dark(column, rule.Top)) ++rule.Top;
    while (!image.Dark(column, rule.Bottom)) --rule.Bottom;
    rules.push_back(rule);
    runStart = -1;
  }
  return rules;
}

// The dark extent of x0..x1 x y0..y1, or nothing when it is blank.
std::optional<std::pair<int, int>> Ink(const PageImage& image, int x0, int x1, int y0, int y1) {
  // Only the horizontal extent is kept, as the leftmost and rightmost dark x. Both ends of the
  // searched ranges are included.
  std::optional<std::pair<int, int>> ink;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (!image.Dark(x, y)) continue;
      if (!ink) ink = std::pair{x, x};
      ink->first = std::min(ink->first, x);
      ink->second = std::max(ink->second, x);
    }
  }
  return ink;
}

TEST_F(WindowPrintTest, ATwoSectionJobPrintsToPdf) {
  const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
  // The pages can only be measured as images, so without the converter the test is skipped and not
  // failed.
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString pdf = folder.filePath("job.pdf");

  // Line k is k mod 10 + 1 letters X; line 5 is longer than a section is wide.
  constexpr int LineCount = 80;
  std::vector<int> lengths;
  std::string text;
  for (int k = 0; k < LineCount; ++k) {
    lengths.push_back(k == 4 ? 40 : k % 10 + 1);
    if (k > 0) text += '\r';
    text += std::string(lengths.back(), 'X');
  }
  SetText(text);

  SettingsSeen seen;
  // The answers follow the order of the windows: settings, file dialog, progress. The labels are
  // read before Okay because the page's geometry is worked out from them.
  ModalScript script({[&](QWidget& window) {
                        Choose(window, 20, 2);
                        seen = Look(window);
                        window.findChild<QPushButton*>("OkayButton")->click();
                      },
                      [&](QWidget& dialog) {
                        auto& files = static_cast<QFileDialog&>(dialog);
                        files.selectFile(pdf);
                        static_cast<QDialog&>(files).accept();  // public on QDialog
                      },
                      [](QWidget&) {}});
  Print();
  // The progress window is seen, and left alone, only when the job outlasts a poll of the script.
  std::vector<std::string> windows = script.Seen();
  ASSERT_GE(windows.size(), 2u);
  windows.resize(2);
  ASSERT_EQ(windows, (std::vector<std::string>{"Print", "Print to PDF"}));
  ASSERT_TRUE(QFile::exists(pdf));
  const auto [columns, pageLines] = Numbers(seen.Columns);
  const auto [charWidth, charHeight] = Numbers(seen.Pixels);
  // The label counts the lines of a whole page, and the two sections share them.
  const int sectionLines = pageLines / 2;
  ASSERT_GT(columns, 10);
  ASSERT_LT(columns, 40);
  // Division rounded up: with 68 lines a page, (80 + 67) / 68 = 2.
  const int pages = (LineCount + pageLines - 1) / pageLines;
  EXPECT_EQ(seen.Pages, "80 Lines = " + std::to_string(pages) + " Pages");
  ASSERT_EQ(pages, 2) << "the layout leaves " << pageLines << " lines a page";

  constexpr int Dpi = 100;
  const std::string prefix = folder.filePath("page").toStdString();
  // The single quotes keep a path with spaces in one piece. The converter adds the page number and
  // .pgm to the prefix.
  const std::string command = pdftoppm.toStdString() + " -r " + std::to_string(Dpi) + " -gray '" +
                              pdf.toStdString() + "' '" + prefix + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Turns printer pixels into image pixels: at a printer resolution of 1200, for example, the
  // factor is 1/12.
  const double scale =
      static_cast<double>(Dpi) / form_->findChild<TPrintForm*>()->Printer().resolution();
  // Cell and row stay fractional, so rounding errors do not add up over the lines of a page.
  const double cell = charWidth * scale;
  const double row = charHeight * scale;

  for (int page = 0; page < pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    const std::optional<PageImage> image =
        ReadPgm(prefix + "-" + std::to_string(page + 1) + ".pgm");
    ASSERT_TRUE(image);
    // A column counts as a rule from nine tenths of the section's height, which leaves room for
    // ends that are not fully dark.
    const std::vector<Rule> rules = FindRules(*image, static_cast<int>(sectionLines * row * 0.9));
    // Two sections share the middle rule, which makes three. The checks below index all of them.
    ASSERT_EQ(rules.size(), 3u);
    for (const Rule& rule : rules) {
      EXPECT_NEAR(rule.Top, rules[0].Top, 1);
      EXPECT_NEAR(rule.Bottom - rule.Top, sectionLines * row, 2);
    }
    // A section is one cell wider than its columns: with 20 columns, the rules are 21 cells apart.
    EXPECT_NEAR(rules[1].X - rules[0].X, (columns + 1) * cell, 1.5);
    EXPECT_NEAR(rules[2].X - rules[1].X, (columns + 1) * cell, 1.5);
    for (int section = 0; section < 2; ++section) {
      // Text starts half a cell right of its rule. With 20 columns that is 0.5 cells from the
      // first rule for section 0 and 22 - 0.5 = 21.5 cells for section 1. The halving is done in
      // whole printer pixels before scaling.
      const double textX =
          rules[0].X + ((section * (columns + 1) + 1) * charWidth - charWidth / 2) * scale;
      for (int line = 0; line < sectionLines; ++line) {
        // Lines run down one section, then the next, then on to the next page. With 34 lines a
        // section, the first line of page 2 is k = (1 * 2 + 0) * 34 = 68.
        const int k = (page * 2 + section) * sectionLines + line;
        // Rounded inwards and moved one more pixel in at both ends, so the neighbouring rows' ink
        // stays out.
        const int top = rules[0].Top + static_cast<int>(std::ceil(line * row)) + 1;
        const int bottom = rules[0].Top + static_cast<int>((line + 1) * row) - 1;
        // Three pixels are left out beside each rule, whose own ink would otherwise be measured as
        // text.
        const auto ink = Ink(*image, static_cast<int>(rules[section].X) + 3,
                             static_cast<int>(rules[section + 1].X) - 3, top, bottom);
        SCOPED_TRACE("line " + std::to_string(k + 1));
        if (k >= LineCount) {
          EXPECT_FALSE(ink);
          continue;
        }
        ASSERT_TRUE(ink);
        const int letters = std::min(lengths[k], columns);
        EXPECT_GE(ink->first, textX - 1);
        EXPECT_LE(ink->first, textX + cell / 2);
        // The right edge has to lie within the last letter: for 3 letters, between 2.5 and 3 cells
        // from textX, with a pixel to spare.
        EXPECT_GE(ink->second, textX + (letters - 0.5) * cell);
        EXPECT_LE(ink->second, textX + letters * cell + 1);
      }
    }
  }
  EXPECT_FALSE(QFile::exists(QString::fromStdString(prefix + "-3.pgm")));
}

}  // namespace

int main(int argc, char** argv) {
  return editor_test::RunWindowTests(argc, argv);
}
