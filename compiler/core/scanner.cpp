/*
 * Turns source text into elements on demand. GetElement remembers the current position and string
 * state in a ring, then takes the element from the cache or has ScanElement scan it, which picks a
 * routine by the first character and moves the position past the element. BackElement steps back
 * through that ring, and the Check and Expect functions are built on these two. The span of the
 * latest element lies in Interface.ErrorStart and ErrorFinish, which serve error messages and also
 * ExpectName, GetColumn and GetFilename. Call ResetElement before reading a source from its
 * beginning.
 */
#include "compiler/core/scanner.h"

#include <cstring>
#include <optional>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/element_cache.h"
#include "compiler/core/float32.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"
#include "compiler/core/text_output.h"

namespace compiler {

ScannerState Scanner;

namespace {

constexpr uint8_t Nul = 0;
constexpr uint8_t Tab = 9;
constexpr uint8_t Cr = 13;
constexpr uint32_t NameMax = 30;
constexpr int32_t FloatExponentMin = -37;
constexpr int32_t FloatExponentMax = 38;
// Nine digits make at most 999,999,999, so the mantissa fits in 32 bits without an overflow check.
constexpr uint32_t SignificantDigits = 9;
constexpr uint32_t ExponentDigitsMax = 255;
constexpr const char* FloatRangeMessage = "Floating-point constant must be within +/- 3.4e+38";

bool IsBlank(uint8_t c) {
  // CR is left out because it ends a line and produces an element, and zero because it ends the
  // source. A line feed counts as blank, so in CR LF text it is skipped before the next line's
  // first element.
  return c >= 1 && c <= 32 && c != Cr;
}
bool IsDecimalDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// The value of c as a digit of base, or -1 when it is none.
int DigitValue(uint8_t c, uint32_t base) {
  int value = -1;
  if (IsDecimalDigit(c)) value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  // Letters are converted whatever the base, and this test then rejects those too large: "F" gives
  // 15 in base 16 but -1 in base 10.
  return value >= 0 && static_cast<uint32_t>(value) < base ? value : -1;
}

[[noreturn]] void ScanError(const char* message, uint32_t start, uint32_t finish) {
  // The span is set here because ErrorAbort does not return and ScanElement stores a span only
  // after a successful scan.
  Interface.ErrorStart = start;
  Interface.ErrorFinish = finish;
  ErrorAbort(message);
}

void Echo(uint8_t c) {
  if (Scanner.DocEcho) PrintChar(c);
}

void NoteDocComment() {
  Scanner.DocCommentSeen = true;
  // ScanElement compares this count before and after a scan to learn whether a documentation
  // comment was passed on the way to the element.
  Scanner.DocCommentsMet++;
}

// A "{" comment, nesting, or a "{{" documentation comment, ending at the first "}}". Returns the
// position after it.
uint32_t SkipBlockComment(uint32_t position) {
  if (SourceByte(position + 1) == '{') {
    NoteDocComment();
    position += 2;
    // A line end directly after "{{" is dropped, so the echoed text does not begin with an empty
    // line.
    if (SourceByte(position) == Cr) position++;
    while (!(SourceByte(position) == '}' && SourceByte(position + 1) == '}')) {
      if (SourceByte(position) == Nul) ScanError("Expected \"}}\"", position, position);
      Echo(SourceByte(position++));
    }
    return position + 2;
  }
  // The loop starts on the opening "{", which raises the level to 1, so the test at the bottom
  // cannot end it early. In "{a{b}c}" the level goes 1, 2, 1, 0 and the comment ends at the last
  // brace.
  uint32_t level = 0;
  do {
    uint8_t c = SourceByte(position);
    if (c == Nul) ScanError("Expected \"}\"", position, position);
    if (c == '{') level++;
    if (c == '}') level--;
    position++;
  } while (level != 0);
  return position;
}

uint32_t SkipBlanksAndBlockComments(uint32_t position) {
  for (;;) {
    if (IsBlank(SourceByte(position))) {
      position++;
    } else if (SourceByte(position) == '{') {
      position = SkipBlockComment(position);
    } else {
      return position;
    }
  }
}

// The element being produced and its span.
using Scanned = ScannedElement;

Scanned EndOfSource(uint32_t position) {
  // The span is empty and the position stays on the zero byte, so reading again at the end yields
  // the same element.
  return {{TypeEnd, 0, true}, position, position};
}

// A "'" comment up to its CR, which it returns as the end of the line.
Scanned LineComment(uint32_t start) {
  uint32_t position = start + 1;
  bool documentation = SourceByte(position) == '\'';
  if (documentation) {
    NoteDocComment();
    position++;
  }
  while (SourceByte(position) != Cr && SourceByte(position) != Nul) {
    if (documentation) Echo(SourceByte(position));
    position++;
  }
  // A comment on the last line, with no CR after it, gives the end of the source instead of an end
  // of line.
  if (SourceByte(position) == Nul) return EndOfSource(position);
  if (documentation) Echo(Cr);
  return {{TypeEnd, 0, false}, start, position + 1};
}

// One character of an open string at position; the element starts at start (the opening quote
// for the first character).
Scanned StringCharacter(uint32_t start, uint32_t position) {
  uint8_t c = SourceByte(position);
  if (c == Nul || c == Cr) ScanError("Expected a terminating quote", position, position);
  uint32_t finish = position + 1;
  // Looking one character ahead lets the last character take the closing quote into its span, so
  // no separate element is needed for the quote. StringState becomes 0 outside a string and 1 when
  // another character follows.
  if (SourceByte(finish) == '"') {
    finish++;
    Scanner.StringState = 0;
  } else {
    Scanner.StringState = 1;
  }
  return {{TypeConInt, c, false}, start, finish};
}

Scanned OpenString(uint32_t start) {
  if (SourceByte(start + 1) == '"') ScanError("Empty string", start, start + 2);
  return StringCharacter(start, start + 1);
}

// Out of line: inlined into ScanElement, it made every element's scan read the scan position and
// the string state in one wide load, which waits for the narrower stores of the element before.
[[gnu::noinline]] Scanned ContinueString() {
  uint32_t position = Scanner.ScanPosition;
  // A string reads as a list of constants: "AB" gives 65, a comma and 66. State 1 means the comma
  // is due; it has an empty span, since no such character is in the source, and state 2 then means
  // the next character is due.
  if (Scanner.StringState == 1) {
    Scanner.StringState = 2;
    return {{TypeComma, 0, false}, position, position};
  }
  return StringCharacter(position, position);
}

// Digits of base from position (the first one already checked), "_" skipped after it.
Scanned Number(uint32_t start, uint32_t position, uint32_t base) {
  uint64_t value = 0;
  bool overflow = false;
  for (;; position++) {
    uint8_t c = SourceByte(position);
    if (c == '_') continue;
    int digit = DigitValue(c, base);
    if (digit < 0) break;
    value = value * base + static_cast<uint32_t>(digit);
    // Resetting the value keeps the 64-bit arithmetic in range while the loop runs on to the end
    // of the digits, so that the error span covers the whole literal.
    if (value > 0xFFFFFFFFu) {
      overflow = true;
      value = 0;
    }
  }
  if (overflow) ScanError("Constant exceeds 32 bits", start, position);
  return {{TypeConInt, static_cast<uint32_t>(value), false}, start, position};
}

Scanned PrefixedNumber(uint32_t start, uint32_t digits, uint32_t base, const char* message) {
  // At least one digit must follow the prefix, since Number would otherwise return 0 for a bare
  // prefix. An underscore does not count as that digit.
  if (DigitValue(SourceByte(digits), base) < 0) ScanError(message, start, digits);
  return Number(start, digits, base);
}

Scanned Percent(uint32_t start) {
  // "%%" introduces base 4 and a single "%" base 2: "%%31" is 13 and "%101" is 5.
  if (SourceByte(start + 1) == '%') {
    return PrefixedNumber(start, start + 2, 4, "Invalid double-binary number");
  }
  return PrefixedNumber(start, start + 1, 2, "Invalid binary number");
}

Scanned Dollar(uint32_t start) {
  // Without a hexadecimal digit behind it, "$" is an element of its own and not an error.
  if (DigitValue(SourceByte(start + 1), 16) >= 0) return Number(start, start + 1, 16);
  return {{TypeDollar, 0, false}, start, start + 1};
}

// Mantissa digits of a floating-point literal: the first nine significant digits, and the
// decimal exponent that the point and the dropped digits imply.
struct Mantissa {
  uint32_t Digits;
  int32_t Exponent;
  uint32_t End;
};

Mantissa ReadMantissa(uint32_t position) {
  Mantissa m{0, 0, position};
  uint32_t significant = 0;
  bool afterPoint = false;
  for (;; position++) {
    uint8_t c = SourceByte(position);
    if (c == '_') continue;
    // A point belongs to the number only when a digit follows, and only once: "1.2.3" stops at the
    // second point.
    if (c == '.' && !afterPoint && IsDecimalDigit(SourceByte(position + 1))) {
      afterPoint = true;
      continue;
    }
    if (!IsDecimalDigit(c)) break;
    // Leading zeros use up none of the nine digits, but after the point they still lower the
    // exponent: "0.005" gives Digits 5 and Exponent -3.
    if (significant == 0 && c == '0') {
      if (afterPoint) m.Exponent--;
    } else if (significant < SignificantDigits) {
      m.Digits = m.Digits * 10 + (c - '0');
      significant++;
      // "12.50" gives Digits 1250 and Exponent -2.
      if (afterPoint) m.Exponent--;
    } else if (!afterPoint) {
      m.Exponent++;
    }
  }
  m.End = position;
  return m;
}

// The signed exponent after "E" (position is on the "E"); returns the position after it.
uint32_t ReadExponent(uint32_t start, uint32_t position, int32_t& exponent) {
  position++;
  bool negative = false;
  if (SourceByte(position) == '+' || SourceByte(position) == '-') {
    negative = SourceByte(position++) == '-';
  }
  uint32_t value = 0;
  bool digits = false;
  for (;; position++) {
    uint8_t c = SourceByte(position);
    if (c == '_' && digits) continue;
    if (!IsDecimalDigit(c)) break;
    digits = true;
    // Once the value passes 255 it stops growing, so a long run of digits cannot overflow, yet all
    // of them are consumed and fall within the error span.
    if (value <= ExponentDigitsMax) value = value * 10 + (c - '0');
  }
  if (!digits || value > ExponentDigitsMax) ScanError(FloatRangeMessage, start, position);
  exponent = negative ? -static_cast<int32_t>(value) : static_cast<int32_t>(value);
  return position;
}

uint32_t ScaleOrFail(uint32_t bits, int32_t power, uint32_t start, uint32_t finish) {
  FloatResult product = FloatMultiply(bits, PowerOfTen(power));
  // Only overflow is an error here; a result that is too small is passed on as FloatMultiply
  // returns it.
  if (product.Overflow) ScanError(FloatRangeMessage, start, finish);
  return product.Bits;
}

Scanned FloatLiteral(uint32_t start) {
  Mantissa m = ReadMantissa(start);
  uint32_t finish = m.End;
  int32_t exponent = m.Exponent;
  if (SourceByte(finish) == 'E' || SourceByte(finish) == 'e') {
    int32_t written = 0;
    finish = ReadExponent(start, finish, written);
    exponent += written;
  }
  // Zero leaves before the range check, so "0e99" is accepted although "1e99" is not.
  if (m.Digits == 0) return {{TypeConFloat, 0, false}, start, finish};
  uint32_t bits = FloatFromInt(m.Digits);
  // Exponents below the smallest power used are applied in steps. Subtracting -37 adds 37: for -50
  // the value is multiplied by 10^-37, leaving -13 for the final multiplication.
  for (; exponent < FloatExponentMin; exponent -= FloatExponentMin) {
    bits = ScaleOrFail(bits, FloatExponentMin, start, finish);
  }
  // The limit applies to the exponent after the mantissa's share is added: "0.1e39" becomes 1 with
  // exponent 38 and passes, while "1e39" fails.
  if (exponent > FloatExponentMax) ScanError(FloatRangeMessage, start, finish);
  bits = ScaleOrFail(bits, exponent, start, finish);
  return {{TypeConFloat, bits, false}, start, finish};
}

Scanned Decimal(uint32_t start) {
  uint32_t end = start;
  while (IsDecimalDigit(SourceByte(end)) || SourceByte(end) == '_') end++;
  uint8_t c = SourceByte(end);
  // The digits are passed over once just to see what follows them. "1.5" and "1e5" are
  // floating-point, but in "1..5" no digit follows the first point, so the integer 1 is returned
  // and ".." is left for the next element.
  bool isFloat = (c == '.' && IsDecimalDigit(SourceByte(end + 1))) || c == 'E' || c == 'e';
  return isFloat ? FloatLiteral(start) : Number(start, start, 10);
}

Scanned Name(uint32_t start) {
  uint32_t position = start;
  while (IsNameChar(SourceByte(position))) position++;
  // The length is checked before the copy, which therefore writes at most 31 bytes to FindScratch,
  // terminator included.
  if (position - start > NameMax) ScanError("Symbol exceeds 30 characters", start, position);
  for (uint32_t i = start; i < position; i++) {
    // Names are looked up in upper case, so case makes no difference.
    Symbols.FindScratch[i - start] = UpperCase(SourceByte(i));
  }
  Symbols.FindScratch[position - start] = 0;
  Symbol symbol = FindSymbol();
  // An unknown name is not an error here; its symbol's type is handed on for the caller to judge.
  return {{symbol.Type, symbol.Value, false}, start, position};
}

Symbol LookUpOperator(uint8_t first, uint8_t second) {
  Symbols.FindScratch[0] = static_cast<char>(first);
  // A second character of 0 ends the string early, which makes this a one-character lookup.
  Symbols.FindScratch[1] = static_cast<char>(second);
  Symbols.FindScratch[2] = 0;
  return FindSymbol();
}

// Two characters are preferred over one; no operator is longer than two.
Scanned Operator(uint32_t start) {
  uint8_t second = SourceByte(start + 1);
  // Blanks, CR and the end of the source cannot be the second half of an operator, so the pair
  // lookup is skipped for them.
  if (second > 32) {
    Symbol pair = LookUpOperator(SourceByte(start), second);
    if (pair.Type != TypeUndefined) return {{pair.Type, pair.Value, false}, start, start + 2};
  }
  Symbol single = LookUpOperator(SourceByte(start), 0);
  if (single.Type == TypeUndefined) ScanError("Unrecognized character", start, start + 1);
  return {{single.Type, single.Value, false}, start, start + 1};
}

Scanned NextElement() {
  // Blanks and block comments, even ones spanning several lines, vanish here, so a CR inside a
  // block comment does not end the line.
  uint32_t start = SkipBlanksAndBlockComments(Scanner.ScanPosition);
  uint8_t c = SourceByte(start);
  if (c == Nul) return EndOfSource(start);
  if (c == Cr) return {{TypeEnd, 0, false}, start, start + 1};
  if (c == '\'') return LineComment(start);
  if (c == '}') ScanError("\"}\" must be preceeded by \"{\" to form a comment", start, start + 1);
  if (c == '"') return OpenString(start);
  if (c == '%') return Percent(start);
  if (c == '$') return Dollar(start);
  if (IsDecimalDigit(c)) return Decimal(start);
  if (IsNameStart(c)) return Name(start);
  return Operator(start);
}

// Scans the element at the scan position, keeps it in the cache and sets the span and the
// position after it. Out of line, so that GetElement stays short for elements from the cache.
[[gnu::noinline]] Element ScanElement() {
  // Position and state are copied before the scan because the cache entry is recorded under the
  // values it started from, and scanning a string changes the state.
  uint32_t position = Scanner.ScanPosition;
  uint8_t state = Scanner.StringState;
  uint32_t docComments = Scanner.DocCommentsMet;
  Scanned scanned = state != 0 ? ContinueString() : NextElement();
  RecordElement(position, state, scanned, Scanner.DocCommentsMet != docComments);
  Interface.ErrorStart = scanned.Start;
  Interface.ErrorFinish = scanned.Finish;
  Scanner.ScanPosition = scanned.Finish;
  return scanned.Result;
}

}  // namespace

std::string_view SourceText() {
  // The view's length is found by searching for the terminating zero on each call, so keep the
  // result instead of calling this in a loop.
  return reinterpret_cast<const char*>(Interface.Source);
}

void ResetElement() {
  // The backup ring is not cleared; after a reset, read an element before calling BackElement.
  Scanner.ScanPosition = 0;
  Scanner.StringState = 0;
}

Element GetElement() {
  // The entry is made before the cache is tried, so replayed elements can be backed up like
  // scanned ones. The ring has four places, which limits BackElement to four steps in a row.
  Scanner.BackupRing[Scanner.BackupIndex] = {Scanner.ScanPosition, Scanner.StringState};
  Scanner.BackupIndex = (Scanner.BackupIndex + 1) & 3;
  // An element read before (in an earlier pass, a block compiled once more, an element backed
  // up) comes from the cache.
  if (std::optional<Element> replayed = ReplayElement()) return *replayed;
  return ScanElement();
}

void BackElement() {
  // The mask wraps index 0 to 3. Only position and string state are restored; the error span stays
  // on the element that was backed up.
  Scanner.BackupIndex = (Scanner.BackupIndex - 1) & 3;
  Scanner.ScanPosition = Scanner.BackupRing[Scanner.BackupIndex].Position;
  Scanner.StringState = Scanner.BackupRing[Scanner.BackupIndex].State;
}

bool CheckElement(uint8_t type) {
  if (GetElement().Type == type) return true;
  BackElement();
  return false;
}

void ExpectElement(uint8_t type) {
  struct Expectation {
    uint8_t Type;
    const char* Message;
  };
  static constexpr Expectation Expectations[] = {
      {TypeLeftParen, "Expected \"(\""},
      {TypeRightParen, "Expected \")\""},
      {TypeLeftBracket, "Expected \"[\""},
      {TypeRightBracket, "Expected \"]\""},
      {TypeComma, "Expected \",\""},
      {TypePound, "Expected \"#\""},
      {TypeColon, "Expected \":\""},
      {TypeDot, "Expected \".\""},
      {TypeDotDot, "Expected \"..\""},
      {TypeFrom, "Expected FROM"},
      {TypeTo, "Expected TO"},
      {TypeEnd, "Expected end of line"},
  };
  if (GetElement().Type == type) return;
  for (const Expectation& expectation : Expectations) {
    if (expectation.Type == type) ErrorAbort(expectation.Message);
  }
  // A type without an entry in the table ends up with this message, so a new expected type needs
  // its own entry.
  ErrorAbort("Expected end of line");
}

void ExpectFrom() {
  ExpectElement(TypeFrom);
}
void ExpectTo() {
  ExpectElement(TypeTo);
}
void ExpectEnd() {
  ExpectElement(TypeEnd);
}

namespace {

// Reads an element that must be one of two; true for the first.
bool ExpectEither(bool (*isFirst)(const Element&), uint8_t second, const char* message) {
  Element element = GetElement();
  if (isFirst(element)) return true;
  if (element.Type != second) ErrorAbort(message);
  return false;
}

}  // namespace

bool ExpectCommaOrRightParen() {
  return ExpectEither([](const Element& e) { return e.Type == TypeComma; }, TypeRightParen,
                      "Expected \",\" or \")\"");
}

bool ExpectCommaOrEnd() {
  return ExpectEither([](const Element& e) { return e.Type == TypeComma; }, TypeEnd,
                      "Expected \",\" or end of line");
}

bool ExpectStepOrEnd() {
  return ExpectEither([](const Element& e) { return e.Type == TypeStep; }, TypeEnd,
                      "Expected STEP or end of line");
}

bool ExpectPipeOrEnd() {
  return ExpectEither(
      [](const Element& e) { return e.Type == TypeBinary && OperatorCodeOf(e.Value) == OpBitOr; },
      TypeEnd, "Expected \"|\" or end of line");
}

void ExpectName(const char* message) {
  GetElement();
  // The test looks at the first source character of the element, not at its type, so undefined,
  // known and reserved names all pass. Callers decide from the symbol whether the name suits them.
  if (!IsNameStart(SourceByte(Interface.ErrorStart))) ErrorAbort(message);
}

bool NextBlock(uint32_t kind) {
  for (;;) {
    SkipToLandmark([](uint32_t position, uint8_t state) {
      // Elements skipped without GetElement are entered in the ring just as GetElement would do
      // it, so BackElement still works after the skip.
      Scanner.BackupRing[Scanner.BackupIndex] = {position, state};
      Scanner.BackupIndex = (Scanner.BackupIndex + 1) & 3;
    });
    Element element = GetElement();
    if (element.EndOfFile) return false;
    // Landmarks other than the wanted block are passed over. On success the scan position is just
    // behind the designator.
    if (element.Type != TypeBlock || element.Value != kind) continue;
    if (GetColumn() != 1) ErrorAbort("Block designator must be in first column");
    return true;
  }
}

uint32_t GetColumn() {
  uint32_t lineStart = Interface.ErrorStart;
  while (lineStart > 0 && SourceByte(lineStart - 1) != Cr) lineStart--;
  uint32_t count = 0;
  for (uint32_t i = lineStart; i < Interface.ErrorStart; i++) {
    // A tab advances to the next multiple of eight: after three characters the count goes from 3
    // to 8, and the next character is in column 9.
    count = SourceByte(i) == Tab ? (count / 8 + 1) * 8 : count + 1;
  }
  return count + 1;
}

uint32_t GetFilename(char (&name)[256]) {
  GetElement();
  // The first element is read only to learn where the filename starts, then put back for the loop
  // to read again.
  uint32_t start = Interface.ErrorStart;
  uint32_t finish = start;
  BackElement();
  uint32_t length = 0;
  do {
    // Since a string arrives as constants separated by commas, the quoted "AB" and the list 65, 66
    // give the same name.
    Element element = GetElement();
    if (element.Type != TypeConInt) ErrorAbort("Invalid filename, use \"FilenameInQuotes\"");
    if (element.Value < 32 || element.Value > 126 ||
        std::strchr("\\/:*?\"<>|", static_cast<int>(element.Value)) != nullptr) {
      ErrorAbort("Invalid filename character");
    }
    if (length == FilenameMax) ErrorAbort("Filename too long");
    name[length++] = static_cast<char>(element.Value);
    // The end is saved for each character because CheckElement moves the span to the element after
    // it. The saved span is put back at the end, so a later error about the file marks the whole
    // filename.
    finish = Interface.ErrorFinish;
  } while (CheckElement(TypeComma));
  name[length] = 0;
  Interface.ErrorStart = start;
  Interface.ErrorFinish = finish;
  return length;
}

}  // namespace compiler
