// The settings the program keeps between runs, in the user's settings of "Gorsal"/"Gorsal".
#pragma once

#include <cstdint>

#include "editor/recent_files.h"

namespace windows {

constexpr uint32_t DefaultTerminalBaud = 115200;
// The rates the terminal takes.
constexpr uint32_t TerminalBaudMin = 300;
constexpr uint32_t TerminalBaudMax = 4000000;

// The terminal's baud: the last one chosen, or the default when none (or none valid) is kept.
uint32_t TerminalBaud();
void SetTerminalBaud(uint32_t baud);

// The recent files, newest first: entries without a path are left out, lines and columns below
// 1 taken as 1, and no more than editor::RecentFileLimit.
editor::RecentFileList RecentFiles();
void SetRecentFiles(const editor::RecentFileList& files);
// The editor's View menu: syntax colours (on unless switched off) and line numbers (off unless
// switched on).
bool SyntaxColours();
void SetSyntaxColours(bool shown);
bool LineNumbers();
void SetLineNumbers(bool shown);

}  // namespace windows
