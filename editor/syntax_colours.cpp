/*
 * Colours one line at a time, carrying a small state from each line to the next: the depth of
 * nested comments, whether a doc comment is open, and whether the line lies in a DAT block.
 * LineScan picks a handler from that state or from the next byte, and the handler marks its
 * stretch and moves the position on. Names are classed by a table made from the compiler's own
 * symbols. Without a class array only the state is worked out, and it must come out the same as
 * when colours are written.
 */
#include "editor/syntax_colours.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "compiler/core/scanner.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"

namespace editor {

namespace {

constexpr size_t LongestName = 30;

struct NameClasses {
  SyntaxClass Elsewhere;  // the class of the name's first symbol, as the compiler finds it
  bool IsInstruction;     // whether any of its symbols is an instruction-side name
};

using compiler::IsNameChar;
using compiler::IsNameStart;

bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

bool IsHexDigit(uint8_t c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsInstructionSide(uint8_t type) {
  return type == compiler::TypeInstruction || type == compiler::TypeCondition ||
         type == compiler::TypeEffect || type == compiler::TypeFlagEffect ||
         type == compiler::TypeDirective;
}

SyntaxClass ClassOfType(uint8_t type) {
  using namespace compiler;
  if (type == TypeBlock) return SyntaxClass::Block;
  if (type == TypeRegister) return SyntaxClass::Register;
  if (IsInstructionSide(type)) return SyntaxClass::Instruction;
  // Relies on the order of the compiler's type constants: whatever lies from TypeUnary to
  // TypeBuiltinProc counts as a keyword.
  if ((type >= TypeUnary && type <= TypeBuiltinProc) || type == TypeLocal) {
    return SyntaxClass::Keyword;
  }
  return SyntaxClass::Plain;
}

// The automatic symbols that are names, upper-cased as the scanner stores them.
const std::unordered_map<std::string, NameClasses>& Names() {
  // Built on the first call and kept from then on.
  static const auto names = [] {
    std::unordered_map<std::string, NameClasses> table;
    for (const compiler::AutoSymbol& symbol : compiler::AutoSymbols) {
      if (!IsNameStart(static_cast<uint8_t>(symbol.Name[0]))) continue;
      // A name can occur several times among the symbols. try_emplace keeps the class of the
      // first, while the flag below gathers from them all, so a keyword that is later also an
      // instruction stays a keyword outside DAT.
      auto [entry, added] =
          table.try_emplace(symbol.Name, NameClasses{ClassOfType(symbol.Type), false});
      entry->second.IsInstruction |= IsInstructionSide(symbol.Type);
    }
    return table;
  }();
  return names;
}

SyntaxClass ClassOfName(const uint8_t* name, int32_t length, bool inDat) {
  if (static_cast<size_t>(length) > LongestName) return SyntaxClass::Plain;
  std::string upper(reinterpret_cast<const char*>(name), length);
  for (char& c : upper) c = static_cast<char>(compiler::UpperCase(static_cast<uint8_t>(c)));
  const auto found = Names().find(upper);
  if (found == Names().end()) return SyntaxClass::Plain;
  if (inDat && found->second.IsInstruction) return SyntaxClass::Instruction;
  return found->second.Elsewhere;
}

// One line's scan: the position, the state carried on, and the classes written (if wanted).
class LineScan {
 public:
  LineScan(ColourState state, const uint8_t* line, int32_t length, SyntaxClass* classes)
      : state_(state), line_(line), length_(length), classes_(classes) {}

  ColourState Run() {
    while (at_ < length_) {
      if (state_.InDocComment) {
        DocBlock();
      } else if (state_.CommentDepth > 0) {
        NestedBlock();
      } else {
        Element();
      }
    }
    return state_;
  }

 private:
  // Gives 0 past the end, which matches none of the characters looked for, so looking one byte
  // ahead needs no length check.
  uint8_t At(int32_t i) const { return i < length_ ? line_[i] : 0; }

  // Fills from the current position up to end, then moves there; end must not exceed length_, the
  // size of the caller's array.
  void Mark(int32_t end, SyntaxClass cls) {
    if (classes_ != nullptr) std::fill(classes_ + at_, classes_ + end, cls);
    at_ = end;
  }

  void DocBlock() {
    int32_t i = at_;
    while (i < length_ && !(line_[i] == '}' && At(i + 1) == '}')) ++i;
    // Doc comments do not nest: the first "}}" closes one, and without it the state stays open for
    // the next line.
    if (i < length_) {
      i += 2;
      state_.InDocComment = false;
    }
    Mark(i, SyntaxClass::DocComment);
  }

  void NestedBlock() {
    int32_t i = at_;
    // The depth is tested after each byte, so the closing brace is still coloured. From depth 1,
    // "b {c} d} e" goes to 2, 1 and 0, and " e" is left to Element.
    for (; i < length_ && state_.CommentDepth > 0; ++i) {
      if (line_[i] == '{') ++state_.CommentDepth;
      if (line_[i] == '}') --state_.CommentDepth;
    }
    Mark(i, SyntaxClass::Comment);
  }

  void Element() {
    const uint8_t c = line_[at_];
    if (c == '\'') {
      Mark(length_, At(at_ + 1) == '\'' ? SyntaxClass::DocComment : SyntaxClass::Comment);
    } else if (c == '{' && At(at_ + 1) == '{') {
      // Tested before the single brace, which would otherwise open a nested comment. Only the two
      // braces are marked here; DocBlock takes the rest.
      state_.InDocComment = true;
      Mark(at_ + 2, SyntaxClass::DocComment);
    } else if (c == '{') {
      state_.CommentDepth = 1;
      Mark(at_ + 1, SyntaxClass::Comment);
    } else if (c == '"') {
      String();
    } else if (IsDigit(c) || (c == '$' && IsHexDigit(At(at_ + 1))) ||
               (c == '%' && (IsDigit(At(at_ + 1)) || At(at_ + 1) == '%'))) {
      // A "$" or "%" with no fitting character after it is not a number and falls through to
      // Plain.
      Number();
    } else if (IsNameStart(c)) {
      Name();
    } else {
      Mark(at_ + 1, SyntaxClass::Plain);
    }
  }

  // A string ends at its closing quote or, unclosed, at the line end.
  void String() {
    int32_t i = at_ + 1;
    while (i < length_ && line_[i] != '"') ++i;
    // An unclosed string leaves i at length_, so i + 1 would run one past the line.
    Mark(std::min(i + 1, length_), SyntaxClass::String);
  }

  // Digits of any base, "_", a decimal point before a digit and a signed exponent.
  void Number() {
    int32_t i = at_ + 1;
    const bool decimal = IsDigit(line_[at_]);
    while (i < length_) {
      const uint8_t d = line_[i];
      if (IsNameChar(d) || d == '%') {
        ++i;
      } else if (decimal && d == '.' && IsDigit(At(i + 1))) {
        // The digit after the point is required, so "1..5" is the number 1, two plain points and
        // the number 5.
        i += 2;
      } else if (decimal && (d == '+' || d == '-') && (line_[i - 1] | 0x20) == 'e') {
        // Keeps "1e-3" whole. In "$1E+2" the E is a hex digit, so the number ends before the sign.
        ++i;
      } else {
        break;
      }
    }
    Mark(i, SyntaxClass::Number);
  }

  // A block designator in the first column also tells whether a DAT block begins.
  void Name() {
    int32_t i = at_;
    while (i < length_ && IsNameChar(line_[i])) ++i;
    // Without classes to write, only a designator's name matters: three letters at the start.
    if (classes_ == nullptr && (at_ != 0 || i != 3)) {
      // Moves on without a table lookup, which could not change the state here.
      at_ = i;
      return;
    }
    const SyntaxClass cls = ClassOfName(line_ + at_, i - at_, state_.InDatBlock);
    // Another block name in the first column ends the DAT block; an indented one leaves the state
    // as it was.
    if (cls == SyntaxClass::Block && at_ == 0) {
      // The length is tested first, so the second and third letters are known to exist.
      state_.InDatBlock = i == 3 && (line_[0] | 0x20) == 'd' && (line_[1] | 0x20) == 'a' &&
                          (line_[2] | 0x20) == 't';
    }
    Mark(i, cls);
  }

  ColourState state_;
  const uint8_t* line_;
  int32_t length_;
  SyntaxClass* classes_;
  int32_t at_ = 0;
};

}  // namespace

ColourState ColourLine(ColourState state, const uint8_t* line, int32_t length,
                       SyntaxClass* classes) {
  // The line comes without its CR, and the state returned is the one to pass in for the next line.
  return LineScan(state, line, length, classes).Run();
}

}  // namespace editor
