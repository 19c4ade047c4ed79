#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/core/text_output.h"
#include "compiler/methods/objects.h"
#include "tests/compiler/compile_support.h"
#include "tests/compiler/object_support.h"

namespace {

using namespace compiler;
using test::Hex;

// Two files whose bodies are alike although their variable spaces differ: their instances share
// one body and keep their own variable areas.
TEST(Distiller, IdenticalBodiesOfDifferentFilesMerge) {
  test::Bytes a = test::CompileObject("VAR LONG v\rPUB go");
  test::Bytes b = test::CompileObject("PUB go\rCON unused = 1");
  ASSERT_FALSE(
      test::CompileWith("OBJ\r  a1 : \"a\"\r  b1 : \"b\"\rPUB main", {{"a", a}, {"b", b}}));
  EXPECT_EQ(test::ObjImage(), Hex("02 00 04 00 02 00 02 02 10 00 00 04 02 00 00 00"
                                  "02 00 02 00 D4 00 00 00 00 00 00 00 00 00 00 00"
                                  "00 00 00 00 02 00 02 00 08 00 00 04 D4 00 00 00"
                                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                  "00 00 00 00 2D 4D 41 49 4E 00"));
  EXPECT_EQ(Interface.DistilledWides, 1u);
  EXPECT_NE(test::Listing().find("\rDistilled wides:       1\r"), std::string::npos);
}

// The parent names leaf directly and through mid: the leaf's first record merges into the one
// inside mid, and the kept body stands where that later record stood, behind mid.
TEST(Distiller, MergedBodyTakesThePlaceOfTheLaterRecord) {
  test::Bytes leaf = test::CompileObject("PUB go");
  test::Bytes mid = test::CompileObject("OBJ q : \"leaf\"\rPUB go", {{"leaf", leaf}});
  ASSERT_FALSE(test::CompileWith("OBJ\r  p : \"leaf\"\r  m : \"mid\"\rPUB go",
                                 {{"leaf", leaf}, {"mid", mid}}));
  EXPECT_EQ(test::ObjImage(), Hex("00 00 06 00 02 00 02 02 10 00 00 04 04 00 00 00"
                                  "02 00 00 00 D4 00 00 00 00 00 00 00 00 00 00 00"
                                  "00 00 00 00 02 00 02 01 0C 00 00 04 02 00 00 00"
                                  "D4 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                  "00 00 00 00 02 00 02 00 08 00 00 04 D4 00 00 00"
                                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                  "00 00 00 00 D1 47 4F 00"));
  EXPECT_EQ(Interface.DistilledWides, 1u);
}

// Two mid objects with the same own code merge only when their sub-objects merged first.
TEST(Distiller, BodiesMergeOnlyWithMatchingChildren) {
  test::Bytes leaf = test::CompileObject("PUB go");
  test::Bytes other = test::CompileObject("PUB go\rPUB stop");
  const std::string midSource = "OBJ q : \"leaf\"\rPUB go";
  test::Bytes mid = test::CompileObject(midSource, {{"leaf", leaf}});
  struct Case {
    test::Bytes SecondLeaf;
    uint32_t Wides;
    uint32_t ObjLength;  // of the finished file
  };
  const Case cases[] = {
      {leaf, 2, 4 + 96 + 1 + 3},
      {other, 0, 4 + 160 + 1 + 3},
  };
  for (const Case& c : cases) {
    test::Bytes mid2 = test::CompileObject(midSource, {{"leaf", c.SecondLeaf}});
    ASSERT_FALSE(test::CompileWith("OBJ\r  m1 : \"mid\"\r  m2 : \"mid2\"\rPUB go",
                                   {{"mid", mid}, {"mid2", mid2}}));
    EXPECT_EQ(Interface.DistilledWides, c.Wides);
    EXPECT_EQ(Interface.ObjLength, c.ObjLength);
  }
}

// 50 instances of an object with 50 instances each need more than 8,192 table words.
TEST(Distiller, TableOverflowStopsTheCompile) {
  test::Bytes leaf = test::CompileObject("PUB go");
  test::Bytes mid = test::CompileObject("OBJ q[50] : \"leaf\"\rPUB go", {{"leaf", leaf}});
  auto error = test::CompileWith("OBJ m[50] : \"mid\"\rPUB go", {{"mid", mid}});
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message, "Object distiller overflow");
  EXPECT_FALSE(test::CompileWith("OBJ m[40] : \"mid\"\rPUB go", {{"mid", mid}}));
}

// Bodies are checked against the image before they are read, so a walk that would leave the
// image or turn back stops.
TEST(Distiller, BodiesOutsideTheImageStopTheWalk) {
  struct Case {
    const char* Name;
    std::string Image;  // hex; the root body is the first 32 bytes
  };
  const Case cases[] = {
      {"own size beyond the image", "04 00 02 00"},
      {"entry to itself", "02 00 01 01 00 00 00 00"},
      {"entry into its own code", "02 00 01 01 01 00 00 00"},
      {"entry beyond the image", "02 00 01 01 02 00 00 00"},
      {"entries beyond its own code", "02 00 01 FF 02 00 00 00"},
  };
  for (const Case& c : cases) {
    auto error = test::RunOn("", [&] {
      SetOutput(test::ListBuffer().data(), TextBufferSize);
      test::Bytes image = Hex(c.Image);
      image.resize(32);
      std::memcpy(Interface.Obj, image.data(), image.size());
      Interface.ObjLength = 32;
      DistillObjects();
    });
    ASSERT_TRUE(error) << c.Name;
    EXPECT_EQ(error->Message, "Object distiller overflow") << c.Name;
  }
}

}  // namespace
