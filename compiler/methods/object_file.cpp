/*
 * Reads, writes and checks the compiled object file: a long with the code and variable sizes, the
 * body, a checksum byte and the public list. The read and write helpers do no bounds checks, so a
 * caller must know that the bytes exist. IsValidObjectFile establishes that for a whole file,
 * testing its length, checksum and sizes before it walks the list and then the tree of bodies. The
 * tree walk keeps its marks and work list in one static state, so two walks must not overlap.
 */
#include "compiler/methods/object_file.h"

#include "compiler/core/scanner.h"

namespace compiler {

namespace {

constexpr uint32_t PubMethodMax = 255;  // a sub-object's PUB numbers fit a byte
constexpr uint32_t ConstantValueSize = 4;
constexpr uint32_t MaxBodyUnits = SizeFieldMask + 1;

uint32_t ReadWord(const uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8;
}

// The name of a record, up to its end byte, which is left at position.
bool ReadPubConName(const uint8_t* file, uint32_t length, uint32_t& position, char* name) {
  uint32_t count = 0;
  for (; position < length && file[position] >= PubConNameEnd; position++) {
    uint8_t c = file[position];
    // Refuses a name that is too long or starts with an underscore; an empty name fails at the
    // return below.
    if (!IsNameChar(c) || count == PubConNameMax || (count == 0 && c == '_')) return false;
    name[count++] = static_cast<char>(UpperCase(c));
  }
  name[count] = 0;
  // A name that runs to the end of the file has no end byte, which ReadPubConRecord would read
  // next.
  return count != 0 && position < length;
}

// The public list from offset to the end of the file, record by record.
bool PubConListFits(const uint8_t* file, uint32_t length, uint32_t offset) {
  uint32_t methods = 0;
  PubConRecord record;
  while (offset < length) {
    if (!ReadPubConRecord(file, length, offset, record)) return false;
    if (record.Kind < PubConMethodLimit && ++methods > PubMethodMax) return false;
  }
  return true;
}

// The 16-byte units of the body tree being checked.
struct BodyWalkState {
  bool Seen[MaxBodyUnits];
  bool EntryAtStart[MaxBodyUnits];  // an ObjEntry long starts the 16-byte unit
  // A unit is pushed only when it is first marked in Seen, so the list cannot outgrow the array.
  uint16_t Pending[MaxBodyUnits];
};
BodyWalkState BodyWalk;

// Every body reachable from the one at offset 0 of body[0 .. length) fits; each body is checked
// once, however many entries name it. No ObjEntry long may lie on a body's header: the distiller
// clears the entries' body offsets before it compares bodies, which would clear that body's own
// size.
bool BodyTreeFits(const uint8_t* body, uint32_t length) {
  uint32_t units = length / SizeUnit;
  for (uint32_t i = 0; i < units; i++) BodyWalk.Seen[i] = BodyWalk.EntryAtStart[i] = false;
  uint32_t count = 0;
  BodyWalk.Pending[count++] = 0;
  BodyWalk.Seen[0] = true;
  while (count > 0) {
    uint32_t offset = BodyWalk.Pending[--count] * SizeUnit;
    // Must precede the entry loop: it proves that the entries lie inside the body and that each
    // child unit lies inside the tree.
    if (!BodyFits(body, length, offset)) return false;
    BodyHeader header = ReadBodyHeader(body + offset);
    for (uint32_t i = 0; i < header.ObjEntryCount; i++) {
      uint32_t at = offset + ObjEntryOffset(header, i);
      if (at % SizeUnit == 0) BodyWalk.EntryAtStart[at / SizeUnit] = true;
      // Entries count from the body that holds them: in a body at byte 32, an entry of 3 names
      // unit 2 + 3 = 5, byte 80.
      uint32_t unit = offset / SizeUnit + (ReadLong(body + at) & ObjEntryBodyMask);
      if (BodyWalk.Seen[unit]) continue;
      BodyWalk.Seen[unit] = true;
      BodyWalk.Pending[count++] = static_cast<uint16_t>(unit);
    }
  }
  // Done after the walk, because a body may be found on a unit whose entry was marked earlier.
  for (uint32_t i = 0; i < units; i++) {
    if (BodyWalk.Seen[i] && BodyWalk.EntryAtStart[i]) return false;
  }
  return true;
}

}  // namespace

uint32_t ReadLong(const uint8_t* bytes) {
  return ReadWord(bytes) | ReadWord(bytes + 2) << 16;
}

void WriteLong(uint8_t* bytes, uint32_t value) {
  for (uint32_t i = 0; i < 4; i++) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

ObjFileHeader ReadObjFileHeader(const uint8_t* file) {
  uint32_t header = ReadLong(file);
  return {header & SizeFieldMask, header >> 16 & SizeFieldMask};
}

// Both sizes are masked and cut to whole units, so range checks belong to the caller. 64 code
// bytes and 32 variable bytes give 0x00040002.
uint32_t MakeObjFileHeader(uint32_t codeBytes, uint32_t varBytes) {
  return ((codeBytes & SizeFieldLimit) / SizeUnit) << 16 | (varBytes & SizeFieldLimit) / SizeUnit;
}

uint32_t PubConListOffset(const ObjFileHeader& header) {
  return ObjFileHeaderSize + header.CodeSize16 * SizeUnit + ObjChecksumSize;
}

BodyHeader ReadBodyHeader(const uint8_t* body) {
  return {ReadWord(body), body[2], body[3]};
}

void WriteBodyHeader(uint8_t* body, const BodyHeader& header) {
  body[0] = static_cast<uint8_t>(header.OwnSize16);
  body[1] = static_cast<uint8_t>(header.OwnSize16 >> 8);
  body[2] = static_cast<uint8_t>(header.ObjEntryIndex);
  body[3] = static_cast<uint8_t>(header.ObjEntryCount);
}

// The index counts longs from the start of the body: index 3 with i = 2 gives byte 20.
uint32_t ObjEntryOffset(const BodyHeader& header, uint32_t i) {
  return (header.ObjEntryIndex + i) * ObjEntrySize;
}

uint32_t MakeObjEntry(uint32_t bodyOffset, uint32_t varOffset) {
  return (bodyOffset & SizeFieldLimit) / SizeUnit | ((varOffset & SizeFieldLimit) / SizeUnit) << 16;
}

uint8_t ByteSum(const uint8_t* bytes, uint32_t length) {
  uint8_t sum = 0;
  for (uint32_t i = 0; i < length; i++) sum = static_cast<uint8_t>(sum + bytes[i]);
  return sum;
}

// The checksum byte must still be 0 when this sums the file; storing the result brings the total
// to the target modulo 256.
uint8_t ObjChecksum(const uint8_t* file, uint32_t length) {
  return static_cast<uint8_t>(ObjChecksumTarget - ByteSum(file, length));
}

bool BodyFits(const uint8_t* image, uint32_t length, uint32_t offset) {
  // Testing offset first keeps the subtraction from wrapping.
  if (offset > length || length - offset < BodyHeaderSize) return false;
  BodyHeader header = ReadBodyHeader(image + offset);
  uint32_t own = header.OwnSize16 * SizeUnit;
  if (own < BodyHeaderSize || own > length - offset) return false;
  if (header.ObjEntryCount == 0) return true;
  // Index 0 would lay the table over the body's own header.
  if (header.ObjEntryIndex == 0 || ObjEntryOffset(header, header.ObjEntryCount) > own) {
    return false;
  }
  for (uint32_t i = 0; i < header.ObjEntryCount; i++) {
    uint32_t child = ReadLong(image + offset + ObjEntryOffset(header, i)) & ObjEntryBodyMask;
    // A child starts at or after the end of its parent's own part, so offsets only grow down the
    // tree and no cycle can form.
    if (child < header.OwnSize16 || child * SizeUnit >= length - offset) return false;
  }
  return true;
}

bool ReadPubConRecord(const uint8_t* file, uint32_t length, uint32_t& position,
                      PubConRecord& record) {
  if (!ReadPubConName(file, length, position, record.Name)) return false;
  record.Kind = file[position++];
  record.Value = 0;
  // Kinds below the limit are methods and carry no value bytes.
  if (record.Kind < PubConMethodLimit) return true;
  if (length - position < ConstantValueSize) return false;
  record.Value = ReadLong(file + position);
  position += ConstantValueSize;
  return true;
}

bool IsValidObjectFile(const uint8_t* file, uint32_t length) {
  if (length < ObjFileHeaderSize + ObjChecksumSize) return false;
  if (ByteSum(file, length) != ObjChecksumTarget) return false;
  if ((ReadLong(file) & ObjFileReservedBits) != 0) return false;
  ObjFileHeader header = ReadObjFileHeader(file);
  uint32_t listOffset = PubConListOffset(header);
  // Equality is allowed and means an empty public list; passing also proves that the whole body
  // lies inside the file.
  if (listOffset > length) return false;
  if (!PubConListFits(file, length, listOffset)) return false;
  return BodyTreeFits(file + ObjFileHeaderSize, header.CodeSize16 * SizeUnit);
}

}  // namespace compiler
