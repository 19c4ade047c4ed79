// The grammar of editors/brel2.tmLanguage.json and the VS Code extension beside it: valid JSON,
// word lists equal to the compiler's tables, and the scopes sample lines get.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "tests/editors/grammar_matcher.h"
#include "tests/editors/grammar_words.h"

namespace editors {
namespace {

// A missing file only records a failure here; parse then throws on the empty input, which ends the
// test.
nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  return nlohmann::json::parse(in);
}

// Parsed once and kept to the end of the program, so the reference that a matcher holds to its
// repository stays valid.
const nlohmann::json& Grammar() {
  static const nlohmann::json grammar = ReadJson(EDITORS_DIR "/brel2.tmLanguage.json");
  return grammar;
}

// Every regular expression of the grammar, wherever it stands.
void CollectPatterns(const nlohmann::json& node, std::vector<std::string>& patterns) {
  // For an array the keys are the indices "0", "1" and so on, so its strings are not collected,
  // but the objects in it are searched.
  for (const auto& [key, value] : node.items()) {
    if (value.is_string() && (key == "match" || key == "begin" || key == "end")) {
      patterns.push_back(value);
    } else if (value.is_structured()) {
      CollectPatterns(value, patterns);
    }
  }
}

TEST(GrammarFile, PatternsKeepToWhatBothRegexEnginesShare) {
  EXPECT_EQ(Grammar()["scopeName"], "source.brel2");
  std::vector<std::string> patterns;
  CollectPatterns(Grammar(), patterns);
  // Without this an empty list would pass the loop below unseen.
  ASSERT_FALSE(patterns.empty());
  for (const std::string& pattern : patterns) {
    // Escapes and groups that std::regex reads differently or not at all.
    for (const char* unshared : {"\\A", "\\z", "\\Z", "\\G", "\\h", "(?<", "(?>", "(?x"}) {
      EXPECT_EQ(pattern.find(unshared), std::string::npos) << unshared << " in " << pattern;
    }
    // Starts at offset 1 because Compiled strips the flag only at offset 0: "(?i)mov" passes,
    // "a(?i)b" does not.
    EXPECT_EQ(pattern.find("(?i)", 1), std::string::npos) << pattern;
  }
  // The constructor compiles the rules reachable from the top patterns; a repository entry that
  // nothing includes gets only the text checks above.
  EXPECT_NO_THROW(GrammarMatcher{Grammar()});
}

TEST(GrammarFile, WordListsEqualTheCompilersTables) {
  for (const GrammarWordList& list : GrammarWordLists()) {
    const nlohmann::json::json_pointer pointer(list.Pointer);
    ASSERT_TRUE(Grammar().contains(pointer)) << list.Pointer;
    EXPECT_EQ(Grammar()[pointer], list.Pattern)
        << list.Pointer << " differs from the compiler's table: run"
        << " out/bin/write_grammar_words editors/brel2.tmLanguage.json";
  }
}

// The cast is needed because std::isalnum is undefined for negative values other than EOF, which a
// plain char may hold.
bool IsNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The next place of token at or after from that does not split a name.
size_t FindToken(const std::string& text, const std::string& token, size_t from) {
  // token must not be empty, as front() and back() are read. The search resumes at the next byte:
  // "and" in "band and" is rejected at 1, where "b" stands before it, and found at 5.
  for (size_t at = text.find(token, from); at != std::string::npos; at = text.find(token, at + 1)) {
    // Only name characters on both sides of the edge make a cut, so "5" is found in "#5".
    const bool cutBefore =
        at > 0 && IsNameCharacter(token.front()) && IsNameCharacter(text[at - 1]);
    const size_t end = at + token.size();
    const bool cutAfter =
        end < text.size() && IsNameCharacter(token.back()) && IsNameCharacter(text[end]);
    if (!cutBefore && !cutAfter) return at;
  }
  return std::string::npos;
}

// Tokens need not cover the text, but must stand in the order in which they occur, as each is
// searched for after the one before.
struct ScopeCase {
  std::string Text;
  std::vector<std::pair<std::string, std::string>> Tokens;  // in order: text, innermost scope
};

// These strings must stay above ScopeCases: such objects are initialized in the order of their
// definitions, and the table copies them.
const std::string Block = "storage.type.block.brel2";
// Expected for a plain operand in a DAT block, such as x after djnz; plain names in CON and PUB
// blocks are expected to have no scope.
const std::string Dat = "meta.block.dat.brel2";
const std::string Instruction = "keyword.other.instruction.brel2";
const std::string Condition = "keyword.control.condition.brel2";
const std::string Effect = "keyword.other.effect.brel2";
const std::string Register = "variable.language.register.brel2";
const std::string Immediate = "keyword.operator.immediate.brel2";
const std::string Label = "entity.name.label.brel2";
const std::string LocalLabel = "entity.name.label.local.brel2";
const std::string Keyword = "keyword.control.brel2";
const std::string Operator = "keyword.operator.brel2";
const std::string OperatorWord = "keyword.operator.word.brel2";
const std::string Decimal = "constant.numeric.decimal.brel2";
const std::string Float = "constant.numeric.float.brel2";
const std::string Comment = "comment.block.brel2";
const std::string DocComment = "comment.block.documentation.brel2";

// The samples pin down the near misses. "%%" without digits gets no scope, unlike "%%13"; "3..5"
// is two decimals around an operator, not a float; "{" comments nest, while a single brace inside
// "{{" does not; an unclosed string ends with its line, so the "}" after it is illegal; an
// indented PUB is illegal too; and in DAT a first-column mov stays an instruction rather than a
// label, while "and" is an instruction there but an operator word in PUB.
const ScopeCase ScopeCases[] = {
    {"CON\n  delay = 1_000 ' wait\nPUB main | x\n  repeat while x < 5\n"
     "    x := x + $1F + %%13 + %10 - %%\n",
     {{"CON", Block},
      {"delay", ""},
      {"1_000", Decimal},
      {"' wait", "comment.line.quote.brel2"},
      {"PUB", Block},
      {"main", ""},
      {"|", Operator},
      {"repeat", Keyword},
      {"while", Keyword},
      {"<", Operator},
      {":=", Operator},
      {"$1F", "constant.numeric.hex.brel2"},
      {"%%13", "constant.numeric.quaternary.brel2"},
      {"%10", "constant.numeric.binary.brel2"},
      {"%%", ""}}},
    {"CON f = 1.5e-3, g = 2E5, h = 7.25, r = 3..5, s = 1.x",
     {{"1.5e-3", Float},
      {"2E5", Float},
      {"7.25", Float},
      {"3", Decimal},
      {"..", Operator},
      {"5", Decimal},
      {"1", Decimal},
      {"x", ""}}},
    {"'' documentation\n{ outer { inner } still\nPUB in the comment }x\n{{ doc { one\n brace "
     "}}\nPUB p",
     {{"'' documentation", "comment.line.documentation.brel2"},
      {"{ outer { inner } still\nPUB in the comment }", Comment},
      {"x", ""},
      {"{{ doc { one\n brace }}", DocComment},
      {"PUB", Block}}},
    {"PUB s\n  x := string(\"it's {not} a comment\") + \"open\n  }",
     {{"string", Keyword},
      {"\"it's {not} a comment\"", "string.quoted.double.brel2"},
      {"\"open", "string.quoted.double.brel2"},
      {"}", "invalid.illegal.brace.brel2"}}},
    {"  PUB indented\nPRI q : r\n  bytemove(@a, @b, 4)\n  r := TRUE and not pi and result\n"
     "  if_z mov x",
     {{"PUB", "invalid.illegal.designator.brel2"},
      {"PRI", Block},
      {"bytemove", "support.function.builtin.brel2"},
      {"@", Operator},
      {"TRUE", "constant.language.brel2"},
      {"and", OperatorWord},
      {"not", OperatorWord},
      {"pi", "constant.language.brel2"},
      {"result", "variable.language.result.brel2"},
      {"if_z", Condition},
      {"mov", Instruction}}},
    {"DAT     org 0\nentry   mov outa, #5 wc\n.loop   if_c djnz x, #.loop\n"
     "        _ret_ add pa, ##$1234 wcz\nx       long 7 { note }\nmov     and x, y\n"
     "PUB main\n  result := a and b\ndat\nfile2   byte \"A\", 0",
     {{"DAT", Block},
      {"org", "keyword.other.directive.brel2"},
      {"0", Decimal},
      {"entry", Label},
      {"mov", Instruction},
      {"outa", Register},
      {"#", Immediate},
      {"5", Decimal},
      {"wc", Effect},
      {".loop", LocalLabel},
      {"if_c", Condition},
      {"djnz", Instruction},
      {"x", Dat},
      {"#", Immediate},
      {".loop", LocalLabel},
      {"_ret_", Condition},
      {"add", Instruction},
      {"pa", Register},
      {"##", Immediate},
      {"$1234", "constant.numeric.hex.brel2"},
      {"wcz", Effect},
      {"x", Label},
      {"long", "storage.type.size.brel2"},
      {"{ note }", Comment},
      {"mov", Instruction},
      {"and", Instruction},
      {"PUB", Block},
      {"and", OperatorWord},
      {"dat", Block},
      {"file2", Label},
      {"byte", "storage.type.size.brel2"},
      {"\"A\"", "string.quoted.double.brel2"}}},
};

TEST(GrammarScopes, SampleTokensGetTheirScopes) {
  const GrammarMatcher matcher(Grammar());
  for (const ScopeCase& sample : ScopeCases) {
    const std::vector<std::string> scopes = matcher.Scopes(sample.Text);
    ASSERT_EQ(scopes.size(), sample.Text.size());
    size_t from = 0;
    for (const auto& [token, scope] : sample.Tokens) {
      const size_t at = FindToken(sample.Text, token, from);
      ASSERT_NE(at, std::string::npos) << token << " in " << sample.Text;
      // Compares every byte of the token, so a scope that covers only part of it fails; in a token
      // that spans lines this includes the line feed.
      const std::vector<std::string> got(scopes.begin() + at, scopes.begin() + at + token.size());
      EXPECT_EQ(got, std::vector<std::string>(token.size(), scope)) << "\"" << token << "\" in\n"
                                                                    << sample.Text;
      // Moves past the token, so a repeated one can expect another scope: the first x listed for
      // the DAT sample is an operand, the next a label.
      from = at + token.size();
    }
  }
}

TEST(VscodeExtension, DeclaresTheLanguageTheGrammarAndTheServer) {
  const nlohmann::json package = ReadJson(EDITORS_DIR "/vscode/package.json");
  const nlohmann::json& contributes = package.at("contributes");
  EXPECT_EQ(contributes.at("languages").at(0).at("id"), "brel2");
  EXPECT_EQ(contributes.at("languages").at(0).at("extensions"), nlohmann::json({".brel2"}));
  const nlohmann::json& grammar = contributes.at("grammars").at(0);
  EXPECT_EQ(grammar.at("language"), "brel2");
  EXPECT_EQ(grammar.at("scopeName"), Grammar()["scopeName"]);
  EXPECT_TRUE(package.at("dependencies").contains("vscode-languageclient"));
  EXPECT_TRUE(contributes.at("configuration").at("properties").contains("brel2.gorsalcPath"));

  // The path in package.json is relative to its own folder, hence the prefix when it is read
  // below.
  const std::string configurationPath =
      contributes.at("languages").at(0).at("configuration").get<std::string>();
  const nlohmann::json configuration = ReadJson(EDITORS_DIR "/vscode/" + configurationPath);
  EXPECT_EQ(configuration.at("comments").at("lineComment"), "'");
  EXPECT_EQ(configuration.at("comments").at("blockComment"), nlohmann::json({"{", "}"}));
  // Tests only that the file opens, not what is in it.
  EXPECT_TRUE(std::ifstream(EDITORS_DIR "/vscode/" + package.at("main").get<std::string>()));
}

}  // namespace
}  // namespace editors
