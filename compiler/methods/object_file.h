// The object file format: the file header, the body header and ObjEntry longs, the checksum and
// the public list records, with the readers and writers of their fields and the check that a
// loaded file is well formed. Every multi-byte field is little-endian.
#pragma once

#include <cstdint>

namespace compiler {

constexpr uint32_t ObjFileHeaderSize = 4;
constexpr uint32_t BodyHeaderSize = 4;
constexpr uint32_t ObjChecksumSize = 1;
constexpr uint32_t ObjEntrySize = 4;
constexpr uint32_t SizeUnit = 16;           // sizes and offsets are stored in 16-byte units
constexpr uint32_t BodyAlignment = 32;      // every own code and body is a multiple of this
constexpr uint32_t SizeFieldMask = 0x1FFF;  // the 13 bits of a size or offset field
constexpr uint32_t SizeFieldLimit = SizeFieldMask * SizeUnit;  // $1FFF0: the largest size held
constexpr uint32_t ObjFileReservedBits = 0xE000E000;
constexpr uint8_t ObjChecksumTarget = 0x30;  // the byte sum of a whole file, modulo 256
constexpr uint32_t PubConNameMax = 31;
constexpr uint8_t PubConNameEnd = 0x12;  // a name is ended by a byte below this

uint32_t ReadLong(const uint8_t* bytes);
void WriteLong(uint8_t* bytes, uint32_t value);

struct ObjFileHeader {
  uint32_t VarSize16;   // the object tree's variable space
  uint32_t CodeSize16;  // the length of the body that follows the header
};
ObjFileHeader ReadObjFileHeader(const uint8_t* file);
// The header long for a body and a variable space of the given byte sizes (at most $1FFF0).
uint32_t MakeObjFileHeader(uint32_t codeBytes, uint32_t varBytes);
// Where the public list of a file with this header starts.
uint32_t PubConListOffset(const ObjFileHeader& header);

struct BodyHeader {
  uint32_t OwnSize16;      // the object's own code, up to its first sub-object body
  uint32_t ObjEntryIndex;  // long index of the first ObjEntry
  uint32_t ObjEntryCount;
};
BodyHeader ReadBodyHeader(const uint8_t* body);
void WriteBodyHeader(uint8_t* body, const BodyHeader& header);
// Byte offset within its body of the ObjEntry long of instance i.
uint32_t ObjEntryOffset(const BodyHeader& header, uint32_t i);
// An ObjEntry long: the instance's sub-object body and variable area, both given as byte offsets
// from this body and this object's variable space.
uint32_t MakeObjEntry(uint32_t bodyOffset, uint32_t varOffset);
constexpr uint32_t ObjEntryBodyMask = 0xFFFF;  // bits 0-15: the body offset in 16-byte units

uint8_t ByteSum(const uint8_t* bytes, uint32_t length);
// The byte that completes a file of length bytes, whose checksum place holds 0, to the target sum.
uint8_t ObjChecksum(const uint8_t* file, uint32_t length);

// Whether the body at offset in image[0 .. length) has its header and own code inside the image,
// its ObjEntry longs inside its own code, and each sub-object body starting after that own code
// and inside the image. Readers follow ObjEntry offsets only from bodies that fit, so a walk only
// moves forward and stays in the image.
bool BodyFits(const uint8_t* image, uint32_t length, uint32_t offset);

// One public list record: a PUB (Kind = parameter count, 0 to 15) or a constant (Kind PubConInt
// or PubConFloat, with its value).
struct PubConRecord {
  char Name[PubConNameMax + 1];  // upper case, NUL-terminated
  uint8_t Kind;
  uint32_t Value;
};
constexpr uint8_t PubConMethodLimit = 0x10;  // kinds below this are PUB records

// Reads the record at position and advances position past it; false when the record breaks the
// name rules or runs past length.
bool ReadPubConRecord(const uint8_t* file, uint32_t length, uint32_t& position,
                      PubConRecord& record);

// Whether a loaded file is a well-formed object file: its byte sum, its reserved header bits,
// its body inside the file, every body of its tree fitting the body with no ObjEntry long on a
// body's header, and its public list records ending exactly at the end of the file, with at most
// 255 PUB records (their numbers fit a byte).
bool IsValidObjectFile(const uint8_t* file, uint32_t length);

}  // namespace compiler
