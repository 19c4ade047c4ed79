// The script for the Laker layout editor that places one contact per bit of a ROM array, and the
// line and number forms the ROM exports write.
#pragma once

#include <string>

namespace romtools {

// Inserts text and a carriage return at the editor's cursor.
void LakerString(const std::string& text);
// v in its shortest decimal form of at most 15 significant digits, with a point as the decimal
// separator whatever the locale.
std::string LakerNumber(double v);
// Inserts the contacts of ROM array m, word line 0 first: 7,424 lines.
void InsertLakerScript(int m);

}  // namespace romtools
