#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/core/symbol_types.h"
#include "tests/compiler/compile_support.h"
#include "tests/compiler/object_support.h"

namespace {

using namespace compiler;
using test::Bytes;
using test::Hex;

constexpr const char* Parent = "OBJ c : \"sub\"\rPUB main";
constexpr const char* InvalidMessage = "Invalid object file: sub.OBJ";

Bytes Zeros(size_t count) {
  return Bytes(count, 0);
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// A file of header, body and public list whose checksum makes the byte sum $30.
Bytes File(uint32_t header, const Bytes& body, const Bytes& list) {
  Bytes file = Bytes{static_cast<uint8_t>(header), static_cast<uint8_t>(header >> 8),
                     static_cast<uint8_t>(header >> 16), static_cast<uint8_t>(header >> 24)} +
               body + Bytes{0} + list;
  uint8_t sum = 0;
  for (uint8_t byte : file) sum = static_cast<uint8_t>(sum + byte);
  file[4 + body.size()] = static_cast<uint8_t>(0x30 - sum);
  return file;
}

// The 32-byte body of an object with one empty method, and a root body of own size 32 whose
// ObjEntry longs (index 1 on) precede body bytes that follow it.
const Bytes LeafBody = Hex("02 00 02 00 08 00 00 04 D4") + Zeros(23);
const Bytes Go = Text(std::string("GO\0", 3));

Bytes Root(const std::string& entries, uint32_t count) {
  Bytes head = Hex("02 00 01") + Bytes{static_cast<uint8_t>(count)} + Hex(entries);
  return head + Zeros(32 - head.size());
}

TEST(ObjectFile, InvalidFilesAreRejectedWithTheComposedMessage) {
  Bytes altered = File(0x00020000, LeafBody, Go);
  altered[20] = 1;
  std::string manyPubs;
  for (int i = 0; i < 256; i++) manyPubs += std::string("A\0", 2);
  struct Case {
    const char* Name;
    Bytes File;
  };
  const Case cases[] = {
      {"byte sum not $30", altered},
      {"reserved bit 13", File(0x00022000, LeafBody, Go)},
      {"reserved bit 29", File(0x20020000, LeafBody, Go)},
      {"records run past the end", File(0x00020000, LeafBody, Go + Text("X"))},
      {"constant value cut short",
       File(0x00020000, LeafBody, Text(std::string("K\x10\x07\0\0", 5)))},
      {"name starting with _", File(0x00020000, LeafBody, Text(std::string("_GO\0", 4)))},
      {"32-character name", File(0x00020000, LeafBody, Text(std::string(32, 'A') + '\0'))},
      {"empty name", File(0x00020000, LeafBody, Bytes{0})},
      {"character outside names", File(0x00020000, LeafBody, Text(std::string("G-O\0", 4)))},
      {"256 PUB records", File(0x00020000, LeafBody, Text(manyPubs))},
      {"shorter than header and checksum", Hex("30 00 00 00")},
      {"CodeSize16 beyond the file", File(0x00030000, LeafBody, Go)},
      {"empty body", File(0x00000000, {}, Go)},
      {"own size beyond the body", File(0x00020000, Hex("04 00 02 00") + Zeros(28), Go)},
      {"own size 0", File(0x00020000, Hex("00 00 02 00") + Zeros(28), Go)},
      {"entry to its own body", File(0x00020000, Root("00 00 00 00", 1), Go)},
      {"entry into its own code", File(0x00020000, Root("01 00 00 00", 1), Go)},
      {"entry beyond the body", File(0x00040000, Root("04 00 00 00", 1) + LeafBody, Go)},
      {"entry of a sub-body beyond the body",
       File(0x00040000, Root("02 00 00 00", 1) + Root("02 00 00 00", 1), Go)},
      {"ObjEntryCount beyond the own code",
       File(0x00040000, Root("02 00 00 00", 255) + LeafBody, Go)},
      {"ObjEntryIndex 0", File(0x00040000, Hex("02 00 00 01") + Zeros(28) + LeafBody, Go)},
      // The root names bodies at 32 and 64; the one at 32 has its ObjEntry long at 64, which is
      // the header of the other.
      {"ObjEntry long on a body's header",
       File(0x00070000,
            Root("02 00 00 00 04 00 00 00", 2) + Hex("03 00 08 01") + Zeros(28) +
                Hex("03 00 00 00") + Zeros(12) + LeafBody,
            Go)},
  };
  for (const Case& c : cases) {
    auto error = test::CompileWith(Parent, {{"sub", c.File}});
    ASSERT_TRUE(error) << c.Name;
    EXPECT_EQ(error->Message, InvalidMessage) << c.Name;
    EXPECT_EQ(error->Start, 0u) << c.Name;
    EXPECT_EQ(error->Finish, 0u) << c.Name;
    // The message is composed in the listing buffer, NUL included.
    EXPECT_EQ(
        std::memcmp(test::ListBuffer().data(), InvalidMessage, std::strlen(InvalidMessage) + 1), 0)
        << c.Name;
  }
}

TEST(ObjectFile, FileOutsideTheDataAreaIsInvalid) {
  ASSERT_FALSE(test::StartCompile(Parent, 0));
  Interface.ObjFileOffset[0] = ObjLimit - 10;
  Interface.ObjFileLength[0] = 40;
  Compile2();
  auto error = test::LastError();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message, InvalidMessage);
}

// A compiled file whose bytes were altered afterwards, and a constant name beginning with "_".
TEST(ObjectFile, CompiledFilesBreakingTheRulesAreRejected) {
  Bytes altered = test::CompileObject("PUB go");
  altered[12] = 0xD5;
  Bytes underscore = test::CompileObject("CON _x = 1\rPUB go");
  for (const Bytes& file : {altered, underscore}) {
    auto error = test::CompileWith(Parent, {{"sub", file}});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message, InvalidMessage);
  }
}

