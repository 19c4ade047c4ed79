// Every Brel2 construct run by the interpreter, one program for each group of constructs, judged
// by the variables it leaves; and the examples, judged by the pins they drive.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>

#include "tests/interpreter/brel2_runner.h"

namespace brel2_test {

namespace {

// One program and what must hold after it has run. Rows are filled in by position, so the order of
// the fields matters: a row that sets Status or Value must first write {} for the fields it skips,
// as the endless recursion row does for Vars and Children. A row that stops after Vars expects a
// normal return and leaves the returned value unchecked.
struct ConstructRow {
  const char* Name;
  std::vector<std::string> Top;
  // The length counts too: it is the number of longs read back, so x has to come first among the
  // program's variables. Longs declared behind it, such as m in the row on bitfields of memory,
  // are not compared.
  std::vector<int32_t> Vars;  // the top object's first longs after the run
  // Files added behind the top one. The row on sub-objects names "child" under OBJ and supplies
  // child.brel2 here.
  std::vector<SourceFile> Children = {};
  uint32_t Status = Returned;
  // Left empty, the value is not compared. The rows that set it expect 42 from a named result and
  // 13 from an ABORT that ends the run.
  std::optional<uint32_t> Value = std::nullopt;
};

// tally adds to count and returns the total so far, so a result shows which instance was called
// and what it had stored. For one, tally(5) and then tally(2) give 7. many[2] was given 2 * 10 + 1
// = 21 and still holds it when its get is called through a pointer. SCALE is read as one#SCALE:
// many[1] holds 11 and ends at 11 + 3 = 14.
const SourceFile Child = {"child.brel2",
                          {
                              "CON",
                              "  SCALE = 3",
                              "VAR",
                              "  LONG count",
                              "PUB tally(n) : total",
                              "  count += n",
                              "  total := count",
                              "PUB get : v",
                              "  v := count",
                          }};

// Programs with several values to check store each at its own index of x, so a wrong index points
// to the statement at fault. In the REPEAT row, 4 passes leave 4, counting 1 to 5 adds 15 to make
// 19, and i stands at 6, one past its limit. From 10 to 1 by -3 the sum is 10 + 7 + 4 + 1 = 22. In
// the loop with a CASE, NEXT skips 2 and QUIT ends at 5, which leaves 1 + 3 + 4 = 8.
std::vector<ConstructRow> Rows() {
  // An ABORT passes over the rest of each caller up to the backslash: deep(3) ends in ABORT 44,
  // and x[6] is 44 and not 47, while x[3] stays 0 because outer never gets past its call of inner.
  // In the register row OUTA goes from 5 to $85 once bit 7 is set, so bits 7..4 read 8, and adding
  // 1 to bits 7..0 gives $86. With i at 3, LOOKUP counts from 1 and finds 30, LOOKUPZ counts from
  // 0 and finds 40.
  return {
      {"assignments, locals and local arrays",
       {
           "VAR",
           "  LONG x[8]",
           "PUB go | a, b, c, d, e, f, g, h, i, buf[4]",
           "  a := 5",
           "  b := a := 7",
           "  i := 9",
           "  buf[2] := 11",
           "  buf[a - 7] := 12",
           "  h := buf[2] + buf[0]",
           "  x[0] := a",
           "  x[1] := b",
           "  x[2] := i",
           "  x[3] := buf[2]",
           "  x[4] := buf[0]",
           "  x[5] := h",
           "  c := -300",
           "  x[6] := c",
           "  x[7] := RESULT",
       },
       {7, 7, 9, 11, 12, 23, -300, 0}},
      {"in-place unary operators, post-clear, post-set and post-not",
       {
           "VAR",          "  LONG x[10]", "PUB go | a", "  a := 5",     "  -a",
           "  x[0] := a",  "  ||a",        "  !a",       "  x[1] := a",  "  a := 0",
           "  NOT a",      "  x[2] := a",  "  a := 5",   "  |<a",        "  x[3] := a",
           "  >|a",        "  x[4] := a",  "  a := 3",   "  x[5] := a~", "  x[6] := a~~",
           "  x[7] := a!", "  x[8] := a",  "  a!",       "  x[9] := a",
       },
       {-5, -6, -1, 32, 6, 3, 0, -1, 0, -1}},
      {"VAR bytes, words and longs with indexes",
       {
           "VAR",
           "  LONG x[5]",
           "  WORD w[2]",
           "  BYTE b[4]",
           "PUB go | i",
           "  b[0] := $1FF",
           "  b[3] := 7",
           "  w[1] := $12345",
           "  i := 1",
           "  w[i - 1] := -1",
           "  b[i]++",
           "  x[0] := b[0]",
           "  x[1] := b[3]",
           "  x[2] := w[1]",
           "  x[3] := w[0]",
           "  x[4] := b[1] + b[2]",
       },
       {255, 7, 0x2345, 0xFFFF, 1}},
      {"DAT data",
       {
           "VAR",
           "  LONG x[4]",
           "DAT",
           "tbl     LONG 10, 20, 30",
           "codes   BYTE 1, 2, 3",
           "PUB go | i",
           "  tbl[1] += 5",
           "  x[0] := tbl[1]",
           "  x[1] := codes[2]",
           "  x[2] := @codes - @tbl",
           "  i := 2",
           "  x[3] := tbl[i]",
       },
       {25, 3, 12, 30}},
      {"BYTE, WORD and LONG at computed addresses",
       {
           "VAR",
           "  LONG x[5]",
           "  LONG buf[2]",
           "PUB go | p",
           "  p := @buf",
           "  LONG[p] := $11223344",
           "  x[0] := BYTE[p]",
           "  x[1] := BYTE[p][3]",
           "  x[2] := WORD[p][1]",
           "  WORD[p][0] := $ABCD",
           "  x[3] := LONG[p]",
           "  LONG[p][1] := 6",
           "  x[4] := buf[1]",
       },
       {0x44, 0x11, 0x1122, 0x1122ABCD, 6}},
      {"bitfields of registers",
       {
           "VAR",
           "  LONG x[4]",
           "PUB go",
           "  OUTA := 0",
           "  OUTA[3..0] := 5",
           "  x[0] := OUTA",
           "  OUTA[.7] := 1",
           "  x[1] := OUTA[7..4]",
           "  x[2] := OUTA[.2]",
           "  OUTA[7..0] += 1",
           "  x[3] := OUTA",
       },
       {5, 8, 1, 0x86}},
      {"bitfields of locals and memory",
       {
           "VAR",
           "  LONG x[5]",
           "  LONG m",
           "  BYTE b",
           "PUB go | a",
           "  a := 0",
           "  a[7..4] := %1011",
           "  x[0] := a",
           "  a[.0] := 1",
           "  x[1] := a",
           "  m := -1",
           "  m[15..8] := 0",
           "  x[2] := m",
           "  x[3] := m[.8] + m[7..0]",
           "  b[.7] := 1",
           "  x[4] := b",
       },
       {0xB0, 0xB1, static_cast<int32_t>(0xFFFF00FF), 255, 128}},
      {"IF, ELSEIF, ELSEIFNOT, ELSE and IFNOT",
       {
           "VAR",
           "  LONG x[4]",
           "PUB go | a",
           "  a := 5",
           "  IF a < 0",
           "    x[0] := 1",
           "  ELSEIF a == 5",
           "    x[0] := 2",
           "  ELSE",
           "    x[0] := 3",
           "  IF a > 10",
           "    x[1] := 1",
           "  ELSEIF a > 7",
           "    x[1] := 2",
           "  ELSE",
           "    x[1] := 3",
           "  IFNOT a == 5",
           "    x[2] := 1",
           "  ELSE",
           "    x[2] := 2",
           "  IF a == 4",
           "    x[3] := 1",
           "  ELSEIFNOT a - 5",
           "    x[3] := 7",
       },
       {2, 3, 2, 7}},
      {"CASE with values, ranges and OTHER",
       {
           "VAR",
           "  LONG x[7]",
           "PUB go",
           "  x[0] := kind(3)",
           "  x[1] := kind(6)",
           "  x[2] := kind(-1)",
           "  x[3] := kind(4)",
           "  x[4] := kind(7)",
           "  x[5] := kind(100)",
           "  x[6] := only(9)",
           "PRI kind(v) : k",
           "  CASE v",
           "    1, 3: k := 10",
           "    5..7: k := 20",
           "    -2..-1: k := 30",
           "    4:",
           "      k := 40",
           "      k++",
           "    OTHER: k := 50",
           "PRI only(v) : k",
           "  CASE v",
           "    1: k := 1",
       },
       {10, 20, 30, 41, 20, 50, 0}},
      {"REPEAT forms with NEXT and QUIT",
       {
           "VAR",
           "  LONG x[12]",
           "PUB go | i, n",
           "  n := 0",
           "  REPEAT 4",
           "    n += 1",
           "  x[0] := n",
           "  REPEAT i FROM 1 TO 5",
           "    n += i",
           "  x[1] := n",
           "  x[2] := i",
           "  n := 0",
           "  REPEAT i FROM 10 TO 1 STEP -3",
           "    n += i",
           "  x[3] := n",
           "  n := 0",
           "  REPEAT WHILE n < 7",
           "    n += 2",
           "  x[4] := n",
           "  REPEAT UNTIL n > 20",
           "    n += 5",
           "  x[5] := n",
           "  n := 0",
           "  REPEAT",
           "    n++",
           "    IF n == 3",
           "      NEXT",
           "    IF n == 6",
           "      QUIT",
           "  x[6] := n",
           "  n := 0",
           "  REPEAT",
           "    n += 3",
           "  WHILE n < 10",
           "  x[7] := n",
           "  n := 0",
           "  i := 0",
           "  REPEAT 10",
           "    i++",
           "    CASE i",
           "      2: NEXT",
           "      5: QUIT",
           "    n += i",
           "  x[8] := n",
           "  n := 0",
           "  REPEAT i FROM 1 TO 100",
           "    IF i > 3",
           "      QUIT",
           "    n += i",
           "  x[9] := n",
           "  n := 0",
           "  REPEAT",
           "    n += 4",
           "  UNTIL n > 10",
           "  x[10] := n",
           "  n := 0",
           "  REPEAT i FROM 1 TO 6",
           "    IF i // 2",
           "      NEXT",
           "    n += i",
           "  x[11] := n",
       },
       {4, 19, 6, 22, 8, 23, 6, 12, 8, 6, 12, 12}},
      {"LOOKUP and LOOKDOWN with ranges",
       {
           "VAR",
           "  LONG x[7]",
           "PUB go | i",
           "  i := 3",
           "  x[0] := LOOKUP(i : 10, 20, 30, 40)",
           "  x[1] := LOOKUPZ(i : 10, 20, 30, 40)",
           "  x[2] := LOOKUP(4 : 7, 100..103, 9)",
           "  x[3] := LOOKDOWN(102 : 7, 100..103, 9)",
           "  x[4] := LOOKDOWNZ(9 : 7, 100..103, 9)",
           "  x[5] := LOOKUP(9 : 1, 2)",
           "  x[6] := LOOKDOWN(55 : 1, 2)",
       },
       {30, 40, 102, 4, 5, 0, 0}},
      {"STRING with STRSIZE and STRCOMP",
       {
           "VAR",
           "  LONG x[5]",
           "PUB go | s",
           "  s := STRING(\"Hello\")",
           "  x[0] := STRSIZE(s)",
           "  x[1] := BYTE[s][1]",
           "  x[2] := STRCOMP(s, STRING(\"Hello\"))",
           "  x[3] := STRCOMP(s, STRING(\"Help\"))",
           "  x[4] := STRSIZE(STRING(\"A\", 13, \"B\" + 1))",
       },
       {5, 'e', -1, 0, 3}},
      {"calls with parameters and results, recursion",
       {
           "VAR",
           "  LONG x[7]",
           "PUB go | n",
           "  x[0] := add3(1, 2, 3)",
           "  x[1] := fact(6)",
           "  x[2] := fib(10)",
           "  bump(5)",
           "  x[4] := twice(twice(3))",
           "  n := 5",
           "  x[5] := inc(n)",
           "  x[6] := n",
           "PRI add3(a, b, c) : s",
           "  s := a + b + c",
           "PRI fact(n) : f",
           "  IF n =< 1",
           "    RETURN 1",
           "  RETURN n * fact(n - 1)",
           "PRI fib(n)",
           "  IF n < 2",
           "    RETURN n",
           "  RESULT := fib(n - 1) + fib(n - 2)",
           "PRI bump(v)",
           "  x[3] += v",
           "  RETURN 99",
           "PRI twice(v) : r",
           "  r := v * 2",
           "PRI inc(v) : r",
           "  v++",
           "  r := v",
       },
       {6, 720, 55, 5, 12, 6, 5}},
      {"RETURN, and ABORT caught by a backslash call",
       {
           "VAR",
           "  LONG x[8]",
           "PUB go",
           "  x[0] := \\fails(1)",
           "  x[1] := \\fails(0)",
           "  x[2] := \\outer",
           "  \\fails(1)",
           "  x[4] := find(49)",
           "  x[5] := find(50)",
           "  x[6] := \\deep(3)",
           "  x[7] := 1",
           "PRI fails(f) : r",
           "  IF f",
           "    ABORT 7",
           "  r := 3",
           "PRI outer : r",
           "  r := inner",
           "  x[3] := 1",
           "PRI inner",
           "  ABORT 9",
           "PRI find(v) | i",
           "  REPEAT i FROM 0 TO 9",
           "    IF i * i == v",
           "      RETURN i",
           "  RETURN -1",
           "PRI deep(n)",
           "  CASE n",
           "    0: ABORT 44",
           "    OTHER: RETURN deep(n - 1) + 1",
       },
       {7, 3, 9, 0, 7, -1, 44, 1}},
      {"sub-objects, instance arrays and their method pointers",
       {
           "OBJ",
           "  one : \"child\"",
           "  many[3] : \"child\"",
           "VAR",
           "  LONG x[7]",
           "PUB go | i, p",
           "  one.tally(5)",
           "  x[0] := one.tally(2)",
           "  REPEAT i FROM 0 TO 2",
           "    many[i].tally(i * 10 + 1)",
           "  x[1] := many[0].get",
           "  x[2] := many[2].get",
           "  x[3] := many[1].tally(one#SCALE)",
           "  x[4] := one.get",
           "  p := @many[2].get",
           "  x[5] := ~p",
           "  p := @one.tally",
           "  x[6] := ~p(10)",
       },
       {7, 1, 21, 14, 7, 21, 17},
       {Child}},
      {"method pointers",
       {
           "VAR",
           "  LONG x[4]",
           "PUB go | p",
           "  p := @double",
           "  x[0] := ~p(21)",
           "  x[1] := ~@three",
           "  p := @add2",
           "  x[2] := ~p(4, 5)",
           "  p := @fails",
           "  x[3] := \\~p",
           "PRI double(v) : r",
           "  r := v * 2",
           "PRI three : r",
           "  r := 3",
           "PRI add2(a, b) : r",
           "  r := a + b",
           "PRI fails",
           "  ABORT 8",
       },
       {42, 3, 9, 8}},
      {"division where the compiler refuses: by 0, */ overflow, $8000_0000 by -1",
       {
           "VAR",
           "  LONG x[6]",
           "PUB go | a, z, m, n",
           "  a := 7",
           "  z := 0",
           "  m := $8000_0000",
           "  n := -1",
           "  x[0] := a / z",
           "  x[1] := a // z",
           "  x[2] := a */ z",
           "  x[3] := a */ 5",
           "  x[4] := m / n",
           "  x[5] := m // n",
       },
       {0, 7, -1, -1, INT32_MIN, 0}},
      {"built-in functions",
       {
           "VAR",
           "  LONG x[10]",
           "PUB go | h, v",
           "  h := 1",
           "  x[0] := QUO64(h, 0, 3)",
           "  x[1] := REM64U(h, 0, 3)",
           "  x[2] := QUO64(-1, -7, 2)",
           "  x[3] := REM64(-1, -7, 2)",
           "  x[4] := QUO64U(h, 9, 0)",
           "  x[5] := NEGB(6, 0)",
           "  v := 1_000_000",
           "  SQRT(v)",
           "  x[6] := v",
           "  v := 12345",
           "  RNDF(v)",
           "  x[7] := v <> 12345",
           "  RNDR(v)",
           "  x[8] := v",
           "  x[9] := MUXB($F0, $0F, h) + NEGB(5, h)",
       },
       {1431655765, 1, -3, -1, 0, 6, 1000, -1, 12345, 250}},
      {"moves and fills between hub, registers, AUX longs and locals",
       {
           "VAR",
           "  LONG x[8]",
           "  BYTE b[4]",
           "PUB go | i, l[3]",
           "  REPEAT i FROM 0 TO 4",
           "    x[i] := i + 1",
           "  LONGMOVE(@x[1], @x[0], 4)",
           "  BYTEFILL(@b, 7, 4)",
           "  x[5] := LONG[@b]",
           "  LOCFILL(2, 5, 3)",
           "  LOC2AUX(2, 0, 3)",
           "  AUX2HUB(1, @x[6], 2)",
           "  HUB2REG(@x[2], $1E0, 2)",
           "  x[4] := REG[$1E1]",
       },
       {1, 1, 2, 3, 3, 0x07070707, 5, 5}},
      {"@@ turns a DAT address stored as data into a hub address",
       {
           "VAR",
           "  LONG x",
           "PUB go",
           "  x := BYTE[@@LONG[@table][1]]",
           "DAT",
           "table LONG @one, @two",
           "one   BYTE \"A\", 0",
           "two   BYTE \"B\", 0",
       },
       {66}},
      {"a write to a register the interpreter keeps",
       {"PUB go", "  REG[5] := 1"},
       {},
       {},
       KeptRegisterWritten},
      {"a call through a pointer that names no method",
       {"PUB go | p", "  p := 0", "  ~p"},
       {},
       {},
       NoSuchMethod},
      {"the first method's result", {"PUB go : r", "  r := 42"}, {}, {}, Returned, 42},
      {"an ABORT no trap caught",
       {"PUB go", "  deeper", "PRI deeper", "  ABORT 13"},
       {},
       {},
       Aborted,
       13},
      {"endless recursion",
       {"PUB go", "  again(1)", "PRI again(n)", "  again(n + 1)"},
       {},
       {},
       StackOverflow},
  };
}

// Each row ends well within this, the deepest recursion too.
constexpr uint64_t RowClocks = 5'000'000;

// Adds nothing to Brel2Test; TEST_F takes the name of the suite from its class, so this one makes
// the rows report under ConstructsTest.
class ConstructsTest : public Brel2Test {};

// Builds and runs the rows one after another, each with its own files and options. The checks of
// status, value and variables let the loop go on after a mismatch, so one run of the test can
// report several bad rows.
TEST_F(ConstructsTest, EveryConstructLeavesItsVariables) {
  for (const ConstructRow& row : Rows()) {
    // Puts the row's name on each failure inside this pass of the loop. The rows share the same
    // checks, so without it nothing would tell which row failed.
    SCOPED_TRACE(row.Name);
    // The top object is the first file and its children follow. Only the row on sub-objects has
    // children; for the others the insert adds nothing.
    std::vector<SourceFile> files = OneFile(row.Top);
    files.insert(files.end(), row.Children.begin(), row.Children.end());
    RunOptions options;
    options.Clocks = RowClocks;
    // Asks for as many longs as the row lists. The last check compares whole vectors, so a
    // difference in length would fail it as well; a row with no Vars asks for 0.
    options.VarLongs = static_cast<uint32_t>(row.Vars.size());
    const Brel2Run run = Run(files, options);
    // A program that does not build ends the whole test and not just its row, so the rows after it
    // are not run.
    ASSERT_TRUE(run.Build.Ok) << run.Build.Error;
    EXPECT_EQ(run.Status, row.Status) << run.Summary();
    // Tests whether the row gives a value, not what the value is, so an expected 0 would be
    // compared too.
    if (row.Value) {
      EXPECT_EQ(run.Value, *row.Value) << run.Summary();
    }
    // The longs are copied as signed values so that rows can write -1 for $FFFF_FFFF. A row that
    // gives a bit pattern above INT32_MAX needs a cast, as the one with 0xFFFF00FF has, because
    // braces allow no narrowing.
    EXPECT_EQ(std::vector<int32_t>(run.Vars.begin(), run.Vars.end()), row.Vars);
  }
}

// ---- The examples.

std::vector<std::string> ExampleLines(const std::string& name) {
  // EXAMPLES_DIR has to be defined as a string literal, since the compiler joins it to the "/"
  // beside it.
  const std::string path = std::string(EXAMPLES_DIR "/") + name;
  std::ifstream in(path);
  std::vector<std::string> lines;
  // getline takes off the newline, so these lines have the same form as those written out in Rows.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // This is EXPECT because ASSERT can only be used in a function that returns void. A file that
  // cannot be opened therefore records a failure here and gives an empty list, and the caller goes
  // on with that.
  EXPECT_FALSE(lines.empty()) << path << " cannot be read";
  return lines;
}

// The state of pin at clock.
PinEdge PinAt(const Brel2Run& run, uint32_t pin, uint64_t clock) {
  // The answer if no edge has come by then: not driven and not high.
  PinEdge at{0, false, false};
  // Each match overwrites the one before, so the edges must come in clock order for the latest to
  // win. With edges at 100 and 300, clock 299 gives the first and clock 300 the second, as an edge
  // at the clock itself counts.
  for (const PinEdge& edge : run.EdgesOf(pin)) {
    if (edge.Clock <= clock) at = edge;
  }
  return at;
}

// The LEDs take pins 24 to 31, with the first LED on the lowest pin.
constexpr uint32_t FirstLed = 24, LedCount = 8, Button = 16;

class ExamplesTest : public Brel2Test {};

// The counter drives its LEDs low at the start; the first press counts and shows 0 (all low), the
// second shows 1 on the second LED.
TEST_F(ExamplesTest, CounterDrivesItsLedsAndCountsPresses) {
  // The button is on from 4,000,000 to 5,000,000 and again from 6,000,000 to 7,000,000, and the
  // run stops at 8,000,000, one Hold after the last release. Press must stay late enough for the
  // program to have set up its LEDs, because their state at that clock is checked as the state
  // before the first press.
  constexpr uint64_t Press = 4'000'000, Hold = 1'000'000;
  RunOptions options;
  options.Clocks = Press + 4 * Hold;
  options.VarLongs = 1;
  options.Holds = {{Press, Button, true},
                   {Press + Hold, Button, false},
                   {Press + 2 * Hold, Button, true},
                   {Press + 3 * Hold, Button, false}};
  const Brel2Run run = Run({{"counter.brel2", ExampleLines("counter.brel2")}}, options);
  ASSERT_TRUE(run.Build.Ok) << run.Build.Error;
  // Running is the wanted end: the clocks ran out with the program still going. A return, an abort
  // or a fault would mean that the example stopped by itself.
  ASSERT_TRUE(!run.Fault && run.Status == Running) << "it runs on: " << run.Summary();
  for (uint32_t pin = FirstLed; pin < FirstLed + LedCount; ++pin) {
    // Driven is checked together with High because PinAt also gives "not high" for a pin that
    // nothing has driven yet.
    const PinEdge before = PinAt(run, pin, Press);
    EXPECT_TRUE(before.Driven && !before.High) << "pin " << pin << " before the first press";
    const PinEdge end = PinAt(run, pin, run.Clocks);
    EXPECT_TRUE(end.Driven) << "pin " << pin;
    // The comparison works both ways: pin 25 has to be high and the other seven low.
    EXPECT_EQ(end.High, pin == FirstLed + 1) << "pin " << pin << " after two presses";
  }
  // Has to stop the test on a wrong size, since the next line reads Vars[0].
  ASSERT_EQ(run.Vars.size(), 1u);
  // The stored count is one ahead of the LEDs: after two presses it is 2 while they show 1.
  EXPECT_EQ(run.Vars[0], 2u) << "presses";
}

constexpr uint32_t Led = 27;

// Unchanged, the morse example lights its LED for the first dot of "SOS" at once.
TEST_F(ExamplesTest, MorseLightsItsLed) {
  RunOptions options;
  // The run has to end while the first dot is still lit, because the pin is judged at the last
  // clock. A longer run could end in the dark gap after the dot.
  options.Clocks = 3'000'000;
  const Brel2Run run = Run({{"morse.brel2", ExampleLines("morse.brel2")}}, options);
  ASSERT_TRUE(run.Build.Ok) << run.Build.Error;
  ASSERT_TRUE(!run.Fault && run.Status == Running) << "it runs on: " << run.Summary();
  const PinEdge end = PinAt(run, Led, run.Clocks);
  EXPECT_TRUE(end.Driven && end.High) << run.Summary();
}

// With a dot of 1,000 loop passes instead of 19,230, the run reaches the "O": the "S" flashes
// three dots a dot apart, then after a letter gap of three dots the "O" starts with a dash of
// three dots.
TEST_F(ExamplesTest, MorseFlashesSInDotsAndOInDashes) {
  // Matched as exact text, so another spacing or a missing underscore in the example is enough to
  // miss it.
  const std::string dotTicks = "DOT_LOOPS = 19_230";
  // The lines are changed in memory only; the example file stays as it is.
  std::vector<std::string> lines = ExampleLines("morse.brel2");
  bool shortened = false;
  for (std::string& line : lines) {
    const size_t at = line.find(dotTicks);
    if (at == std::string::npos) continue;
    // Only the matched text is exchanged, so whatever else stands on the line is kept.
    line.replace(at, dotTicks.size(), "DOT_LOOPS = 1_000");
    shortened = true;
  }
  // Without this stop the example would run with its long dots, and a later check could fail with
  // a message that hides the cause.
  ASSERT_TRUE(shortened) << "morse.brel2 no longer defines " << dotTicks;
  RunOptions options;
  // Has to last through the end of the first dash. Counted from the first flash that is 11 dots:
  // three dots and two gaps of 1, a letter gap of 3 and a dash of 3.
  options.Clocks = 24'000'000;
  const Brel2Run run = Run({{"morse.brel2", lines}}, options);
  ASSERT_TRUE(run.Build.Ok) << run.Build.Error;
  ASSERT_TRUE(!run.Fault && run.Status == Running) << "it runs on: " << run.Summary();
  const std::vector<PinEdge> edges = run.EdgesOf(Led);
  // The pin starts undriven; then on and off for each flash: the S's three, the O's first.
  ASSERT_GE(edges.size(), 9u) << run.Summary();
  // The clocks from one edge to the next: a lit time if from is odd, a dark time if it is even.
  // The largest from in use is 7, which reads edges[8] and so needs the nine edges asserted above.
  const auto span = [&](int from) {
    return static_cast<double>(edges[from + 1].Clock - edges[from].Clock);
  };
  // The first flash is the measure for all the others, so the checks do not depend on how many
  // clocks a loop pass takes.
  const double dot = span(1);
  // Each flash, dark gap, letter gap and dash as a number of dots.
  const struct {
    const char* What;
    // Index of the edge at which the span begins; it ends at the next edge.
    int From;
    double Dots;
  } spans[] = {
      {"second dot", 3, 1},
      {"third dot", 5, 1},
      {"gap after the first dot", 2, 1},
      {"gap after the second dot", 4, 1},
      {"letter gap", 6, 3},
      {"first dash", 7, 3},
  };
  for (const auto& s : spans) {
    // The tolerance grows with the length: a dot or the gap after it may be off by 0.05 dots, the
    // letter gap and the dash by 0.15.
    EXPECT_NEAR(span(s.From) / dot, s.Dots, 0.05 * s.Dots) << s.What << ", a dot " << dot;
  }
  // Starts at 1 because edge 0 is the undriven start. The spans measure time only, so it is this
  // loop that shows that odd edges turn the LED on and even ones turn it off.
  for (int i = 1; i < 9; ++i) {
    EXPECT_TRUE(edges[i].Driven) << "edge " << i;
    EXPECT_EQ(edges[i].High, i % 2 == 1) << "edge " << i;
  }
}

}  // namespace

}  // namespace brel2_test
