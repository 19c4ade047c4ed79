/*
 * Builds the regular expressions of a syntax grammar from the compiler's table of automatic
 * symbols. A filter picks symbols by type and by whether they are spelled as words, Alternation
 * turns the picked ones into one escaped and ordered list, and GrammarWordLists adds the prefix
 * and suffix and pairs the pattern with its place in the grammar. Nothing is kept between calls:
 * each list scans the table again.
 */
#include "tests/editors/grammar_words.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <set>
#include <string_view>

#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"

namespace editors {

namespace {

using compiler::AutoSymbol;
using SymbolFilter = std::function<bool(const AutoSymbol&)>;

bool IsName(const AutoSymbol& symbol) {
  // The first character alone decides, and a lower-case letter does not count.
  const char c = symbol.Name[0];
  return (c >= 'A' && c <= 'Z') || c == '_';
}

bool HasType(const AutoSymbol& symbol, std::initializer_list<uint8_t> types) {
  return std::find(types.begin(), types.end(), symbol.Type) != types.end();
}

// Punctuation that separates or groups rather than computes; it keeps no scope of its own.
bool IsStructural(const AutoSymbol& symbol) {
  using namespace compiler;
  return HasType(symbol, {TypeLeftParen, TypeRightParen, TypeLeftBracket, TypeRightBracket,
                          TypeComma, TypeDot, TypePound, TypeColon});
}

std::string EscapedForRegex(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    // A "+" becomes "\+", while "<=" passes unchanged.
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The symbols' texts as alternatives: longest first, so that "<=" is tried before "<", then in
// alphabetical order.
std::string Alternation(const SymbolFilter& filter) {
  // The set also uses this order to spot duplicates, so without the alphabetical tie-break it
  // would drop different texts of equal length. Lengths include the backslashes, yet a text still
  // sorts after any longer one that it begins.
  const auto longestFirst = [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  };
  std::set<std::string, decltype(longestFirst)> texts(longestFirst);
  for (const AutoSymbol& symbol : compiler::AutoSymbols) {
    if (filter(symbol)) texts.insert(EscapedForRegex(symbol.Name));
  }
  std::string alternation;
  for (const std::string& text : texts) {
    alternation += (alternation.empty() ? "" : "|") + text;
  }
  return alternation;
}

SymbolFilter NamesOf(std::initializer_list<uint8_t> types) {
  // The copied initializer_list still refers to the caller's array, so the filter must be used
  // within the expression that calls NamesOf.
  return [types](const AutoSymbol& symbol) { return IsName(symbol) && HasType(symbol, types); };
}

}  // namespace

std::vector<GrammarWordList> GrammarWordLists() {
  using namespace compiler;
  const std::string designators = Alternation(NamesOf({TypeBlock}));
  const auto words = [](const std::string& alternation) {
    // The group makes both word boundaries apply to every alternative, not just the first and
    // last.
    return "(?i)\\b(?:" + alternation + ")\\b";
  };
  const SymbolFilter keywords = [](const AutoSymbol& symbol) {
    // This range relies on the numeric order of the type constants; block and size names have
    // patterns of their own.
    return IsName(symbol) && symbol.Type >= TypeFloat && symbol.Type <= TypeLookup &&
           symbol.Type != TypeBlock && symbol.Type != TypeSize;
  };
  const SymbolFilter operators = [](const AutoSymbol& symbol) {
    return !IsName(symbol) && !IsStructural(symbol);
  };
  // The end of dat-block is a lookahead: it leaves the designator unconsumed, for block-designator
  // to match.
  return {
      {"/repository/block-designator/match", "(?i)^(?:" + designators + ")\\b"},
      {"/repository/misplaced-designator/match", words(designators)},
      {"/repository/dat-block/end", "(?i)^(?=(?:" + designators + ")\\b)"},
      {"/repository/keyword/match", words(Alternation(keywords))},
      {"/repository/size/match", words(Alternation(NamesOf({TypeSize})))},
      {"/repository/builtin/match",
       words(Alternation(NamesOf({TypeBuiltinMath, TypeBuiltinFunc, TypeBuiltinProc})))},
      {"/repository/operator-word/match", words(Alternation(NamesOf({TypeUnary, TypeBinary})))},
      {"/repository/operator/match", Alternation(operators)},
      {"/repository/constant/match", words(Alternation(NamesOf({TypeConInt, TypeConFloat})))},
      {"/repository/result/match", words(Alternation(NamesOf({TypeLocal})))},
      {"/repository/register/match", words(Alternation(NamesOf({TypeRegister})))},
      {"/repository/condition/match", words(Alternation(NamesOf({TypeCondition})))},
      {"/repository/instruction/match", words(Alternation(NamesOf({TypeInstruction})))},
      {"/repository/effect/match", words(Alternation(NamesOf({TypeEffect, TypeFlagEffect})))},
      {"/repository/directive/match", words(Alternation(NamesOf({TypeDirective})))},
  };
}

}  // namespace editors
