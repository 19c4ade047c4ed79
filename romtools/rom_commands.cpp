#include "romtools/rom_commands.h"

#include "builder/build_driver.h"
#include "builder/search_paths.h"
#include "compiler/core/compiler_interface.h"
#include "editor/display.h"
#include "editor/editor_build_host.h"
#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "loader/ram_image.h"
#include "romtools/bmp_picture.h"
#include "romtools/font_text.h"
#include "romtools/hex_constant.h"
#include "romtools/interpreter_image.h"
#include "romtools/interpreter_unit.h"
#include "romtools/laker_script.h"
#include "romtools/rom_image.h"
#include "romtools/rom_map.h"

namespace romtools {

namespace {

using compiler::Interface;

constexpr uint8_t KasmProgram = 1;
constexpr const char* MapFileName = "ROMCODE.TXT";

editor::EditorHost& Host() {
  return editor::CurrentEditorHost();
}

std::string WorkingPath(const std::string& name) {
  return Host().CurrentDirectory() + name;
}

// File New; false when the save prompt was cancelled or the save failed, leaving the edits.
bool NewFile() {
  editor::FileNew();
  return !editor::Text.Modified;
}

bool Shown(const files::FileResult& result) {
  if (!result.Ok) Host().ShowError(result.Error);
  return result.Ok;
}

bool ComposeRom(const std::string& booterObject) {
  return Shown(ComposeROM(booterObject, WorkingPath(RomFileName)));
}

// The exports compose from the booter object in the working directory.
bool ComposeWorkingRom() {
  return ComposeRom(WorkingPath(BooterObjectName));
}

std::string DefaultBooterSource() {
  editor::EditorBuildHost host(Host());
  builder::SetDirectories(host);
  return builder::Folders.LibraryDir + BooterSourceName;
}

bool SaveLakerFile(int m) {
  if (!NewFile()) return false;
  const std::string name = WorkingPath("ROMCODE" + std::to_string(m) + ".ASC");
  editor::SetFilename(name);
  InsertLakerScript(m);
  return editor::SaveEditorFile(name);
}

// The unit declares the bytes from $E80 up to the object's length, so a shorter object has none;
// the image file holds those of an interpreter that ends where the RAM composer puts the object.
bool CheckInterpreterLength(uint32_t length, bool image) {
  if (image && length != InterpreterImageEnd) {
    Host().ShowError("The interpreter image must end at " + HexConstant(InterpreterImageEnd, 4) +
                     ", not at " + HexConstant(length, 4) + ".");
    return false;
  }
  if (length >= InterpreterDataStart) return true;
  Host().ShowError("The interpreter is " + HexConstant(length, 4) + " bytes long; " +
                   InterpreterUnitName + " needs at least " + HexConstant(InterpreterDataStart, 4) +
                   ".");
  return false;
}

bool ReadFontPicture(BmpPicture& picture) {
  const std::string path = WorkingPath(FontPictureName);
  if (!Shown(ReadBmpPicture(path, picture))) return false;
  if (picture.Width >= FontPictureWidth && picture.Height >= FontPictureHeight) return true;
  Host().ShowError(path + ": the picture is " + std::to_string(picture.Width) + " x " +
                   std::to_string(picture.Height) + " pixels, smaller than the " +
                   std::to_string(FontPictureWidth) + " x " + std::to_string(FontPictureHeight) +
                   " pixels of the character grid");
  return false;
}

}  // namespace

// The object is taken from beside the source just built: the build writes it there, and a
// "ROM_Booter.obj" in the working directory may be another, older one.
bool RunComposeRom(const std::string& booterSource) {
  if (!NewFile()) return false;
  const std::string source = booterSource.empty() ? DefaultBooterSource() : booterSource;
  if (!editor::LoadEditorFile(source)) return false;
  if (!editor::Compile(builder::SearchCurrent, KasmProgram)) return false;
  if (!NewFile()) return false;
  return ComposeRom(files::ChangeFileExt(builder::Build.CompileFileName, "obj"));
}

bool RunMapRom() {
  if (!NewFile()) return false;
  editor::SetFilename(WorkingPath(MapFileName));
  if (!ComposeWorkingRom()) return false;
  InsertRomMap();
  editor::Refresh();
  return true;
}

bool RunLakerRom() {
  if (!ComposeWorkingRom()) return false;
  bool saved = true;
  for (int m = 0; m < RomMemories && saved; ++m) saved = SaveLakerFile(m);
  editor::Refresh();
  return saved;
}

bool RunInterpreter(const std::string& imagePath) {
  if (!editor::Compile(builder::SearchCurrent, KasmProgram)) return false;
  const uint32_t length = Interface.ObjLength;
  if (!CheckInterpreterLength(length, !imagePath.empty())) return false;
  loader::ComposeRAMRaw(Interface.Obj, length);
  if (!NewFile()) return false;
  if (!imagePath.empty() && !Shown(WriteInterpreterImage(imagePath))) return false;
  const std::string name = WorkingPath(InterpreterUnitName);
  editor::SetFilename(name);
  InsertInterpreterUnit(length);
  return editor::SaveEditorFile(name);
}

bool Make8x12Font() {
  if (!NewFile()) return false;
  BmpPicture picture;
  if (!ReadFontPicture(picture)) return false;
  InsertFontText(picture);
  editor::Refresh();
  return true;
}

}  // namespace romtools
