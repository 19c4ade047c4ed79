// The expected side of the differential test, without the interpreter: the folded programs
// compile once the refused cases are dropped, the values the compiler folds are those the
// operators mean (evaluated here from the expression trees), and the running programs compile.
#include "tests/interpreter/expression_generator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "tests/interpreter/brel2_runner.h"

namespace brel2_test {

namespace {

using Value = std::optional<uint32_t>;  // nothing: the compiler refuses the division

uint32_t Truth(bool condition) {
  return condition ? 0xFFFFFFFF : 0;
}
int32_t Signed(uint32_t value) {
  return static_cast<int32_t>(value);
}

// Takes the low y bits of x in reverse order. The count is capped at 32, not taken modulo 32 as
// the shifts do. All 32 bits are mirrored first, which puts the wanted ones at the top, and then
// moved down: x = 1, y = 4 gives bit 31, shifted right by 28, so 8.
uint32_t Reversed(uint32_t x, uint32_t y) {
  const uint32_t bits = y > 32 ? 32 : y;
  // A count of 0 has to leave here, because the final shift would be by 32, which C++ leaves
  // undefined for a 32-bit value.
  if (bits == 0) return 0;
  uint32_t reversed = 0;
  for (int i = 0; i < 32; ++i) reversed |= (x >> i & 1) << (31 - i);
  return reversed >> (32 - bits);
}

// A left shift by y modulo 32 that fills with copies of bit 0 instead of zeros: x = 5, y = 2 goes
// 5, 11, 23.
uint32_t ShiftedCopyingBit0(uint32_t x, uint32_t y) {
  for (uint32_t i = 0; i < (y & 31); ++i) x = x << 1 | (x & 1);
  return x;
}

// Signed division that truncates towards zero, so -7 by 2 gives -3.
Value Quotient(uint32_t x, uint32_t y) {
  if (y == 0) return std::nullopt;
  // The true quotient, 2 to the 31st, does not fit int32_t and dividing would be undefined in C++.
  // The wrapped result is x itself.
  if (x == 0x80000000 && y == 0xFFFFFFFF) return x;
  return static_cast<uint32_t>(Signed(x) / Signed(y));
}

Value Remainder(uint32_t x, uint32_t y) {
  if (y == 0) return std::nullopt;
  // Dividing by -1 leaves no remainder for any x. Returning early also keeps 0x80000000 % -1,
  // undefined in C++, from being computed.
  if (y == 0xFFFFFFFF) return 0;
  return static_cast<uint32_t>(Signed(x) % Signed(y));
}

// The unsigned quotient of x times 2 to the 32nd by y, so 1 and 2 give 0x80000000. It fits 32 bits
// only while x < y; otherwise the result is nothing, as for a zero divisor.
Value Fraction(uint32_t x, uint32_t y) {
  if (y == 0 || x >= y) return std::nullopt;
  return static_cast<uint32_t>((static_cast<uint64_t>(x) << 32) / y);
}

// What one operator computes. Entries are found by Text, so their order need not follow
// BinaryOperators, but the spelling must match exactly.
struct BinaryMeaning {
  const char* Text;
  Value (*Apply)(uint32_t x, uint32_t y);
};

// Shift and rotate counts use only the low five bits of y, since C++ leaves shifts by 32 or more
// undefined. Ordering comparisons and the limits #> and <# read both sides as signed; truth values
// are all ones or 0.
constexpr BinaryMeaning BinaryMeanings[] = {
    {"->", [](uint32_t x, uint32_t y) -> Value { return std::rotr(x, y & 31); }},
    {"<-", [](uint32_t x, uint32_t y) -> Value { return std::rotl(x, y & 31); }},
    {">>", [](uint32_t x, uint32_t y) -> Value { return x >> (y & 31); }},
    {"<<", [](uint32_t x, uint32_t y) -> Value { return x << (y & 31); }},
    {"~>",
     [](uint32_t x, uint32_t y) -> Value { return static_cast<uint32_t>(Signed(x) >> (y & 31)); }},
    {"<~", [](uint32_t x, uint32_t y) -> Value { return ShiftedCopyingBit0(x, y); }},
    {"><", [](uint32_t x, uint32_t y) -> Value { return Reversed(x, y); }},
    {"&!", [](uint32_t x, uint32_t y) -> Value { return x & ~y; }},
    {"&", [](uint32_t x, uint32_t y) -> Value { return x & y; }},
    {"|", [](uint32_t x, uint32_t y) -> Value { return x | y; }},
    {"^", [](uint32_t x, uint32_t y) -> Value { return x ^ y; }},
    {"*", [](uint32_t x, uint32_t y) -> Value { return x * y; }},
    {"**",
     [](uint32_t x, uint32_t y) -> Value {
       // The cast widens x before the multiplication, so the upper half survives to be shifted
       // down: 0x80000000 times 2 gives 1.
       return static_cast<uint32_t>(static_cast<uint64_t>(x) * y >> 32);
     }},
    {"/", Quotient},
    {"//", Remainder},
    {"*/", Fraction},
    {"+", [](uint32_t x, uint32_t y) -> Value { return x + y; }},
    {"-", [](uint32_t x, uint32_t y) -> Value { return x - y; }},
    {"#>", [](uint32_t x, uint32_t y) -> Value { return Signed(x) > Signed(y) ? x : y; }},
    {"<#", [](uint32_t x, uint32_t y) -> Value { return Signed(x) < Signed(y) ? x : y; }},
    {"<", [](uint32_t x, uint32_t y) -> Value { return Truth(Signed(x) < Signed(y)); }},
    {">", [](uint32_t x, uint32_t y) -> Value { return Truth(Signed(x) > Signed(y)); }},
    {"<>", [](uint32_t x, uint32_t y) -> Value { return Truth(x != y); }},
    {"==", [](uint32_t x, uint32_t y) -> Value { return Truth(x == y); }},
    {"=<", [](uint32_t x, uint32_t y) -> Value { return Truth(Signed(x) <= Signed(y)); }},
    {"<=", [](uint32_t x, uint32_t y) -> Value { return Truth(Signed(x) <= Signed(y)); }},
    {"=>", [](uint32_t x, uint32_t y) -> Value { return Truth(Signed(x) >= Signed(y)); }},
    {">=", [](uint32_t x, uint32_t y) -> Value { return Truth(Signed(x) >= Signed(y)); }},
    {"AND", [](uint32_t x, uint32_t y) -> Value { return Truth(x != 0 && y != 0); }},
    {"OR", [](uint32_t x, uint32_t y) -> Value { return Truth(x != 0 || y != 0); }},
    {"XOR", [](uint32_t x, uint32_t y) -> Value { return Truth((x != 0) != (y != 0)); }},
};

struct UnaryMeaning {
  const char* Text;
  uint32_t (*Apply)(uint32_t x);
};

// The absolute value of 0x80000000 wraps back to itself. The encoder >| gives the position of the
// highest set bit plus one: 5 has 29 leading zeros, so 3.
constexpr UnaryMeaning UnaryMeanings[] = {
    {"-", [](uint32_t x) { return 0 - x; }},
    {"!", [](uint32_t x) { return ~x; }},
    {"||", [](uint32_t x) { return Signed(x) < 0 ? 0 - x : x; }},
    {"|<", [](uint32_t x) { return 1u << (x & 31); }},
    {">|", [](uint32_t x) { return x == 0 ? 0u : 32u - std::countl_zero(x); }},
    {"NOT", [](uint32_t x) { return Truth(x == 0); }},
};

// Nothing on either side gives nothing, so one refused division deep in a tree makes the whole
// expression count as refused.
Value ApplyBinary(int op, Value x, Value y) {
  if (!x || !y) return std::nullopt;
  for (const BinaryMeaning& meaning : BinaryMeanings) {
    if (std::strcmp(meaning.Text, BinaryOperators[op].Text) == 0) return meaning.Apply(*x, *y);
  }
  // Reached when an operator is added to the generator's table without a meaning here. The failure
  // is recorded explicitly, since returning nothing alone would look like a refused division.
  ADD_FAILURE() << "no meaning for " << BinaryOperators[op].Text;
  return std::nullopt;
}

Value ApplyUnary(int op, Value x) {
  if (!x) return std::nullopt;
  for (const UnaryMeaning& meaning : UnaryMeanings) {
    if (std::strcmp(meaning.Text, UnaryOperators[op].Text) == 0) return meaning.Apply(*x);
  }
  ADD_FAILURE() << "no meaning for " << UnaryOperators[op].Text;
  return std::nullopt;
}

// The value of a folded expression; as the compiler folds, every operand is evaluated, the
// branch a condition does not choose too.
Value Evaluate(const Node& node, const uint32_t* values) {
  const auto child = [&](int i) { return Evaluate(node.Children[i], values); };
  switch (node.Kind) {
    case NodeKind::Operand:
      return values[node.Operand];
    case NodeKind::Literal:
      return node.Value;
    case NodeKind::Unary:
      return ApplyUnary(node.Op, child(0));
    case NodeKind::Binary:
      return ApplyBinary(node.Op, child(0), child(1));
    case NodeKind::Ternary: {
      const Value condition = child(0), yes = child(1), no = child(2);
      if (!condition || !yes || !no) return std::nullopt;
      return *condition != 0 ? yes : no;
    }
    case NodeKind::Assign:
      // The value of an assignment expression is the new value of its target: a start of 10 with
      // -= 3 gives 7. Only the value is worked out; values is not changed.
      return ApplyBinary(node.Op, values[node.Operand], child(0));
    case NodeKind::Step: {
      const uint32_t start = values[node.Operand];
      // The forms with the operator after the variable yield the value from before the step.
      if (node.Op == PostInc || node.Op == PostDec) return start;
      return node.Op == PreInc ? start + 1 : start - 1;
    }
  }
  return std::nullopt;
}

// ---- The constants the folded program stores, read from its first method's bytecode: for
// every statement r[i] := CONSTANT(...) the value, BcVarAddr 0, the index, BcIndex+2 and
// BcMemWrite+2.

class CodeReader {
 public:
  // Keeps a reference to obj, which must outlive the reader.
  CodeReader(const std::vector<uint8_t>& obj, size_t at) : obj_(obj), at_(at) {}

