// The editor's text: a gap buffer in one fixed block, and the primitives every editor command,
// the build driver and the ROM tools work through. Plain C++: no window code.
#pragma once

#include <cstdint>

namespace editor {

constexpr int32_t EditBufferSize = 10000000;

// Text storage. Logical offsets 0..GapPos-1 lie at TextBuf[0..GapPos-1]; GapPos..TextLength-1
// lie at the end of the storage, at offset + TextBufSize - TextLength.
extern uint8_t EditBuffer[EditBufferSize];
extern uint8_t* TextBuf;  // EditBuffer, or a compiler output buffer while a view mode is shown
extern int32_t TextBufSize;
extern int32_t TextLength;
extern int32_t GapPos;
extern int32_t CursorPos;
extern int32_t MarkPos;
extern uint8_t MarkFlags;  // 0 no selection, 2 set by this command, 1 left from the previous one
extern int32_t ColumnMemory;
extern uint8_t ColumnFlags;
extern bool Modified;

// View state the text commands reset with the text (used by the display and the mouse).
extern int32_t TopPos;      // offset of the first displayed row, always a line start
extern int32_t LeftColumn;  // first displayed column
extern bool MouseSelecting;

constexpr uint8_t Tab = 9;
constexpr uint8_t Lf = 10;
constexpr uint8_t Cr = 13;

uint8_t EditRead();
bool GoLeft();
bool GoRight();
void GoHome();
void GoEnd();
void GoUp();
void GoDown();
void EditSlice();
void EditInsert(uint8_t byte);
void EditInsertString(const char* text);
void EditDelete(int32_t start, int32_t finish);
int32_t GetColumn();
void MatchColumn();
void ResetColumn();
bool IsWord();
void SetMark();
void DecFlags();
bool IsSelection();
bool GetSelection(int32_t& start, int32_t& finish);
bool DeleteSelection();

// Empties the text and resets the editor state (the window's NewFile also redraws).
void ResetText();
// Keeps tab, CR and 32..255: a CR LF pair becomes one CR and a lone LF a CR, other bytes go
// (whether an LF is paired depends on the byte before it as loaded, as in files::CleanLoadedText).
// The cursor ends at TextLength.
void StripLinefeeds();
// Inserts a LF after every CR while the buffer has room; the cursor ends at TextLength.
void InsertLineFeeds();

// Points the primitives at another storage (a view mode) or back at EditBuffer, whose first
// length bytes are the text; the gap then lies at the end. The cursor and marks are the caller's.
void UseStorage(uint8_t* buffer, int32_t capacity, int32_t length);

}  // namespace editor
