#include <algorithm>
#include <cstring>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/text_output.h"
#include "compiler/methods/object_file.h"
#include "compiler/methods/objects.h"

namespace compiler {

namespace {

// DistillRecord: id, body offset / 16, child count n, then n child references (ids, bit 15 set
// once the merge has resolved the child).
constexpr uint32_t DistillTableLimit = 8192;
constexpr uint32_t RecordHeaderWords = 3;
constexpr uint16_t ResolvedMark = 0x8000;
constexpr uint16_t IdMask = 0x7FFF;
constexpr const char* OverflowMessage = "Object distiller overflow";

struct DistillerState {
  uint16_t DistillTable[DistillTableLimit];
  uint32_t DistillLength;
  uint16_t NextId;
  uint8_t CompactImage[ObjLimit];
  uint16_t RecordOfId[DistillTableLimit];  // ids are table words, so they stay below the limit
};
DistillerState Distiller;

uint32_t RecordId(uint32_t record) {
  return Distiller.DistillTable[record];
}
uint32_t RecordOffset(uint32_t record) {
  return Distiller.DistillTable[record + 1] * SizeUnit;
}
uint32_t ChildCount(uint32_t record) {
  return Distiller.DistillTable[record + 2];
}
uint16_t& ChildReference(uint32_t record, uint32_t i) {
  return Distiller.DistillTable[record + RecordHeaderWords + i];
}
uint32_t NextRecord(uint32_t record) {
  return record + RecordHeaderWords + ChildCount(record);
}
uint8_t* RecordBody(uint32_t record) {
  return Interface.Obj + RecordOffset(record);
}
uint32_t OwnSize(uint32_t record) {
  return ReadBodyHeader(RecordBody(record)).OwnSize16 * SizeUnit;
}
// The low word of the record's ObjEntry long i: its sub-object body offset.
uint8_t* ChildLink(uint32_t record, uint32_t i) {
  return RecordBody(record) + ObjEntryOffset(ReadBodyHeader(RecordBody(record)), i);
}

void AppendWord(uint32_t word) {
  if (Distiller.DistillLength == DistillTableLimit) ErrorAbort(OverflowMessage);
  Distiller.DistillTable[Distiller.DistillLength++] = static_cast<uint16_t>(word);
}

// Records the body at offset16 and, depth first, the bodies its ObjEntry longs name. Bodies come
// partly from loaded files, so each is checked before it is read; the check lets the walk only
// move forward, and the table limit bounds it.
void AddRecord(uint32_t id, uint32_t offset16) {
  uint32_t offset = offset16 * SizeUnit;
  if (!BodyFits(Interface.Obj, Interface.ObjLength, offset)) ErrorAbort(OverflowMessage);
  BodyHeader header = ReadBodyHeader(Interface.Obj + offset);
  uint32_t record = Distiller.DistillLength;
  AppendWord(id);
  AppendWord(offset16);
  AppendWord(header.ObjEntryCount);
  for (uint32_t i = 0; i < header.ObjEntryCount; i++) AppendWord(Distiller.NextId++);
  for (uint32_t i = 0; i < header.ObjEntryCount; i++) {
    uint32_t entry = ReadLong(Interface.Obj + offset + ObjEntryOffset(header, i));
    AddRecord(ChildReference(record, i), offset16 + (entry & ObjEntryBodyMask));
  }
}

// Bodies then compare alike wherever their sub-objects lie; the variable offsets stay.
void ClearChildLinks() {
  for (uint32_t record = 0; record < Distiller.DistillLength; record = NextRecord(record)) {
    for (uint32_t i = 0; i < ChildCount(record); i++) std::memset(ChildLink(record, i), 0, 2);
  }
}

bool ChildrenResolved(uint32_t record) {
  for (uint32_t i = 0; i < ChildCount(record); i++) {
    if ((ChildReference(record, i) & ResolvedMark) == 0) return false;
  }
  return true;
}

bool SameChildren(uint32_t a, uint32_t b) {
  if (ChildCount(a) != ChildCount(b)) return false;
  for (uint32_t i = 0; i < ChildCount(a); i++) {
    if (ChildReference(a, i) != ChildReference(b, i)) return false;
  }
  return true;
}

// A's own code equals the bytes at the start of B's body.
bool SameOwnCode(uint32_t a, uint32_t b) {
  uint32_t size = OwnSize(a);
  uint32_t offset = RecordOffset(b);
  return size <= Interface.ObjLength - offset &&
         std::memcmp(RecordBody(a), RecordBody(b), size) == 0;
}

// The first later record that A merges into, or DistillLength.
uint32_t FindTwin(uint32_t a) {
  for (uint32_t b = NextRecord(a); b < Distiller.DistillLength; b = NextRecord(b)) {
    if (SameChildren(a, b) && SameOwnCode(a, b)) return b;
  }
  return Distiller.DistillLength;
}

// Points every reference to A or B at B, resolved; returns the first record that held one.
uint32_t Redirect(uint32_t idA, uint32_t idB) {
  uint32_t first = Distiller.DistillLength;
  for (uint32_t record = 0; record < Distiller.DistillLength; record = NextRecord(record)) {
    for (uint32_t i = 0; i < ChildCount(record); i++) {
      uint32_t id = ChildReference(record, i) & IdMask;
      if (id != idA && id != idB) continue;
      ChildReference(record, i) = static_cast<uint16_t>(idB | ResolvedMark);
      first = std::min(first, record);
    }
  }
  return first;
}

void RemoveRecord(uint32_t record) {
  uint32_t next = NextRecord(record);
  std::memmove(&Distiller.DistillTable[record], &Distiller.DistillTable[next],
               (Distiller.DistillLength - next) * sizeof Distiller.DistillTable[0]);
  Distiller.DistillLength -= next - record;
}

// Merges the first record A that has a twin; returns where the search must start again, or
// DistillLength when no record has one. A record before both A and every record that referred
// to A or B kept its references, and it can only match a record whose references changed if it
// refers to B itself, so it still has no twin: starting there finds what starting at the first
// record would.
uint32_t MergeOnce(uint32_t start) {
  for (uint32_t a = start; a < Distiller.DistillLength; a = NextRecord(a)) {
    if (!ChildrenResolved(a)) continue;
    uint32_t b = FindTwin(a);
    if (b == Distiller.DistillLength) continue;
    uint32_t first = Redirect(RecordId(a), RecordId(b));
    RemoveRecord(a);
    return std::min(first, a);
  }
  return Distiller.DistillLength;
}

void MergeTwins() {
  for (uint32_t start = 0; start < Distiller.DistillLength;) start = MergeOnce(start);
}

// Lays the own code of the remaining records one after another, in table order.
void Compact() {
  uint32_t length = 0;
  for (uint32_t record = 0; record < Distiller.DistillLength; record = NextRecord(record)) {
    uint32_t size = OwnSize(record);
    if (size > Interface.ObjLength - length) ErrorAbort(OverflowMessage);
    std::memcpy(Distiller.CompactImage + length, RecordBody(record), size);
    Distiller.DistillTable[record + 1] = static_cast<uint16_t>(length / SizeUnit);
    length += size;
  }
  std::memcpy(Interface.Obj, Distiller.CompactImage, length);
  Interface.ObjLength = length;
}

// Every record left is reached from the root, and its links depend only on its own offset and
// its children's, so each record is relinked once.
void Relink() {
  for (uint32_t record = 0; record < Distiller.DistillLength; record = NextRecord(record)) {
    Distiller.RecordOfId[RecordId(record)] = static_cast<uint16_t>(record);
  }
  for (uint32_t record = 0; record < Distiller.DistillLength; record = NextRecord(record)) {
    for (uint32_t i = 0; i < ChildCount(record); i++) {
      uint32_t child = Distiller.RecordOfId[ChildReference(record, i) & IdMask];
      uint32_t link =
          (Distiller.DistillTable[child + 1] - Distiller.DistillTable[record + 1]) & SizeFieldMask;
      uint8_t* bytes = ChildLink(record, i);
      bytes[0] = static_cast<uint8_t>(link);
      bytes[1] = static_cast<uint8_t>(link >> 8);
    }
  }
}

}  // namespace

void DistillObjects() {
  uint32_t before = Interface.ObjLength;
  Distiller.DistillLength = 0;
  Distiller.NextId = 1;
  AddRecord(0, 0);
  ClearChildLinks();
  MergeTwins();
  Compact();
  Relink();
  Interface.DistilledWides = (before - Interface.ObjLength) / BodyAlignment;
  PrintString("\rDistilled wides: ");
  PrintDecimal(Interface.DistilledWides);
  PrintLine();
}

}  // namespace compiler
