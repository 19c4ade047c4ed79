#include "compiler/methods/calls.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/compiler/compile_support.h"
#include "tests/compiler/object_support.h"

namespace {

using test::Hex;

// A body line and the bytes of the method that holds it, its closing return included.
struct BodyCase {
  const char* Line;
  const char* Bytes;
};

// go is method 1 with the locals x (1) and i (2); m is method 2 with two parameters, n is
// method 3 without any.
std::string OwnMethods(const std::string& line) {
  return "PUB go | x, i\r  " + line + "\rPUB m(a, b)\rPUB n\r";
}

void ExpectBodies(const std::vector<BodyCase>& cases, std::string (*source)(const std::string&)) {
  for (const BodyCase& c : cases) {
    auto error = test::Compile(source(c.Line), 0);
    ASSERT_FALSE(error) << c.Line << ": " << error->Message;
    EXPECT_EQ(test::MethodBytes(0), Hex(c.Bytes)) << c.Line;
  }
}

TEST(Calls, MethodsOfThisObject) {
  ExpectBodies(
      {
          {"m(1, 2)", "C9 54 55 02 D1 02 D4"},
          {"\\m(1, 2)", "CB 54 55 02 D1 02 D4"},
          {"x := m(1, 2)", "CA 54 55 02 D1 02 91 D4"},
          {"x := \\m(1, 2)", "CC 54 55 02 D1 02 91 D4"},
          // Without parameters a method is called by its bare name.
          {"n", "C9 D1 03 D4"},
          {"x := n + 1", "CA D1 03 54 37 91 D4"},
          {"x := m(n, x)", "CA CA D1 03 89 D1 02 91 D4"},
          // The method index is written before the arguments and compiled after them.
          {"m[i](1, 2)", "C9 54 55 02 8A D2 02 D4"},
          {"x := n[i]", "CA 8A D2 03 91 D4"},
      },
      OwnMethods);
}

TEST(Calls, ThroughMethodPointers) {
  std::string fifteen = "~x(1";
  for (int i = 1; i < 15; i++) fifteen += ", 1";
  fifteen += ")";
  std::string fifteenBytes = "C9";
  for (int i = 0; i < 15; i++) fifteenBytes += " 54";
  fifteenBytes += " 89 D3 D4";
  ExpectBodies(
      {
          {"~x", "C9 89 D3 D4"},
          {"\\~x", "CB 89 D3 D4"},
          {"~x(1, 2)", "C9 54 55 02 89 D3 D4"},
          {"i := ~x(5)", "CA 55 05 89 D3 92 D4"},
          {"i := \\~x", "CC 89 D3 92 D4"},
          // The pointer is compiled after the arguments, its own brackets included.
          {"~x[i](1)", "C9 54 8A A3 01 D3 D4"},
          {fifteen.c_str(), fifteenBytes.c_str()},
      },
      OwnMethods);
}

TEST(Calls, PointersToMethodsOfThisObject) {
  ExpectBodies(
      {
          {"x := @go", "D8 DB 01 91 D4"},
          {"x := @m[i]", "D8 8A DC 02 91 D4"},
          {"~@n", "C9 D8 DB 03 D3 D4"},
      },
      OwnMethods);
}

// A method table of 64 methods: go, then m2 .. m64, whose index is its number.
std::string SixtyFourMethods(const std::string& line) {
  std::string text = "PUB go | x\r  " + line + "\r";
  for (int i = 2; i <= 64; i++) text += "PUB m" + std::to_string(i) + "\r";
  return text;
}

TEST(Calls, OnlyTheFirst63MethodsCanBePointedTo) {
  ExpectBodies({{"x := @m63", "D8 DB 3F 91 D4"}}, SixtyFourMethods);
  test::ExpectCompileErrors(
      {{SixtyFourMethods("x := @m64"), "Subroutine pointed to must be 1st..63rd PUB/PRI", 19, 22}},
      0);
}

TEST(Calls, ErrorsOfCallsOfThisObject) {
  std::string sixteen = "PUB go | p\r  ~p(1";
  for (int i = 2; i <= 16; i++) sixteen += ", " + std::to_string(i);
  sixteen += ")";
  test::ExpectCompileErrors(
      {
          {"PUB go\r  \\5", "Expected a subroutine, object name, or ~", 10, 11},
          {"PUB go | x\r  x := \\x", "Expected a subroutine, object name, or ~", 19, 20},
          {"PUB go\r  n()\rPUB n", "Expected end of line", 10, 11},
          {"PUB go\r  m 1\rPUB m(a, b)", "Expected \"(\"", 11, 12},
          {"PUB go\r  m(1)\rPUB m(a, b)", "Expected \",\"", 12, 13},
          {"PUB go\r  m(1, 2, 3)\rPUB m(a, b)", "Expected \")\"", 15, 16},
          {"PUB go\r  m[1(1, 2)\rPUB m(a, b)", "Expected \"]\"", 12, 13},
          {"PUB go | p\r  ~p(1, 2", "Expected \",\" or \")\"", 20, 20},
          {sixteen, "Limit of 15 parameters exceeded", 67, 69},
      },
      0);
}

// The sub-object: the constant k, then the PUBs f (1, one parameter), g (2) and h (3, two).
constexpr const char* ChildSource = "CON k = 7\rPUB f(a)\rPUB g\rPUB h(a, b)";

// go(x) is method 1 with the local i (2), spare is method 2, so that o's first ObjEntry has the
// long index 3. The body line starts at offset 37.
std::string Parent(const std::string& line) {
  return "OBJ\r  o[3] : \"child\"\rPUB go(x) | i\r  " + line + "\rPUB spare\r";
}

std::optional<test::Failure> CompileParent(const std::string& line) {
  static const test::Bytes child = test::CompileObject(ChildSource);
  return test::CompileWith(Parent(line), {{"child", child}});
}

TEST(SubObjectCalls, CallsAndPointers) {
  const BodyCase cases[] = {
      {"x := o.f(x)", "CA 89 CD 03 01 91 D4"},
      {"x := o[2].f(x)", "CA 89 55 02 CF 03 01 91 D4"},
      {"x := o.f[i](x)", "CA 89 8A CE 03 01 91 D4"},
      // The method index comes before the instance index.
      {"x := o[2].f[i](x)", "CA 89 8A 55 02 D0 03 01 91 D4"},
      {"o.g", "C9 CD 03 02 D4"},
      {"\\o[i].h(1, 2)", "CB 54 55 02 8A CF 03 03 D4"},
      {"x := \\o.g", "CC CD 03 02 91 D4"},
      {"x := @o.g", "D9 03 DB 02 91 D4"},
      {"x := @o[i].g[2]", "8A DA 03 55 02 DC 02 91 D4"},
  };
  for (const BodyCase& c : cases) {
    auto error = CompileParent(c.Line);
    ASSERT_FALSE(error) << c.Line << ": " << error->Message;
    EXPECT_EQ(test::MethodBytes(0), Hex(c.Bytes)) << c.Line;
  }
}

TEST(SubObjectCalls, Errors) {
  struct ErrorLine {
    const char* Line;
    const char* Message;
    uint32_t Start;
    uint32_t Finish;
  };
  const ErrorLine cases[] = {
      {"o g", "Expected \".\"", 39, 40},
      {"o.zz", "Expected a subroutine name", 39, 41},
      {"o.k", "Expected a subroutine name", 39, 40},
      {"o.5", "Expected a subroutine name", 39, 40},
      {"o.h(1)", "Expected \",\"", 42, 43},
      {"x := @o g", "Expected \".\"", 45, 46},
      {"x := @o.zz", "Expected a subroutine name", 45, 47},
  };
  for (const ErrorLine& c : cases) {
    test::ExpectFailure(CompileParent(c.Line), {Parent(c.Line), c.Message, c.Start, c.Finish});
  }
}

// x is the local 2 and i the local 1.
std::string LookupSource(const std::string& line) {
  return "PUB go | i, x\r  x := " + line + "\r";
}

TEST(Lookup, ValueListsEndAtTheirPackedAddress) {
  ExpectBodies(
      {
          // Code starts at body offset 8; the list ends at $15.
          {"LOOKUP(i : 10, 20..30)", "BD 15 89 54 55 0A E1 55 14 55 1E E0 E4 92 D4"},
          {"LOOKUPZ(i : 10, 20..30)", "BD 15 89 53 55 0A E1 55 14 55 1E E0 E4 92 D4"},
          {"LOOKDOWN(i : 10, 20..30)", "BD 15 89 54 55 0A E3 55 14 55 1E E2 E4 92 D4"},
          {"LOOKDOWNZ(i : 10, 20..30)", "BD 15 89 53 55 0A E3 55 14 55 1E E2 E4 92 D4"},
          // Each list has its own end label.
          {"LOOKUP(i : LOOKUPZ(i : 5), 7)",
           "BD 19 89 54 BD 14 89 53 55 05 E1 E4 E1 55 07 E1 E4 92 D4"},
      },
      LookupSource);
}

TEST(Lookup, AnEndBeyond127TakesTwoAddressBytes) {
  // 200 bytes of data put the code at $D0 and the end at $D9.
  ASSERT_FALSE(test::Compile("DAT\r BYTE 0[200]\r" + LookupSource("LOOKUP(i : 10)"), 0));
  EXPECT_EQ(test::MethodBytes(0), Hex("BD D9 01 89 54 55 0A E1 E4 92 D4"));
}

TEST(Lookup, Errors) {
  // The expression starts at offset 21.
  test::ExpectCompileErrors(
      {
          {LookupSource("LOOKUP i"), "Expected \"(\"", 28, 29},
          {LookupSource("LOOKUP(i 10)"), "Expected \":\"", 30, 32},
          {LookupSource("LOOKUP(i : 10 20)"), "Expected \",\" or \")\"", 35, 37},
          {LookupSource("LOOKUP(i : 10..)"), "Expected an expression term", 36, 37},
      },
      0);
}

}  // namespace
