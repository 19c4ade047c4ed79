// Printing the text: the layout the settings window computes for a printer, a font and a number
// of side-by-side sections, the lines a job covers, and the pages drawn from the text through a
// small interface. Plain C++: the window supplies the printer, its canvas and its dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace editor {

constexpr int32_t MinFontSize = 1;
constexpr int32_t MaxFontSize = 72;
constexpr int32_t StartFontSize = 9;
constexpr int32_t MinSections = 1;
constexpr int32_t MaxSections = 24;

// The print settings, kept while the program runs.
struct PrintState {
  int32_t AllLines = 0;
  int32_t SelectionLines = 0;
  int32_t FontSize = StartFontSize;
  int32_t Sections = MinSections;
  int32_t SectionColumns = 0;
  int32_t PageLines = 0;
  int32_t PrintCharWidth = 0;
  int32_t PrintCharHeight = 0;
  int32_t PrintLeft = 0;
  int32_t PrintTop = 0;
  uint8_t RangeSelection = 0;  // 0 all lines, 1 the selected lines
  int32_t PrintLines = 0;
  int32_t PrintPages = 0;
};
extern PrintState Print;

// Lines of the whole text: none when it is empty, else one more than its carriage returns.
int32_t CountAllLines();

// Lays out a page of pageWidth x pageHeight printer pixels for Sections sections of characters
// of PrintCharWidth x PrintCharHeight pixels, and the pages that the chosen range takes. A font
// that leaves no line or column gives no pages.
void ComputePrintLayout(int32_t pageWidth, int32_t pageHeight, uint8_t rangeSelection);
// The settings window's three labels and its "Okay" button, from the layout.
std::string ColumnsLabel();
std::string PixelsLabel();
std::string PagesLabel();
bool CanPrint();

// What a print job needs from the window: the settings window, the printer's document and
// canvas, and the progress window with its Cancel button. Coordinates are printer pixels.
class PrintHost {
 public:
  virtual ~PrintHost() = default;
  // The settings window, modal; true when it closed with "Okay" and the printer is ready.
  virtual bool ShowPrintSettings() = 0;
  // Shows the progress window and begins the document.
  virtual void BeginDocument() = 0;
  virtual void NewPage() = 0;
  // Ends the document, or aborts it when cancelled; hides the progress window.
  virtual void EndDocument(bool cancelled) = 0;
  // The progress window counts a page.
  virtual void NextPage() = 0;
  // The progress window's Cancel was pressed.
  virtual bool Cancelled() = 0;
  virtual void DrawRule(int32_t x, int32_t y0, int32_t y1, int32_t penWidth) = 0;
  // Black text on no background, its cell's top left corner at (x, y).
  virtual void DrawText(int32_t x, int32_t y, std::string_view text) = 0;
};

// Prints one page from CursorPos on; true when the job is finished (end was reached or Cancel
// was pressed).
bool PrintPage(PrintHost& host, int32_t end);
// File Print: the whole text or the whole lines the selection covers. The text is not changed
// and the cursor stays where it was.
void DoPrint(PrintHost& host);

}  // namespace editor
