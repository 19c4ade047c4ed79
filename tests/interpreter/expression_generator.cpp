/*
 * Builds random expression trees and writes each one out twice: as source that computes it from
 * variables at run time, and as source in which the same expression is a constant for the compiler
 * to fold. GenerateProgram draws the operand values and then the cases from one seeded generator.
 * Rendering hands each piece of text up with its precedence level, so that parentheses appear
 * where the tree needs them. Both sources number their results in the same order, which makes r[n]
 * of one the twin of r[n] of the other. DropRefusedCases removes cases and so renumbers the
 * results; it has to run before the sources to be compared are made.
 */
#include "tests/interpreter/expression_generator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "tests/compiler/compile_support.h"

namespace brel2_test {

namespace {

// Lies below the operator levels, which start at 0, so RenderInner does not wrap such text again.
constexpr int TermLevel = -1;  // a term or anything in parentheses

// The operands' values: the edges of shifts, of signed and unsigned ranges and of division.
constexpr uint32_t Pool[] = {
    0,          1,          0xFFFFFFFF, 2,          31,         32,         33,
    0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFB, 0xFFFFFFE0, 0xFFFFFFDF,
};

// Local longs and VAR longs: both kinds of access in every expression.
constexpr const char* OperandVariables[OperandCount] = {"vA", "vB", "vC", "vD",
                                                        "vE", "vF", "vG", "vH"};
// RunningSource declares t as a local of go and w under VAR, so the in-place forms run on both
// kinds of variable.
constexpr const char* Targets[] = {"t", "w"};
// Used when GORSAL_DIFF_SEED is not set, so that plain runs repeat the same seed.
constexpr uint64_t DefaultSeed = 0x5EED;
constexpr size_t SliceCases = 20;
// Lines of the folded source before its first result.
constexpr uint32_t FoldedHeaderLines = 4 + OperandCount;

// The C++ standard fixes the sequence of mt19937_64, and the draws are cut down with plain
// arithmetic instead of a library distribution, whose results may differ between libraries.
class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}
  // n must be above 0, since it is the divisor; the result runs from 0 to n - 1.
  int Below(int n) { return static_cast<int>(engine_() % static_cast<uint64_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  uint32_t Long() { return static_cast<uint32_t>(engine_()); }

 private:
  std::mt19937_64 engine_;
};

// Gives -1 for an operator that is not in the table. TargetAfter uses the result as an index
// unchecked, so "+" and "-" must stay in BinaryOperators.
int BinaryIndex(const char* text) {
  for (size_t i = 0; i < std::size(BinaryOperators); ++i) {
    if (std::strcmp(BinaryOperators[i].Text, text) == 0) return static_cast<int>(i);
  }
  return -1;
}

// Leaves Kind at the default of Node, which has to be Operand for RenderInner and CollectLeaves to
// treat the node as a leaf.
Node OperandNode(int operand, bool constant) {
  Node node;
  node.Operand = operand;
  node.Constant = constant;
  return node;
}

Node BinaryNode(int op, Node left, Node right) {
  Node node;
  node.Kind = NodeKind::Binary;
  node.Op = op;
  node.Children = {std::move(left), std::move(right)};
  return node;
}

Node LiteralNode(uint32_t value) {
  Node node;
  node.Kind = NodeKind::Literal;
  node.Value = value;
  return node;
}

// ---- Rendering.

struct Rendered {
  std::string Text;
  // Level of the outermost operator outside parentheses; a higher level binds less tightly.
  int Level;
};

// Declared ahead because the functions below call it for their operands while it calls RenderInner
// itself.
Rendered RenderNode(const Node& node, Side side, const std::string& target);

std::string Wrapped(const Rendered& part, bool wrap) {
  return wrap ? "(" + part.Text + ")" : part.Text;
}

std::string Letter(int operand) {
  return std::string(1, static_cast<char>('A' + operand));
}

// What the target holds once the in-place form has run.
Node TargetAfter(const Node& node) {
  // InPlaceCase sets the target from this operand's variable first, so the operand's constant
  // stands for the old value. After "t := vC", "t += e" becomes C + e and "t++" becomes C + 1.
  const Node start = OperandNode(node.Operand, true);
  if (node.Kind == NodeKind::Assign) return BinaryNode(node.Op, start, node.Children[0]);
  const bool increment = node.Op == PreInc || node.Op == PostInc;
  return BinaryNode(BinaryIndex(increment ? "+" : "-"), start, LiteralNode(1));
}

std::string RenderStep(const Node& node, Side side, const std::string& target) {
  if (side == Side::Folded) {
    // A post form yields the value from before the change: with t set from vC, "t++" folds to C
    // but "++t" to (C + 1).
    if (node.Op == PostInc || node.Op == PostDec) return Letter(node.Operand);
    return "(" + RenderNode(TargetAfter(node), side, target).Text + ")";
  }
  // Indexed by Op, so the order must match the values of PreInc, PostInc, PreDec and PostDec.
  static constexpr const char* Forms[] = {"++%s", "%s++", "--%s", "%s--"};
  char text[32];
  std::snprintf(text, sizeof text, Forms[node.Op], target.c_str());
  return text;
}

std::string RenderAssign(const Node& node, Side side, const std::string& target) {
  if (side == Side::Folded) return "(" + RenderNode(TargetAfter(node), side, target).Text + ")";
  // The outer parentheses make the assignment a term that can stand at any operand, and they let
  // its right side go without its own.
  return "(" + target + " " + BinaryOperators[node.Op].Text + "= " +
         RenderNode(node.Children[0], side, target).Text + ")";
}

Rendered RenderInner(const Node& node, Side side, const std::string& target) {
  const auto child = [&](int i) { return RenderNode(node.Children[i], side, target); };
  switch (node.Kind) {
    case NodeKind::Operand:
      // An operand marked Constant keeps its letter in the running source too, so constants and
      // variables meet in one expression.
      if (side == Side::Running && !node.Constant) {
        return {OperandVariables[node.Operand], TermLevel};
      }
      return {Letter(node.Operand), TermLevel};
    case NodeKind::Literal:
      return {std::to_string(node.Value), TermLevel};
    case NodeKind::Unary: {
      // A level-0 operator takes one term, which may carry level-0 operators of its own.
      const UnaryOperator& op = UnaryOperators[node.Op];
      // Operators above level 0 take only operands that bind tighter: at level 3, an operand of
      // level 2 stays bare and one of level 3 is wrapped.
      const int widest = op.Level == 0 ? 0 : op.Level - 1;
      const Rendered operand = child(0);
      return {std::string(op.Text) + " " + Wrapped(operand, operand.Level > widest), op.Level};
    }
    case NodeKind::Binary: {
      const BinaryOperator& op = BinaryOperators[node.Op];
      const Rendered left = child(0), right = child(1);
      // An equal level is wrapped on the right but not on the left, because operators of one level
      // group from the left: (A - B) - C is written A - B - C, while A - (B - C) keeps its
      // parentheses.
      return {Wrapped(left, left.Level > op.Level) + " " + op.Text + " " +
                  Wrapped(right, right.Level >= op.Level),
              op.Level};
    }
    case NodeKind::Ternary: {
      const Rendered condition = child(0);
      return {Wrapped(condition, condition.Level >= TernaryLevel) + " ? " + child(1).Text + " : " +
                  child(2).Text,
              TernaryLevel};
    }
    case NodeKind::Assign:
      return {RenderAssign(node, side, target), TermLevel};
    case NodeKind::Step:
      return {RenderStep(node, side, target), TermLevel};
  }
  return {"", TermLevel};
}

Rendered RenderNode(const Node& node, Side side, const std::string& target) {
  Rendered inner = RenderInner(node, side, target);
  // These parentheses come from the generator and not from precedence. The text then counts as a
  // term, so the parent does not wrap it a second time.
  if (node.Parenthesized) return {"(" + inner.Text + ")", TermLevel};
  return inner;
}

// ---- Generation.

Node Leaf(Random& random) {
  Node node = OperandNode(random.Below(OperandCount), random.Chance(25));
  node.Parenthesized = random.Chance(5);
  return node;
}

// Depth falls by one at each level and 0 forces a leaf, which ends the recursion; 15 in 100 nodes
// stop early. Of the others, 65 in 100 are binary, 25 unary and 10 ternary.
Node Expression(Random& random, int depth) {
  if (depth == 0 || random.Chance(15)) return Leaf(random);
  Node node;
  const int pick = random.Below(100);
  int children = 2;
  if (pick < 65) {
    node.Kind = NodeKind::Binary;
    node.Op = random.Below(std::size(BinaryOperators));
  } else if (pick < 90) {
    node.Kind = NodeKind::Unary;
    node.Op = random.Below(std::size(UnaryOperators));
    children = 1;
  } else {
    node.Kind = NodeKind::Ternary;
    children = 3;
  }
  for (int i = 0; i < children; ++i) node.Children.push_back(Expression(random, depth - 1));
  node.Parenthesized = random.Chance(8);
  return node;
}

int InPlaceOperator(Random& random) {
  // Draws again until the operator has an in-place form, so the table must hold at least one or
  // the loop would not end.
  for (;;) {
    const int op = random.Below(std::size(BinaryOperators));
    if (BinaryOperators[op].InPlace) return op;
  }
}

// The pointers lead into the tree itself and hold only while no Children vector in it changes.
void CollectLeaves(Node& node, std::vector<Node*>& leaves) {
  if (node.Kind == NodeKind::Operand) leaves.push_back(&node);
  for (Node& child : node.Children) CollectLeaves(child, leaves);
}

// An expression with the in-place form at one of its operands.
Node Around(Random& random, Node form) {
  // There is always a leaf to replace, as each branch ends in one. The host's other operands are
  // never the target, so the target changes just once, wherever the form lands.
  Node host = Expression(random, 1 + random.Below(3));
  std::vector<Node*> leaves;
  CollectLeaves(host, leaves);
  *leaves[random.Below(static_cast<int>(leaves.size()))] = std::move(form);
  return host;
}

Case OperatorCase(Random& random) {
  Node tree = Expression(random, 3 + random.Below(2));
  Case c;
  // No node of these trees refers to a target, so its name is left empty.
  c.Results.push_back({Render(tree, Side::Running, ""), tree});
  return c;
}

// "v OP= e" as a statement, as an expression, or ++ or -- before or after v in an expression.
Case InPlaceCase(Random& random) {
  Case c;
  c.Target = Targets[random.Below(std::size(Targets))];
  Node form;
  form.Operand = random.Below(OperandCount);
  c.Setup.push_back(c.Target + " := " + OperandVariables[form.Operand]);
  // 0 is an assignment as a statement of its own, 1 an assignment inside an expression, 2 a step
  // inside an expression.
  const int kind = random.Below(3);
  if (kind == 0) {
    form.Kind = NodeKind::Assign;
    form.Op = InPlaceOperator(random);
    form.Children.push_back(Expression(random, 2 + random.Below(2)));
    c.Setup.push_back(c.Target + " " + BinaryOperators[form.Op].Text + "= " +
                      Render(form.Children[0], Side::Running, c.Target));
  } else {
    form.Kind = kind == 1 ? NodeKind::Assign : NodeKind::Step;
    form.Op = kind == 1 ? InPlaceOperator(random) : random.Below(4);
    if (kind == 1) form.Children.push_back(Expression(random, 1 + random.Below(3)));
    const Node host = Around(random, form);
    // Must come before the target's own result: running this line is what changes the target that
    // the next one reads.
    c.Results.push_back({Render(host, Side::Running, c.Target), host});
  }
  // An assignment's folded form is the value it leaves in the target.
  c.Results.push_back({c.Target, form.Kind == NodeKind::Assign ? form : TargetAfter(form)});
  return c;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "$%08X", value);
  return text;
}

std::vector<std::string> ConstantBlock(const Program& program) {
  std::vector<std::string> lines = {"CON"};
  for (int i = 0; i < OperandCount; ++i) {
    lines.push_back("  " + Letter(i) + " = " + Hex(program.Values[i]));
  }
  return lines;
}

std::string Slot(int result) {
  return "r[" + std::to_string(result) + "]";
}

// The line (1-based) of a compile error at offset in text.
uint32_t LineAt(const std::string& text, uint32_t offset) {
  const auto end = text.begin() + std::min<size_t>(offset, text.size());
  // Counts the line ends before the offset, so an offset in the third line has two before it and
  // gives 3. DropRefusedCasesOf ends its lines with '\r' alone, which is why that is the character
  // counted.
  return 1 + static_cast<uint32_t>(std::count(text.begin(), end, '\r'));
}

// Compiles the folded source again after dropping each refused case.
std::string DropRefusedCasesOf(Program& program, std::vector<Case>& dropped) {
  // Each pass either returns or removes one case, so the loop ends. The source is made afresh each
  // time because a removal moves the lines behind it.
  for (;;) {
    std::string text;
    for (const std::string& line : FoldedSource(program)) text += line + "\r";
    const std::optional<test::Failure> error = test::Compile(text, 0);
    if (!error) return "";
    const uint32_t line = LineAt(text, error->Start);
    const int refused = CaseOfFoldedLine(program, line);
    // Only the two division errors are expected of random values. An error outside the cases, or
    // with another message, goes back to the caller as a failure.
    if (refused < 0 ||
        (error->Message != "Divide by zero" && error->Message != "Division overflow")) {
      return error->Message + " in line " + std::to_string(line) + " of the folded source";
    }
    dropped.push_back(std::move(program.Cases[refused]));
    program.Cases.erase(program.Cases.begin() + refused);
  }
}

}  // namespace