TEST(ObjectFile, AcceptedPublicLists) {
  struct Member {
    std::string Name;
    uint8_t Type;
    uint32_t Value;
  };
  struct Case {
    std::string List;
    std::vector<Member> Members;
  };
  const std::string name30(30, 'N');
  const std::string name31(31, 'M');
  const Case cases[] = {
      // Letters are taken upper case; names may hold digits.
      {std::string("go\0Pin7_a\x0F", 10),
       {{"GO\x01", TypeObjMethod, 1}, {"PIN7_A\x01", TypeObjMethod, 0xF02}}},
      // A 31-character name has no room for the qualifier; it still counts as PUB 1.
      {name31 + '\0' + name30 + '\x02',
       {{name31, TypeUndefined, 0}, {name30 + '\x01', TypeObjMethod, 0x202}}},
      {std::string("F\x11\0\0\x80\x3F", 6), {{"F\x01", TypeObjConFloat, 0x3F800000}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    auto error = test::CompileWith(Parent, {{"sub", File(0x00020000, LeafBody, Text(c.List))}});
    ASSERT_FALSE(error) << c.List << ": " << error->Message;
    for (const Member& m : c.Members) {
      Symbol symbol = test::Lookup(m.Name.c_str());
      EXPECT_EQ(symbol.Type, m.Type) << m.Name;
      EXPECT_EQ(symbol.Value, m.Value) << m.Name;
    }
  }
}

// Two sub-bodies of a loaded file that overlap would take more room once laid one after another.
TEST(ObjectFile, OverlappingBodiesOverflowTheDistiller) {
  Bytes body = Root("02 00 00 00 03 00 00 00", 2) + Hex("04 00 01 00") + Zeros(12) +
               Hex("03 00 01 00") + Zeros(44);
  auto error = test::CompileWith(Parent, {{"sub", File(0x00060000, body, Go)}});
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message, "Object distiller overflow");
}

}  // namespace
