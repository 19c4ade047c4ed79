// Random integer expressions over every Brel2 operator, each written twice: as the running program
// computes it from variables, and inside CONSTANT(...) over the constant names, as the compiler
// folds it. A program holds many cases; each stores its results in the long array r.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brel2_test {

struct BinaryOperator {
  const char* Text;
  int Level;     // a lower level binds tighter; all binary levels associate to the left
  bool InPlace;  // also written "v OP= e"
};

inline constexpr BinaryOperator BinaryOperators[] = {
    {"->", 1, true},   {"<-", 1, true},  {">>", 1, true},  {"<<", 1, true},  {"~>", 1, true},
    {"<~", 1, true},   {"><", 1, true},  {"&!", 2, true},  {"&", 2, true},   {"|", 3, true},
    {"^", 3, true},    {"*", 4, true},   {"**", 4, true},  {"/", 4, true},   {"//", 4, true},
    {"*/", 4, true},   {"+", 5, true},   {"-", 5, true},   {"#>", 6, true},  {"<#", 6, true},
    {"<", 7, false},   {">", 7, false},  {"<>", 7, false}, {"==", 7, false}, {"=<", 7, false},
    {"<=", 7, false},  {"=>", 7, false}, {">=", 7, false}, {"AND", 9, true}, {"OR", 10, true},
    {"XOR", 10, true},
};

struct UnaryOperator {
  const char* Text;
  int Level;  // 0: applies to the next term; 8 (NOT): to everything of levels 0 to 7 after it
};

inline constexpr UnaryOperator UnaryOperators[] = {
    {"-", 0}, {"!", 0}, {"||", 0}, {"|<", 0}, {">|", 0}, {"NOT", 8},
};

inline constexpr int TernaryLevel = 11;
inline constexpr int OperandCount = 8;  // the operands A to H

enum class NodeKind {
  Operand,  // one of A to H: a variable when running, unless Constant
  Literal,  // a number written out; only in folded forms
  Unary,    // Op indexes UnaryOperators
  Binary,   // Op indexes BinaryOperators
  Ternary,  // condition ? value : value
  Assign,   // (target OP= e), Op a binary operator with InPlace, Children[0] e
  Step,     // ++target, target++, --target or target--, Op a StepKind
};

enum StepKind { PreInc, PostInc, PreDec, PostDec };

struct Node {
  NodeKind Kind = NodeKind::Operand;
  int Op = 0;
  int Operand = 0;        // Operand: 0 to 7; Assign and Step: the operand the target starts from
  uint32_t Value = 0;     // Literal
  bool Constant = false;  // an operand the running side reads as its constant name too
  bool Parenthesized = false;  // written in parentheses where none are needed
  std::vector<Node> Children;
};

enum class Side { Running, Folded };

// The expression's text with the parentheses that precedence needs, the target variable named
// target.
std::string Render(const Node& node, Side side, const std::string& target);

// One result: what the running program stores, and the expression whose folded value it must
// equal.
struct Result {
  std::string Running;
  Node Folded;
};

struct Case {
  std::string Target;              // the variable an in-place form changes, if any
  std::vector<std::string> Setup;  // running statements before the results are stored
  std::vector<Result> Results;
};

struct Program {
  uint32_t Values[OperandCount] = {};
  std::vector<Case> Cases;
};

enum class Mix {
  Operators,  // expressions of operators over the operands
  InPlace,    // "v OP= e" statements and expressions, ++ and -- before and after a variable
};

Program GenerateProgram(uint64_t seed, Mix mix, int cases);

// A run of the differential test: programs of each mix, and cases a program.
inline constexpr int ProgramsPerRun = 10;
inline constexpr int CasesPerProgram = 200;

// The first program's seed, $GORSAL_DIFF_SEED when it is set; program i takes the seed plus i.
uint64_t DifferentialSeed();

// The results of every case, in order: r[0], r[1], ...
int ResultCount(const Program& program);

// The running program: the operands assigned to variables from the constants, then every case.
std::vector<std::string> RunningSource(const Program& program);
// The folded twin: r[i] := CONSTANT(...) for every result.
std::vector<std::string> FoldedSource(const Program& program);

// The case whose result stands on the folded source's line (1-based), or -1.
int CaseOfFoldedLine(const Program& program, uint32_t line);

// Result i as both programs compute it, with the operands' values, for failure messages.
std::string Describe(const Program& program, int result);

// Drops the cases whose folded form the compiler refuses ("Divide by zero", "Division
// overflow"), compiling the folded source again after each; the cases dropped go to dropped.
// Returns the compile error that named no case, or "" once the folded source compiles.
std::string DropRefusedCases(Program& program, std::vector<Case>& dropped);

}  // namespace brel2_test
