// The ROM tools' commands over the editor: each builds its text in the editor's buffer and
// reports a file error through the editor host's error box, a compile error through the build.
// Each returns whether it ran to its end; a Cancel in a save prompt ends it silently.
#pragma once

#include <string>

namespace romtools {

// Compose ROM: builds the booter source (the library folder's "ROM_Booter.brel2" when
// booterSource is empty) as a KASM2-only program and composes "ROM" in the working directory
// from the object just built beside it.
bool RunComposeRom(const std::string& booterSource = {});
// Generate Text ROM: the map of "ROM_Booter.obj" in the working directory, left in the editor
// unsaved as "ROMCODE.TXT" there ("ROM" is composed again on the way).
bool RunMapRom();
// Generate Laker ROM: "ROMCODE0.ASC".."ROMCODE3.ASC" in the working directory, the last one
// left in the editor.
bool RunLakerRom();
// Compose Interpreter: builds the current file as a KASM2-only program and writes
// "InterpreterUnit.pas" in the working directory; with imagePath, first the interpreter's 5,024
// bytes from $0E80 on to imagePath, for an object that ends at $2220 only.
bool RunInterpreter(const std::string& imagePath = {});
// Make 8x12 Font File: the data text of "FONT_8_12.BMP" in the working directory, left in the
// editor unsaved.
bool Make8x12Font();

}  // namespace romtools
