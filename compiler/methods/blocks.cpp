#include "compiler/methods/blocks.h"

#include <algorithm>
#include <cstring>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_types.h"
#include "compiler/methods/bytecodes.h"
#include "compiler/methods/expressions.h"
#include "compiler/methods/strings.h"
#include "compiler/methods/variables.h"

namespace compiler {

namespace {

constexpr uint32_t NestLimit = 8;
constexpr uint32_t LabelLimit = 256;

// IF: label 0 is the end of the whole IF, 1..18 the start of each following part.
constexpr uint32_t IfLabels = 19;
constexpr uint32_t IfPartLimit = 18;  // reached by the 17th ELSEIF/ELSEIFNOT
// CASE: label 0 is the end, 1..64 the case bodies.
constexpr uint32_t CaseLabels = 65;
constexpr uint32_t CaseLimit = 64;
constexpr uint32_t EndLabel = 0;
// REPEAT: the targets of NEXT and QUIT and the top of the loop.
constexpr uint32_t RepeatLabels = 3;
constexpr uint32_t NextLabel = 0;
constexpr uint32_t QuitLabel = 1;
constexpr uint32_t TopLabel = 2;

constexpr uint32_t QuitValue = 1;  // NEXT is 0

// Jump distances: one packed byte up to $7F, two up to $3FFF, else three.
constexpr uint32_t OneByteMax = 0x7F;
constexpr uint32_t TwoByteMax = 0x3FFF;
constexpr uint32_t LongestPacked = 3;
constexpr uint32_t DistanceMask = 0x1FFFF;

// Grow-only lengths are kept by the scan position at the emission, in this many slots; two
// places that share a slot both take the longer length, which is still correct code.
constexpr uint32_t GrowSlots = 16384;

struct NestLevel {
  uint8_t Kind;
  uint32_t LabelBase;
};

// The open blocks of the method, innermost last, and the labels they hold; in grow-only mode
// the longest length of each packed jump distance and label address.
struct BlockNestState {
  NestLevel BlockNest[NestLimit];
  uint32_t BlockNestDepth;
  uint32_t LabelTop;
  uint32_t BlockLabels[LabelLimit];
  bool GrowOnly;
  uint8_t GrownLengths[GrowSlots];
};
BlockNestState Blocks;

// How NEXT and QUIT treat an open block: the stack items it holds while its body runs, and for
// a loop what QUIT must drop and which jump leaves it.
struct NestRule {
  uint8_t Kind;
  bool Loop;
  uint32_t Pops;      // dropped by NEXT and QUIT inside a block that is not their loop
  uint32_t QuitPops;  // dropped by QUIT of this loop
  uint8_t QuitJump;
};

constexpr NestRule NestRules[] = {
    {BlockKindIf, false, 0, 0, 0},
    {BlockKindCase, false, 2, 0, 0},  // the end address and the CASE value
    {BlockKindRepeat, true, 0, 0, BcJmp},
    {BlockKindRepeatFrom, true, 0, 4, BcJmp},  // the four items the loop keeps on the stack
    // The jump pops the loop count, which is nonzero inside the loop.
    {BlockKindRepeatCount, true, 0, 0, BcJnz},
    {BlockKindLookup, false, 0, 0, 0},
};

const NestRule& RuleOf(uint8_t kind) {
  for (const NestRule& rule : NestRules) {
    if (rule.Kind == kind) return rule;
  }
  return NestRules[0];
}

uint32_t PackedLength(uint32_t value) {
  if (value <= OneByteMax) return 1;
  return value <= TwoByteMax ? 2 : LongestPacked;
}

// value in exactly length 7-bit groups, low group first, bit 7 set on all but the last.
void EmitPackedIn(uint32_t value, uint32_t length) {
  for (uint32_t i = 1; i < length; i++) {
    EmitByte((value & 0x7F) | 0x80);
    value >>= 7;
  }
  EmitByte(value & 0x7F);
}

// A packed length in grow-only mode: at least the longest one kept for the current scan
// position, and kept in turn. A length for a label not yet set (the longest form, standing in)
// is not kept, or every block opened afresh would keep the longest forms of its first run.
uint32_t GrownLength(uint32_t shortest, uint32_t label) {
  uint8_t& grown = Blocks.GrownLengths[Scanner.ScanPosition % GrowSlots];
  uint32_t length = std::max<uint32_t>(shortest, grown);
  if (label != LabelUnknown) grown = static_cast<uint8_t>(length);
  return length;
}

// The distance from the end of a jump whose distance takes length bytes after from.
uint32_t DistanceFrom(uint32_t from, uint32_t length, uint32_t target, JumpDirection direction) {
  uint32_t end = from + length;
  return direction == JumpDirection::Forward ? target - end : end - target;
}

// The fewest bytes that hold the distance they end; a negative forward distance takes all 17
// bits. A distance that fits also fits in more bytes.
uint32_t ShortestJump(uint32_t from, uint32_t target, JumpDirection direction) {
  uint32_t length = 1;
  while (PackedLength(DistanceFrom(from, length, target, direction)) > length) length++;
  return length;
}

void EmitGrownJump(uint32_t target, JumpDirection direction) {
  uint32_t from = Interface.ObjLength;
  uint32_t length = GrownLength(ShortestJump(from, target, direction), target);
  EmitPackedIn(DistanceFrom(from, length, target, direction) & DistanceMask, length);
}

// ---- IF and IFNOT with their ELSEIF, ELSEIFNOT and ELSE parts.

uint8_t ConditionJump(uint8_t keyword) {
  return keyword == TypeIf || keyword == TypeElseIf ? BcJz : BcJnz;
}

bool IsFollowingPart(uint8_t type) {
  return type == TypeElseIf || type == TypeElseIfNot || type == TypeElse;
}

// Reads the element after a part; a following part of this IF stands at exactly its column.
bool NextIfPart(uint32_t column, Element& part) {
  part = GetElement();
  if (part.EndOfFile) return false;
  if (GetColumn() == column && IsFollowingPart(part.Type)) return true;
  BackElement();
  return false;
}

// The condition of part k, its jump to the next part and its body.
void CompileConditionalPart(uint8_t jump, uint32_t k, uint32_t column) {
  CompileExpression();
  ExpectEnd();
  EmitJump(jump, LabelValue(k), JumpDirection::Forward);
  CompileBlock(column);
}

void CompileIfParts(uint8_t keyword, uint32_t column) {
  uint32_t k = 1;
  CompileConditionalPart(ConditionJump(keyword), k, column);
  Element part;
  while (NextIfPart(column, part)) {
    EmitJump(BcJmp, LabelValue(EndLabel), JumpDirection::Forward);
    SetLabel(k++);
    if (part.Type == TypeElse) {
      ExpectEnd();
      CompileBlock(column);
      break;
    }
    if (k == IfPartLimit) ErrorAbort("Limit of 16 ELSEIF/ELSEIFNOTs exceeded");
    CompileConditionalPart(ConditionJump(part.Type), k, column);
  }
  SetLabel(k);
  SetLabel(EndLabel);
}

void CompileIf(uint8_t keyword, uint32_t column) {
  PushBlock(BlockKindIf, IfLabels);
  IterateBlock([keyword, column] { CompileIfParts(keyword, column); });
  PopBlock();
}

// ---- CASE with OTHER.

struct CaseLine {
  Element First;
  uint32_t Column;
  uint32_t Position;  // where the line's first element starts to be read
};

// Reads the first element of the next case line, passing empty lines. False at the end of the
// source or at a line that does not stand right of the CASE, which is left unread.
bool NextCaseLine(uint32_t caseColumn, CaseLine& line) {
  do {
    line.Position = Scanner.ScanPosition;
    line.First = GetElement();
    if (line.First.EndOfFile) return false;
  } while (line.First.Type == TypeEnd);
  line.Column = GetColumn();
  if (line.Column > caseColumn) return true;
  BackElement();
  return false;
}

// The values and ranges of case n, each followed by its test that jumps to the case body.
void CompileCaseValues(uint32_t n) {
  do {
    CompileExpression();
    uint8_t test = BcCaseValue;
    if (CheckElement(TypeDotDot)) {
      CompileExpression();
      test = BcCaseRange;
    }
    EmitJump(test, LabelValue(n), JumpDirection::Forward);
  } while (CheckElement(TypeComma));
}

struct CaseTests {
  uint32_t Count;
  bool HasOther;
  uint32_t OtherPosition;
};

// The first scan: the tests of every case, in order; the bodies are passed over.
CaseTests CompileCaseTests(uint32_t caseColumn) {
  CaseTests tests{0, false, 0};
  CaseLine line;
  while (NextCaseLine(caseColumn, line)) {
    if (tests.HasOther) ErrorAbort("OTHER must be last case");
    if (line.First.Type == TypeOther) {
      tests.HasOther = true;
      tests.OtherPosition = line.Position;
    } else {
      if (++tests.Count > CaseLimit) ErrorAbort("Limit of 64 cases exceeded");
      BackElement();
      CompileCaseValues(tests.Count);
    }
    ExpectElement(TypeColon);
    TrialCompile([&line] { CompileBlock(line.Column); });
  }
  return tests;
}

void CompileOtherBody(uint32_t position) {
  Rescan(position);
  GetElement();
  uint32_t column = GetColumn();
  ExpectElement(TypeColon);
  CompileBlock(column);
}

// The second scan: every case body with its label, each left through the CASE's end.
void CompileCaseBodies(uint32_t caseColumn) {
  uint32_t n = 0;
  CaseLine line;
  while (NextCaseLine(caseColumn, line)) {
    if (line.First.Type == TypeOther) {
      TrialCompile([&line] {
        ExpectElement(TypeColon);
        CompileBlock(line.Column);
      });
      continue;
    }
    n++;
    BackElement();
    TrialCompile([n] { CompileCaseValues(n); });
    SetLabel(n);
    ExpectElement(TypeColon);
    CompileBlock(line.Column);
    EmitByte(BcCaseDone);
  }
}

void CompileCaseParts(uint32_t column) {
  EmitByte(BcObjAddr);
  EmitLabelAddress(EndLabel);
  CompileExpression();
  ExpectEnd();
  uint32_t lines = Scanner.ScanPosition;
  CaseTests tests = CompileCaseTests(column);
  if (tests.Count == 0) ErrorAbort("No cases encountered");
  if (tests.HasOther) CompileOtherBody(tests.OtherPosition);
  // Also where the CASE leaves when no case matches.
  EmitByte(BcCaseDone);
  Rescan(lines);
  CompileCaseBodies(column);
  SetLabel(EndLabel);
}

void CompileCase(uint8_t, uint32_t column) {
  PushBlock(BlockKindCase, CaseLabels);
  IterateBlock([column] { CompileCaseParts(column); });
  PopBlock();
}

// ---- The five forms of REPEAT.

struct LoopCondition {
  uint8_t Type;
  uint8_t PreTestExit;     // REPEAT WHILE/UNTIL condition: leaves the loop
  uint8_t PostTestRepeat;  // WHILE/UNTIL after the body: goes back to the top
};

constexpr LoopCondition LoopConditions[] = {
    {TypeWhile, BcJz, BcJnzBack},
    {TypeUntil, BcJnz, BcJzBack},
};

const LoopCondition* FindLoopCondition(uint8_t type) {
  for (const LoopCondition& condition : LoopConditions) {
    if (condition.Type == type) return &condition;
  }
  return nullptr;
}

// After the body of a plain loop: a WHILE or UNTIL line at the REPEAT's column tests the
// condition there, else the loop jumps back unconditionally. True for the test.
bool CompilePlainLoopEnd(uint32_t column) {
  Element element = GetElement();
  const LoopCondition* condition = nullptr;
  if (!element.EndOfFile && GetColumn() == column) condition = FindLoopCondition(element.Type);
  if (condition != nullptr) {
    SetLabel(NextLabel);
    CompileExpression();
    ExpectEnd();
    EmitJump(condition->PostTestRepeat, LabelValue(TopLabel), JumpDirection::Backward);
    return true;
  }
  if (!element.EndOfFile) BackElement();
  EmitJump(BcJmpBack, LabelValue(TopLabel), JumpDirection::Backward);
  return false;
}

// NEXT goes to the top until a run has found a test after the body; then it goes to the test.
void CompilePlainRepeat(uint32_t column) {
  bool postTest = false;
  IterateBlock([&postTest, column] {
    SetLabel(TopLabel);
    if (!postTest) SetLabel(NextLabel);
    CompileBlock(column);
    postTest = CompilePlainLoopEnd(column);
    SetLabel(QuitLabel);
  });
}

void CompilePreTestRepeat(const LoopCondition& condition, uint32_t column) {
  IterateBlock([&condition, column] {
    SetLabel(NextLabel);
    CompileExpression();
    ExpectEnd();
    EmitJump(condition.PreTestExit, LabelValue(QuitLabel), JumpDirection::Forward);
    CompileBlock(column);
    EmitJump(BcJmpBack, LabelValue(NextLabel), JumpDirection::Backward);
    SetLabel(QuitLabel);
  });
}

void CompileCountedRepeat(uint32_t column) {
  IterateBlock([column] {
    CompileExpression();
    ExpectEnd();
    EmitJump(BcRepeatStart, LabelValue(QuitLabel), JumpDirection::Forward);
    SetLabel(TopLabel);
    CompileBlock(column);
    SetLabel(NextLabel);
    EmitJump(BcRepeatLoop, LabelValue(TopLabel), JumpDirection::Backward);
    SetLabel(QuitLabel);
  });
}

// A FROM, TO or STEP value, in which STRING is not allowed.
void CompileLoopValue() {
  Strings.StringAllowed--;
  CompileExpression();
  Strings.StringAllowed++;
}

void CompileRepeatFromParts(uint32_t column) {
  EmitByte(BcObjAddr);
  EmitLabelAddress(TopLabel);
  VariableRef variable;
  if (!ParseVariable(GetElement(), variable)) ErrorAbort("Expected a variable");
  ExpectFrom();
  CompileLoopValue();
  CompileVariable(variable, Access::Operation, SubAssignKeep);
  ExpectTo();
  CompileLoopValue();
  if (ExpectStepOrEnd()) {
    CompileLoopValue();
    ExpectEnd();
  } else {
    EmitByte(BcConOne);
  }
  SetLabel(TopLabel);
  CompileBlock(column);
  SetLabel(NextLabel);
  CompileVariable(variable, Access::Operation, SubRepeatStep);
  SetLabel(QuitLabel);
}

// Looks ahead: a counted loop has nothing after its expression. The scan returns to the start.
bool IsCountedRepeat() {
  uint32_t position = Scanner.ScanPosition;
  TrialCompile(CompileExpression);
  bool counted = GetElement().Type == TypeEnd;
  Rescan(position);
  return counted;
}

// The variable FROM first TO last STEP delta form, or a counted loop.
void CompileRepeatWithExpression(uint32_t column) {
  if (IsCountedRepeat()) {
    SetBlockKind(BlockKindRepeatCount);
    CompileCountedRepeat(column);
    return;
  }
  SetBlockKind(BlockKindRepeatFrom);
  IterateBlock([column] { CompileRepeatFromParts(column); });
}

// The element after the keyword decides the form.
void CompileRepeatForm(uint32_t column) {
  Element element = GetElement();
  const LoopCondition* condition = FindLoopCondition(element.Type);
  if (element.Type == TypeEnd) {
    CompilePlainRepeat(column);
  } else if (condition != nullptr) {
    CompilePreTestRepeat(*condition, column);
  } else {
    BackElement();
    CompileRepeatWithExpression(column);
  }
}

void CompileRepeat(uint8_t, uint32_t column) {
  PushBlock(BlockKindRepeat, RepeatLabels);
  CompileRepeatForm(column);
  PopBlock();
}

// ---- Lines.

struct BlockOpener {
  uint8_t Type;
  void (*Compile)(uint8_t keyword, uint32_t column);
};

constexpr BlockOpener BlockOpeners[] = {
    {TypeIf, CompileIf},
    {TypeIfNot, CompileIf},
    {TypeCase, CompileCase},
    {TypeRepeat, CompileRepeat},
};

void CompileLine(const Element& first, uint32_t column) {
  for (const BlockOpener& opener : BlockOpeners) {
    if (opener.Type != first.Type) continue;
    opener.Compile(first.Type, column);
    return;
  }
  CompileStatement(first);
  ExpectEnd();
}

}  // namespace

void ResetBlockNest() {
  Blocks.BlockNestDepth = 0;
  Blocks.LabelTop = 0;
  Blocks.GrowOnly = false;
}

void EnterGrowOnly() {
  if (Blocks.GrowOnly) return;
  Blocks.GrowOnly = true;
  std::memset(Blocks.GrownLengths, 0, sizeof Blocks.GrownLengths);
}

void CompileBlock(uint32_t column) {
  for (;;) {
    Element element = GetElement();
    if (element.EndOfFile) return;
    if (element.Type == TypeEnd) continue;
    uint32_t elementColumn = GetColumn();
    if (element.Type == TypeBlock || elementColumn <= column) {
      BackElement();
      return;
    }
    CompileLine(element, elementColumn);
  }
}

void PushBlock(uint8_t kind, uint32_t labels) {
  if (Blocks.BlockNestDepth == NestLimit) ErrorAbort("Limit of 8 nested blocks exceeded");
  uint32_t base = Blocks.LabelTop;
  Blocks.BlockNest[Blocks.BlockNestDepth++] = {kind, base};
  Blocks.LabelTop += labels;
  if (Blocks.LabelTop >= LabelLimit) ErrorAbort("Blocknest stack overflow");
  for (uint32_t i = base; i < Blocks.LabelTop; i++) Blocks.BlockLabels[i] = LabelUnknown;
}

void PopBlock() {
  Blocks.LabelTop = Blocks.BlockNest[--Blocks.BlockNestDepth].LabelBase;
}

void SetBlockKind(uint8_t kind) {
  Blocks.BlockNest[Blocks.BlockNestDepth - 1].Kind = kind;
}

void SetLabel(uint32_t n) {
  Blocks.BlockLabels[Blocks.BlockNest[Blocks.BlockNestDepth - 1].LabelBase + n] =
      Interface.ObjLength;
}

uint32_t LabelValue(uint32_t n) {
  return Blocks.BlockLabels[Blocks.BlockNest[Blocks.BlockNestDepth - 1].LabelBase + n];
}

// The distance counts from the end of the jump, whose length depends on the distance itself.
void EmitJump(uint8_t opcode, uint32_t target, JumpDirection direction) {
  EmitByte(opcode);
  if (Blocks.GrowOnly) {
    EmitGrownJump(target, direction);
    return;
  }
  uint32_t from = Interface.ObjLength;
  uint32_t distance;
  if (direction == JumpDirection::Forward) {
    distance = target - from - 1;
    if (distance > OneByteMax) distance--;
    if (distance > TwoByteMax) distance--;
  } else {
    distance = from - target + 1;
    if (distance > OneByteMax) distance++;
    if (distance > TwoByteMax) distance++;
  }
  EmitPacked(distance & DistanceMask);
}

void EmitLabelAddress(uint32_t n) {
  uint32_t address = LabelValue(n);
  if (!Blocks.GrowOnly) {
    EmitPacked(address);
    return;
  }
  EmitPackedIn(address, GrownLength(PackedLength(address), address));
}

void CompileNextQuit(uint32_t value) {
  uint32_t pops = 0;
  uint32_t level = Blocks.BlockNestDepth;
  for (; level > 0 && !RuleOf(Blocks.BlockNest[level - 1].Kind).Loop; level--) {
    pops += RuleOf(Blocks.BlockNest[level - 1].Kind).Pops;
  }
  if (level == 0) ErrorAbort("This instruction is only allowed within a REPEAT block");
  const NestLevel& loop = Blocks.BlockNest[level - 1];
  const NestRule& rule = RuleOf(loop.Kind);
  bool quit = value == QuitValue;
  if (quit) pops += rule.QuitPops;
  if (pops != 0) {
    EmitByte(BcPop);
    EmitByte(pops);
  }
  if (quit) {
    EmitJump(rule.QuitJump, Blocks.BlockLabels[loop.LabelBase + QuitLabel], JumpDirection::Forward);
    return;
  }
  // A target at the jump itself (NEXT first in a plain loop) still goes forward, with a
  // negative distance.
  uint32_t target = Blocks.BlockLabels[loop.LabelBase + NextLabel];
  if (target >= Interface.ObjLength) {
    EmitJump(BcJmp, target, JumpDirection::Forward);
  } else {
    EmitJump(BcJmpBack, target, JumpDirection::Backward);
  }
}

void CompileReturn(uint32_t bytecode) {
  if (CheckElement(TypeEnd)) {
    BackElement();
    EmitByte(bytecode);
    return;
  }
  CompileExpression();
  EmitByte(bytecode == BcReturn ? BcReturnValue : BcAbortValue);
}

}  // namespace compiler
