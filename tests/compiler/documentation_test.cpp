#include "compiler/methods/documentation.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/compiler/compile_support.h"

namespace {

using namespace compiler;

// The documentation text of source compiled as the file name, with its CR line ends shown as
// "|" to keep the expectations readable.
std::string Documentation(const std::string& text, const char* name, uint8_t kasmMode = 0) {
  std::strcpy(Interface.SourceFileName, name);
  auto error = test::Compile(text, kasmMode);
  EXPECT_FALSE(error) << error->Message;
  std::string doc(test::DocBuffer().begin(), test::DocBuffer().begin() + Interface.DocLength);
  for (char& c : doc) {
    if (c == '\r') c = '|';
  }
  return doc;
}

TEST(Documentation, InterfaceTextWithItsComments) {
  // A 96-byte body and 32 bytes of variables.
  std::string blink = test::Lines({
      "'' Blinks a pin",
      "PUB start(pin, rate) : ok",
      "'' Starts blinking",
      "VAR LONG state[8]",
      "DAT BYTE 0[60]",
  });
  EXPECT_EQ(Documentation(blink, "blink.brel2"),
            " Blinks a pin|"
            "|"
            "Object \"blink.brel2\" Interface:|"
            "|"
            "PUB  start(pin, rate) : ok|"
            "|"
            "Program:       24 Longs|"
            "Variable:       8 Longs|"
            "|" +
                std::string(26, '_') +
                "|"
                "PUB  start(pin, rate) : ok|"
                "|"
                " Starts blinking|");
}

TEST(Documentation, SignaturesAndPlacesOfComments) {
  struct Case {
    std::string Text;
    std::string Doc;
  };
  const Case cases[] = {
      // Without documentation comments: the object line, the compact list and the sizes.
      {test::Lines(
           {"PUB Go", "PRI hidden(a)", "PUB Only : Total", "PUB  Tabbed (\ta ,b\t,  c ) | t"}),
       "Object \"t.brel2\" Interface:||"
       "PUB  Go|PUB  Only : Total|PUB  Tabbed(a, b, c)|"
       "|Program:        8 Longs|Variable:       0 Longs|"},
      // Comments of DAT or PRI parts after the last PUB come at the end of the detailed list;
      // comments before the first element come first.
      {test::Lines({"{{ top }}", "PUB a", "PRI b", "'' in b", "DAT", "{{", "data}}"}),
       " top |Object \"t.brel2\" Interface:||PUB  a||Program:        8 Longs|"
       "Variable:       0 Longs||______|PUB  a|| in b|data"},
  };
  for (const Case& c : cases) EXPECT_EQ(Documentation(c.Text, "t.brel2"), c.Doc) << c.Text;
}

TEST(Documentation, Kasm2ProgramsShowTheirImageSize) {
  // A KASM2-only image has no object header: its own length (padded) and variable space show.
  EXPECT_EQ(Documentation(test::Lines({"VAR LONG v[3]", "DAT LONG 1, 2"}), "k.brel2", 1),
            "Object \"k.brel2\" Interface:|||Program:        8 Longs|Variable:       8 Longs|");
}

}  // namespace
