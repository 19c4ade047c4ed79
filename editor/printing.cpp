#include "editor/printing.h"

#include "editor/text_buffer.h"

namespace editor {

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
uint8_t RangeSelection = 0;
int32_t PrintLines = 0;
int32_t PrintPages = 0;

namespace {

constexpr int32_t TabStop = 8;

// Carriage returns in start..finish-1; the cursor is left at finish.
int32_t CountReturns(int32_t start, int32_t finish) {
  int32_t returns = 0;
  for (CursorPos = start; CursorPos < finish; ++CursorPos) {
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
  auto store = [&](char c) {
    if (column < SectionColumns) line += c;
    ++column;
  };
  for (;;) {
    const uint8_t byte = EditRead();
    const bool stop = CursorPos == end || host.Cancelled();
    if (stop) return true;
    ++CursorPos;
    if (byte == Cr) return false;
    if (byte != Tab) {
      store(static_cast<char>(byte));
      continue;
    }
    do {
      store(' ');
    } while (column % TabStop != 0);
  }
}

}  // namespace

int32_t CountAllLines() {
  const int32_t cursor = CursorPos;
  const int32_t lines = TextLength == 0 ? 0 : 1 + CountReturns(0, TextLength);
  CursorPos = cursor;
  return lines;
}

void ComputePrintLayout(int32_t pageWidth, int32_t pageHeight, uint8_t rangeSelection) {
  SectionColumns = PrintCharWidth > 0 ? pageWidth / PrintCharWidth : 0;
  if (Sections > 1) SectionColumns = (SectionColumns - (Sections + 1)) / Sections;
  if (SectionColumns < 0) SectionColumns = 0;
  PageLines = PrintCharHeight > 0 ? pageHeight / PrintCharHeight : 0;
  const int32_t ruleColumns = Sections > 1 ? Sections + 1 : 0;
  PrintLeft = (pageWidth - (ruleColumns + Sections * SectionColumns) * PrintCharWidth) / 2;
  PrintTop = (pageHeight - PageLines * PrintCharHeight) / 2;
  PrintLines = rangeSelection == 1 ? SelectionLines : AllLines;
  const int32_t pageCapacity = Sections * PageLines;
  PrintPages = pageCapacity > 0 ? (pageCapacity + PrintLines - 1) / pageCapacity : 0;
  RangeSelection = rangeSelection;
}

std::string ColumnsLabel() {
  return std::to_string(SectionColumns) + " Column x " + std::to_string(Sections * PageLines) +
         " Line Page";
}

std::string PixelsLabel() {
  return std::to_string(PrintCharWidth) + " x " + std::to_string(PrintCharHeight) +
         " Pixel Characters";
}

std::string PagesLabel() {
  return std::to_string(PrintLines) + " Lines = " + std::to_string(PrintPages) +
         (PrintPages == 1 ? " Page" : " Pages");
}

// A layout without lines also has no pages, so that nothing divides by it.
bool CanPrint() {
  return SectionColumns > 0 && PageLines > 0 && PrintLines > 0;
}

bool PrintPage(PrintHost& host, int32_t end) {
  std::string line;
  line.reserve(SectionColumns + 1);
  host.NextPage();
  if (Sections > 1) {
    const int32_t penWidth = PrintCharWidth / 8 + 1;
    for (int32_t rule = 0; rule <= Sections; ++rule) {
      const int32_t x =
          (SectionColumns + 1) * PrintCharWidth * rule + PrintLeft + PrintCharWidth / 2;
      host.DrawRule(x, PrintTop, PageLines * PrintCharHeight + PrintTop, penWidth);
    }
  }
  // Sections fill top to bottom, one after another from left to right.
  for (int32_t n = 0; n < Sections * PageLines; ++n) {
    const int32_t section = n / PageLines;
    const int32_t row = n % PageLines;
    const int32_t x = (section * (SectionColumns + 1) + 1) * PrintCharWidth + PrintLeft;
    const int32_t y = row * PrintCharHeight + PrintTop;
    const bool stop = ReadPrintLine(host, end, line);
    if (!line.empty()) host.DrawText(x, y, line);
    if (stop) return true;
  }
  return false;
}

void DoPrint(PrintHost& host) {
  const int32_t cursor = CursorPos;
  AllLines = CountAllLines();
  int32_t start = 0;
  int32_t finish = 0;
  SelectionLines = 0;
  if (GetSelection(start, finish)) {
    CursorPos = finish - 1;
    GoEnd();
    finish = CursorPos;
    CursorPos = start;
    GoHome();
    start = CursorPos;
    SelectionLines = 1 + CountReturns(start, finish);
  }
  if (host.ShowPrintSettings()) {
    if (RangeSelection == 1) {
      CursorPos = start;
    } else {
      CursorPos = 0;
      finish = TextLength;
    }
    host.BeginDocument();
    while (!PrintPage(host, finish)) host.NewPage();
    host.EndDocument(host.Cancelled());
  }
  CursorPos = cursor;
}

}  // namespace editor