  // Ask this only between statements: the byte 0xD4 may also occur inside a constant, where it
  // does not end the code.
  bool AtEnd() const { return at_ >= obj_.size() || obj_[at_] == 0xD4; }
  // Past the end it yields 0 without advancing. Constant has no form that starts with 0, so code
  // cut short between constants shows up as a missing value.
  uint8_t Byte() { return at_ < obj_.size() ? obj_[at_++] : 0; }

  uint32_t BigEndian(int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | Byte();
    return value;
  }

  // The forms of EmitConstant.
  Value Constant() {
    // The first byte selects the form and how many bytes follow. An unknown one gives nothing, and
    // the reader's position then means nothing either.
    const uint8_t code = Byte();
    switch (code) {
      case 0x52:
        return 0xFFFFFFFF;
      case 0x53:
        return 0;
      case 0x54:
        return 1;
      case 0x55:
        return Byte();
      case 0x56:
        return 256 + Byte();
      case 0x57:
        return ~static_cast<uint32_t>(Byte());
      case 0x58:
        return Mask(Byte());
      case 0x59:
        return BigEndian(2);
      case 0x5A:
        return ~BigEndian(2);
      case 0x5B:
        return BigEndian(4);
    }
    return std::nullopt;
  }

  // Consumes the bytes it compares, including the first that differs, so after false the reader is
  // out of step and the caller has to stop.
  bool Expect(std::initializer_list<uint8_t> bytes) {
    for (uint8_t expected : bytes) {
      if (Byte() != expected) return false;
    }
    return true;
  }