std::string Render(const Node& node, Side side, const std::string& target) {
  return RenderNode(node, side, target).Text;
}

Program GenerateProgram(uint64_t seed, Mix mix, int cases) {
  Random random(seed);
  Program program;
  for (uint32_t& value : program.Values) {
    // One value in four is a random long; the others come from the edge cases in Pool.
    value = random.Chance(25) ? random.Long() : Pool[random.Below(std::size(Pool))];
  }
  for (int i = 0; i < cases; ++i) {
    program.Cases.push_back(mix == Mix::Operators ? OperatorCase(random) : InPlaceCase(random));
  }
  return program;
}

uint64_t DifferentialSeed() {
  const char* text = std::getenv("GORSAL_DIFF_SEED");
  // Base 0 takes decimal as well as 0x hex, so the decimal seed printed with a failure can be
  // pasted in as it is.
  return text ? std::strtoull(text, nullptr, 0) : DefaultSeed;
}

int ResultCount(const Program& program) {
  int count = 0;
  for (const Case& c : program.Cases) count += static_cast<int>(c.Results.size());
  return count;
}

std::vector<std::string> RunningSource(const Program& program) {
  std::vector<std::string> lines = ConstantBlock(program);
  // r is declared first because the run reads back the first longs of VAR.
  lines.insert(lines.end(), {"VAR", "  LONG r[" + std::to_string(ResultCount(program)) + "]",
                             "  LONG vE, vF, vG, vH, w", "PUB go | t, vA, vB, vC, vD"});
  // Set once for all cases. The cases assign only to t, w and r, so none of them disturbs the
  // operands of a later one.
  for (int i = 0; i < OperandCount; ++i) {
    lines.push_back("  " + std::string(OperandVariables[i]) + " := " + Letter(i));
  }
  int result = 0;
  for (const Case& c : program.Cases) {
    for (const std::string& line : c.Setup) lines.push_back("  " + line);
    for (const Result& r : c.Results) lines.push_back("  " + Slot(result++) + " := " + r.Running);
  }
  return lines;
}

