// The parameter block shared by the build driver and the compiler, the set-up of its text
// buffers, the single error exit and the routines that append to the object image. The entry
// points Compile1 and Compile2 are declared in compiler/pass_driver.h.
#pragma once

#include <cstdint>

namespace compiler {

constexpr uint32_t ObjLimit = 1048576;         // bytes in Obj, ObjFileData and DatFileData
constexpr uint32_t FileTableLimit = 32;        // entries in each file-name table
constexpr uint32_t FileNameSize = 256;         // bytes per file-name entry, NUL included
constexpr uint32_t InfoLimit = 1000;           // info records
constexpr uint32_t TextBufferSize = 10000000;  // what the driver gives ListLimit and DocLimit

// Info record kinds (InfoType).
enum InfoKind : uint32_t {
  InfoConInt = 0,
  InfoConFloat = 1,
  InfoDatBlock = 2,
  InfoDatSymbol = 3,
  InfoPub = 4,
  InfoPri = 5,
};

// Fields in the order and widths the driver and the compiler agree on. Natural alignment is
// kept; only order, widths and meanings are part of the contract.
struct CompilerInterface {
  uint8_t ErrorFlag;
  const char* ErrorMessage;
  uint8_t KasmMode;
  const uint8_t* Source;
  uint32_t ErrorStart;
  uint32_t ErrorFinish;
  uint8_t* ListBuffer;
  uint32_t ListLimit;
  uint32_t ListLength;
  uint8_t* DocBuffer;
  uint32_t DocLimit;
  uint32_t DocLength;
  uint8_t Obj[ObjLimit];
  uint32_t ObjLength;
  uint32_t ObjFileCount;
  char ObjFileNames[FileTableLimit][FileNameSize];
  uint32_t ObjFileNameStart[FileTableLimit];
  uint32_t ObjFileNameFinish[FileTableLimit];
  uint32_t ObjFileOffset[FileTableLimit];
  uint32_t ObjFileLength[FileTableLimit];
  uint8_t ObjFileData[ObjLimit];
  uint32_t ObjFileInstances[FileTableLimit];
  char SourceFileName[FileNameSize];
  uint32_t DatFileCount;
  char DatFileNames[FileTableLimit][FileNameSize];
  uint32_t DatFileNameStart[FileTableLimit];
  uint32_t DatFileNameFinish[FileTableLimit];
  uint32_t DatFileOffset[FileTableLimit];
  uint32_t DatFileLength[FileTableLimit];
  uint8_t DatFileData[ObjLimit];
  uint32_t PrecompileCount;
  char PrecompileNames[FileTableLimit][FileNameSize];
  uint32_t PrecompileNameStart[FileTableLimit];
  uint32_t PrecompileNameFinish[FileTableLimit];
  uint32_t ArchiveCount;
  char ArchiveNames[FileTableLimit][FileNameSize];
  uint32_t ArchiveNameStart[FileTableLimit];
  uint32_t ArchiveNameFinish[FileTableLimit];
  uint32_t InfoCount;
  uint32_t InfoStart[InfoLimit];
  uint32_t InfoFinish[InfoLimit];
  uint32_t InfoType[InfoLimit];
  uint32_t InfoValue[InfoLimit];
  uint32_t InfoData[InfoLimit];
  uint32_t InfoNameStart[InfoLimit];
  uint32_t InfoNameFinish[InfoLimit];
  uint32_t DistilledWides;
  uint8_t ClkMode;
  uint32_t ClkFreq;
  uint32_t DebugValue;
};

// The one instance. The compiler's own code uses it directly; hosts take its address once.
extern CompilerInterface Interface;
CompilerInterface* GetCompilerInterface();

// The text to compile: NUL-terminated, valid until the compile that reads it has ended.
void SetSource(const uint8_t* text);
// The buffers of the listing and the documentation, with the bytes each may take.
void SetTextBuffers(uint8_t* list, uint32_t listLimit, uint8_t* doc, uint32_t docLimit);

// Raises a compile error: records the message and throws CompileAbort, which the running entry
// point catches. Code that drives compiler routines outside the entry points (tests) catches it.
struct CompileAbort {};
[[noreturn]] void ErrorAbort(const char* message);

// A source span as ErrorStart and ErrorFinish hold it, saved to report an error elsewhere later.
struct SourceSpan {
  uint32_t Start;
  uint32_t Finish;
};
SourceSpan CurrentSpan();
void SetSpan(SourceSpan span);

void EmitByte(uint32_t value);
void EmitWord(uint32_t value);
void EmitLong(uint32_t value);

// Appends an info record; the 1001st and later overwrite the last one.
void AddInfoRecord(uint32_t start, uint32_t finish, uint32_t type, uint32_t value,
                   uint32_t data = 0, uint32_t nameStart = 0, uint32_t nameFinish = 0);

// Adds a name to one of the file-name tables (objects, DAT files, PRECOMPILE, ARCHIVE) with the
// span in ErrorStart/ErrorFinish; returns its index. A 33rd distinct name stops the compile with
// limitMessage.
uint32_t AddFileName(char (&names)[FileTableLimit][FileNameSize],
                     uint32_t (&starts)[FileTableLimit], uint32_t (&finishes)[FileTableLimit],
                     uint32_t& count, const char* name, const char* limitMessage);

}  // namespace compiler
