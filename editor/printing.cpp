/*
 * Lays the text out in pages of side-by-side sections and draws them through a host, reading with
 * the text's own cursor. DoPrint counts the lines first, because the layout takes its page count
 * from them, then draws pages until one reports the end. Counts and layout are shared through
 * Print, and the cursor is put back when the job is over.
 */
#include "editor/printing.h"

#include "editor/text_buffer.h"

namespace editor {

PrintState Print;

namespace {

constexpr int32_t TabStop = 8;

// Carriage returns in start..finish-1; the cursor is left at finish.
int32_t CountReturns(int32_t start, int32_t finish) {
  int32_t returns = 0;
  // EditRead takes no position, so the loop walks the shared cursor; CountAllLines and DoPrint
  // save it beforehand.
  for (Text.CursorPos = start; Text.CursorPos < finish; ++Text.CursorPos) {
    if (EditRead() == Cr) ++returns;
  }
  return returns;
}

// The next line of the text from CursorPos, cut to SectionColumns characters, its tabs expanded.
// Returns true when the job stops here: end was reached or Cancel pressed (the line then holds
// what was read before).
bool ReadPrintLine(PrintHost& host, int32_t end, std::string& line) {
  line.clear();
  int32_t column = 0;
  // The column counts on past the cut. If it stopped at a SectionColumns of 10, a tab there would
  // never reach a multiple of 8 and its loop would not end.
  auto store = [&](char c) {
    if (column < Print.SectionColumns) line += c;
    ++column;
  };
  for (;;) {
    const uint8_t byte = EditRead();
    const bool stop = Text.CursorPos == end || host.Cancelled();
    if (stop) return true;
    ++Text.CursorPos;
    if (byte == Cr) return false;
    if (byte != Tab) {
      store(static_cast<char>(byte));
      continue;
    }
    // A tab gives at least one space: 5 from column 3, a full 8 from column 8.
    do {
      store(' ');
    } while (column % TabStop != 0);
  }
}

}  // namespace

int32_t CountAllLines() {
  const int32_t cursor = Text.CursorPos;
  const int32_t lines = Text.TextLength == 0 ? 0 : 1 + CountReturns(0, Text.TextLength);
  Text.CursorPos = cursor;
  return lines;
}

void ComputePrintLayout(int32_t pageWidth, int32_t pageHeight, uint8_t rangeSelection) {
  Print.SectionColumns = Print.PrintCharWidth > 0 ? pageWidth / Print.PrintCharWidth : 0;
  if (Print.Sections > 1) {
    // Each section has a rule column on its left and one more closes the last: 100 columns in 3
    // sections leave (100 - 4) / 3 = 32.
    Print.SectionColumns = (Print.SectionColumns - (Print.Sections + 1)) / Print.Sections;
  }
  // Two sections with no column to share give (0 - 3) / 2 = -1.
  if (Print.SectionColumns < 0) Print.SectionColumns = 0;
  Print.PageLines = Print.PrintCharHeight > 0 ? pageHeight / Print.PrintCharHeight : 0;
  const int32_t ruleColumns = Print.Sections > 1 ? Print.Sections + 1 : 0;
  const int32_t pageColumns = ruleColumns + Print.Sections * Print.SectionColumns;
  Print.PrintLeft = (pageWidth - pageColumns * Print.PrintCharWidth) / 2;
  Print.PrintTop = (pageHeight - Print.PageLines * Print.PrintCharHeight) / 2;
  Print.PrintLines = rangeSelection == 1 ? Print.SelectionLines : Print.AllLines;
  const int32_t pageCapacity = Print.Sections * Print.PageLines;
  // Rounds up: 121 lines at 60 a page give 180 / 60 = 3 pages.
  Print.PrintPages = pageCapacity > 0 ? (pageCapacity + Print.PrintLines - 1) / pageCapacity : 0;
  Print.RangeSelection = rangeSelection;
}

std::string ColumnsLabel() {
  return std::to_string(Print.SectionColumns) + " Column x " +
         std::to_string(Print.Sections * Print.PageLines) + " Line Page";
}

std::string PixelsLabel() {
  return std::to_string(Print.PrintCharWidth) + " x " + std::to_string(Print.PrintCharHeight) +
         " Pixel Characters";
}

std::string PagesLabel() {
  return std::to_string(Print.PrintLines) + " Lines = " + std::to_string(Print.PrintPages) +
         (Print.PrintPages == 1 ? " Page" : " Pages");
}

// A layout without lines also has no pages, so that nothing divides by it.
bool CanPrint() {
  return Print.SectionColumns > 0 && Print.PageLines > 0 && Print.PrintLines > 0;
}

bool PrintPage(PrintHost& host, int32_t end) {
  std::string line;
  line.reserve(Print.SectionColumns + 1);
  host.NextPage();
  if (Print.Sections > 1) {
    const int32_t penWidth = Print.PrintCharWidth / 8 + 1;
    for (int32_t rule = 0; rule <= Print.Sections; ++rule) {
      // With 32 columns a section, the rules stand in the middle of columns 0, 33, 66 and 99, and
      // text starts at columns 1, 34 and 67.
      const int32_t x = (Print.SectionColumns + 1) * Print.PrintCharWidth * rule + Print.PrintLeft +
                        Print.PrintCharWidth / 2;
      host.DrawRule(x, Print.PrintTop, Print.PageLines * Print.PrintCharHeight + Print.PrintTop,
                    penWidth);
    }
  }
  // Sections fill top to bottom, one after another from left to right.
  for (int32_t n = 0; n < Print.Sections * Print.PageLines; ++n) {
    // PageLines cannot be 0 here, since the loop would not have run.
    const int32_t section = n / Print.PageLines;
    const int32_t row = n % Print.PageLines;
    const int32_t x =
        (section * (Print.SectionColumns + 1) + 1) * Print.PrintCharWidth + Print.PrintLeft;
    const int32_t y = row * Print.PrintCharHeight + Print.PrintTop;
    const bool stop = ReadPrintLine(host, end, line);
    // Drawn before the stop is obeyed, because a last line without a carriage return arrives
    // together with it.
    if (!line.empty()) host.DrawText(x, y, line);
    if (stop) return true;
  }
  return false;
}

void DoPrint(PrintHost& host) {
  const int32_t cursor = Text.CursorPos;
  Print.AllLines = CountAllLines();
  int32_t start = 0;
  int32_t finish = 0;
  Print.SelectionLines = 0;
  if (GetSelection(start, finish)) {
    // Steps back one byte so that a selection ending just after a carriage return does not take in
    // the following line.
    Text.CursorPos = finish - 1;
    GoEnd();
    finish = Text.CursorPos;
    Text.CursorPos = start;
    GoHome();
    start = Text.CursorPos;
    Print.SelectionLines = 1 + CountReturns(start, finish);
  }
  if (host.ShowPrintSettings()) {
    if (Print.RangeSelection == 1) {
      Text.CursorPos = start;
    } else {
      Text.CursorPos = 0;
      finish = Text.TextLength;
    }
    host.BeginDocument();
    while (!PrintPage(host, finish)) host.NewPage();
    host.EndDocument(host.Cancelled());
  }
  Text.CursorPos = cursor;
}

}  // namespace editor