std::vector<std::string> FoldedSource(const Program& program) {
  std::vector<std::string> lines = ConstantBlock(program);
  lines.insert(lines.end(),
               {"VAR", "  LONG r[" + std::to_string(ResultCount(program)) + "]", "PUB go"});
  int result = 0;
  for (const Case& c : program.Cases) {
    for (const Result& r : c.Results) {
      // CONSTANT makes the compiler work out the value. Each result takes exactly one line, on
      // which CaseOfFoldedLine relies.
      lines.push_back("  " + Slot(result++) + " := CONSTANT(" +
                      Render(r.Folded, Side::Folded, c.Target) + ")");
    }
  }
  return lines;
}

int CaseOfFoldedLine(const Program& program, uint32_t line) {
  uint32_t first = FoldedHeaderLines + 1;
  for (size_t i = 0; i < program.Cases.size(); ++i) {
    const uint32_t next = first + static_cast<uint32_t>(program.Cases[i].Results.size());
    if (line >= first && line < next) return static_cast<int>(i);
    first = next;
  }
  return -1;
}

std::string Describe(const Program& program, int result) {
  int first = 0;
  for (const Case& c : program.Cases) {
    const int count = static_cast<int>(c.Results.size());
    // Passes over whole cases until the one that holds the result, and then shows all its running
    // lines, since an earlier one may have changed the target.
    if (result >= first + count) {
      first += count;
      continue;
    }
    std::string text = "running:";
    for (const std::string& line : c.Setup) text += "\n    " + line;
    for (int i = 0; i < count; ++i)
      text += "\n    " + Slot(first + i) + " := " + c.Results[i].Running;
    text += "\n  folded:\n    " + Slot(result) + " := CONSTANT(" +
            Render(c.Results[result - first].Folded, Side::Folded, c.Target) + ")\n  with";
    for (int i = 0; i < OperandCount; ++i) text += " " + Letter(i) + " = " + Hex(program.Values[i]);
    return text;
  }
  return "no result " + std::to_string(result);
}

std::string DropRefusedCases(Program& program, std::vector<Case>& dropped) {
  // The compiler stops at the first refusal, so the cases are tried a slice at a time: each
  // refusal then costs the compile of a slice, not of the whole program.
  std::vector<Case> kept;
  for (size_t from = 0; from < program.Cases.size(); from += SliceCases) {
    Program slice;
    // The slice needs the same values, because they decide which divisions the compiler refuses.
    std::copy(std::begin(program.Values), std::end(program.Values), slice.Values);
    const size_t to = std::min(from + SliceCases, program.Cases.size());
    slice.Cases.assign(program.Cases.begin() + from, program.Cases.begin() + to);
    // On an error the program keeps all its cases, though dropped may already hold some of them.
    if (std::string error = DropRefusedCasesOf(slice, dropped); !error.empty()) return error;
    kept.insert(kept.end(), slice.Cases.begin(), slice.Cases.end());
  }
  program.Cases = std::move(kept);
  return "";
}

}  // namespace brel2_test
