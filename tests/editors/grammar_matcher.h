// A small tokenizer that runs a TextMate grammar's rules the way an editor does: at each place
// the rule whose match starts first wins (the earlier rule on a tie, an open rule's end first),
// begin/end rules open and close across lines, and captures name parts of a match. It runs the
// patterns with std::regex, so the grammar keeps to what Oniguruma and ECMAScript share; a
// leading "(?i)" becomes std::regex::icase, and a pattern outside that subset throws.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

namespace editors {

class GrammarMatcher {
 public:
  explicit GrammarMatcher(const nlohmann::json& grammar);

  // The innermost scope of every byte of text (lines separated by LF); "" where no rule names
  // the byte.
  std::vector<std::string> Scopes(const std::string& text) const;

 private:
  struct Rule {
    std::string Name;
    bool HasMatch = false;  // a match rule; otherwise a begin/end rule
    std::regex Match;       // the match, or the begin of a begin/end rule
    std::regex End;
    std::map<int, std::string> Captures;  // of the match or the begin
    std::vector<const Rule*> Patterns;    // inside a begin/end rule
  };

  // key: the repository entry that rule is, for the includes of it; "" for a rule written in place.
  const Rule* RuleOf(const nlohmann::json& rule, const std::string& key = "");
  std::vector<const Rule*> PatternsOf(const nlohmann::json& patterns);
  void ScanLine(const std::string& line, std::vector<const Rule*>& open,
                std::vector<std::string>& scopes) const;

  const nlohmann::json& repository_;
  std::map<std::string, const Rule*> named_;
  std::vector<std::unique_ptr<Rule>> rules_;
  std::vector<const Rule*> top_;
};

}  // namespace editors