 private:
  // The low five bits choose a power of two, then 0x40 subtracts one and 0x20 inverts, in that
  // order. 0x47 gives 128, then 127; 0x67 goes on to 0xFFFFFF80.
  static uint32_t Mask(uint8_t m) {
    uint32_t p = 1u << (m & 31);
    if (m & 0x40) p -= 1;
    if (m & 0x20) p = ~p;
    return p;
  }

  const std::vector<uint8_t>& obj_;
  size_t at_;
};

std::vector<uint32_t> StoredConstants(const std::vector<uint8_t>& obj) {
  // A little-endian number from three bytes, of which the low 17 bits are used, counted from byte
  // 4 of the object.
  const uint32_t firstMethod = obj[8] | obj[9] << 8 | obj[10] << 16;
  CodeReader code(obj, 4 + (firstMethod & 0x1FFFF));
  std::vector<uint32_t> stored;
  while (!code.AtEnd()) {
    // Each read advances the reader, so these stand in the order of the bytes in the code.
    const Value value = code.Constant();
    const bool address = code.Expect({0xBC, 0x00});
    const Value index = code.Constant();
    // An index that could not be read also compares unequal to the size. Requiring the index to
    // equal the count so far proves that no result is missing, repeated or out of order.
    if (!value || !address || index != stored.size() || !code.Expect({0xC0, 0xAE})) {
      ADD_FAILURE() << "unexpected code after r[" << stored.size() << "]";
      break;
    }
    stored.push_back(*value);
  }
  return stored;
}

constexpr Mix Mixes[] = {Mix::Operators, Mix::InPlace};

TEST(ExpressionGenerator, FoldedValuesAreWhatTheOperatorsMean) {
  for (Mix mix : Mixes) {
    for (uint64_t seed : {1, 2, 3}) {
      Program program = GenerateProgram(seed, mix, 200);
      std::vector<Case> dropped;
      // The program is changed in place: from here on its cases and result numbers are only those
      // that compile.
      ASSERT_EQ(DropRefusedCases(program, dropped), "") << "seed " << seed;
      for (const Case& c : dropped) {
        // A dropped case must hold at least one result that Evaluate refuses too, or the compiler
        // has rejected an expression it should fold.
        bool refused = false;
        for (const Result& r : c.Results) refused |= !Evaluate(r.Folded, program.Values);
        EXPECT_TRUE(refused) << "seed " << seed << ": dropped " << c.Results[0].Running;
      }
      const Compiled folded = CompileBrel2(OneFile(FoldedSource(program)));
      ASSERT_TRUE(folded.Ok) << folded.Error;
      const std::vector<uint32_t> stored = StoredConstants(folded.Obj);
      // Must stop the test on a mismatch, because result indexes stored below.
      ASSERT_EQ(static_cast<int>(stored.size()), ResultCount(program));
      int result = 0;
      for (const Case& c : program.Cases) {
        for (const Result& r : c.Results) {
          // Evaluate giving nothing compares unequal to any stored value, so a division the
          // compiler folded but should have refused fails here as well.
          EXPECT_EQ(stored[result], Evaluate(r.Folded, program.Values))
              << "seed " << seed << "\n  " << Describe(program, result);
          ++result;
        }
      }
      const Compiled running = CompileBrel2(OneFile(RunningSource(program)));
      EXPECT_TRUE(running.Ok) << "seed " << seed << ": " << running.Error;
    }
  }
}

// Collects the names of the forms in a tree. The prefix keeps unary - apart from binary -.
void Count(const Node& node, std::set<std::string>& seen) {
  switch (node.Kind) {
    case NodeKind::Unary:
      seen.insert(std::string("unary ") + UnaryOperators[node.Op].Text);
      break;
    case NodeKind::Binary:
      seen.insert(BinaryOperators[node.Op].Text);
      break;
    case NodeKind::Ternary:
      seen.insert("?:");
      break;
    case NodeKind::Assign:
      // The added = cannot be mistaken for the comparisons <= and >=, because < and > have no
      // in-place form.
      seen.insert(std::string(BinaryOperators[node.Op].Text) + "=");
      break;
    case NodeKind::Step:
      seen.insert("step " + std::to_string(node.Op));
      break;
    default:
      break;
  }
  for (const Node& child : node.Children) Count(child, seen);
}

// In the programs of a differential run.
TEST(ExpressionGenerator, EveryOperatorAndInPlaceFormOccurs) {
  // The expected names are built from the operator tables, so an operator added there is demanded
  // here without further change.
  std::set<std::string> seen, expected = {"?:"};
  for (const BinaryOperator& op : BinaryOperators) {
    expected.insert(op.Text);
    if (op.InPlace) expected.insert(std::string(op.Text) + "=");
  }
  for (const UnaryOperator& op : UnaryOperators) expected.insert(std::string("unary ") + op.Text);
  for (int step : {PreInc, PostInc, PreDec, PostDec})
    expected.insert("step " + std::to_string(step));
  std::map<std::string, int> targets;
  for (Mix mix : Mixes) {
    for (int i = 0; i < ProgramsPerRun; ++i) {
      // Counts the programs as generated, before any refused case is dropped.
      const Program program = GenerateProgram(DifferentialSeed() + i, mix, CasesPerProgram);
      for (const Case& c : program.Cases) {
        ++targets[c.Target];
        for (const Result& r : c.Results) Count(r.Folded, seen);
      }
    }
  }
  for (const std::string& form : expected) EXPECT_TRUE(seen.count(form)) << form;
  EXPECT_GT(targets["t"], 0);
  EXPECT_GT(targets["w"], 0);
}

}  // namespace

}  // namespace brel2_test
