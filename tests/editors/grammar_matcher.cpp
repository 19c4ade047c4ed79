/*
 * Turns a grammar's JSON into linked rules once, then uses them to give every byte of a text a
 * scope. The constructor resolves includes depth first through PatternsOf and RuleOf, which call
 * each other; rules_ owns the rules, and they point to one another. Scopes then cuts the text at
 * line feeds and hands ScanLine each line with the stack of open rules, which carries a begin/end
 * rule from one line to the next.
 */
#include "tests/editors/grammar_matcher.h"

#include <algorithm>
#include <memory>

namespace editors {

namespace {

std::regex Compiled(std::string pattern) {
  auto flags = std::regex::ECMAScript;
  if (pattern.starts_with("(?i)")) {
    pattern.erase(0, 4);
    flags |= std::regex::icase;
  }
  return std::regex(pattern, flags);
}

// The keys are group numbers written as strings. The map sorts them, so ScanLine paints group 1
// before group 2 and a nested group overrides the one around it.
std::map<int, std::string> CapturesOf(const nlohmann::json& captures) {
  std::map<int, std::string> names;
  for (const auto& [group, capture] : captures.items()) names[std::stoi(group)] = capture["name"];
  return names;
}

struct Found {
  std::smatch Match;
  int Index = -1;  // -1: none; 0: the open rule's end; k: the open rule's k-th pattern
};

}  // namespace

GrammarMatcher::GrammarMatcher(const nlohmann::json& grammar)
    : repository_(grammar.at("repository")) {
  top_ = PatternsOf(grammar.at("patterns"));
}

// A repository entry is a rule of its own or a group of patterns, which is spliced in.
std::vector<const GrammarMatcher::Rule*> GrammarMatcher::PatternsOf(
    const nlohmann::json& patterns) {
  std::vector<const Rule*> rules;
  for (const nlohmann::json& pattern : patterns) {
    if (!pattern.contains("include")) {
      rules.push_back(RuleOf(pattern));
      continue;
    }
    // Drops the leading "#": "#numbers" looks up "numbers". An absent entry makes at() throw.
    const std::string key = pattern["include"].get<std::string>().substr(1);
    const nlohmann::json& entry = repository_.at(key);
    // A begin rule may have patterns too, so begin is what tells it from a group. Groups are not
    // remembered in named_, so one that includes itself would recurse without end.
    if (entry.contains("patterns") && !entry.contains("begin")) {
      const auto group = PatternsOf(entry["patterns"]);
      rules.insert(rules.end(), group.begin(), group.end());
    } else if (const auto known = named_.find(key); known != named_.end()) {
      // Shares the one Rule, which also ends the recursion when a rule includes itself.
      rules.push_back(known->second);
    } else {
      rules.push_back(RuleOf(entry, key));
    }
  }
  return rules;
}

const GrammarMatcher::Rule* GrammarMatcher::RuleOf(const nlohmann::json& entry,
                                                   const std::string& key) {
  // Held by pointer, so rule stays valid while PatternsOf below makes rules_ grow.
  auto& rule = *rules_.emplace_back(std::make_unique<Rule>());
  if (!key.empty()) named_[key] = &rule;  // before its patterns, which may include it
  rule.Name = entry.value("name", "");
  rule.HasMatch = entry.contains("match");
  rule.Match = Compiled(entry.at(rule.HasMatch ? "match" : "begin"));
  rule.Captures = CapturesOf(
      entry.value(rule.HasMatch ? "captures" : "beginCaptures", nlohmann::json::object()));
  if (!rule.HasMatch) {
    rule.End = Compiled(entry.at("end"));
    rule.Patterns = PatternsOf(entry.value("patterns", nlohmann::json::array()));
  }
  return &rule;
}

std::vector<std::string> GrammarMatcher::Scopes(const std::string& text) const {
  std::vector<std::string> scopes;
  std::vector<const Rule*> open;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    ScanLine(text.substr(start, end - start), open, scopes);
    // The line feed takes the scope of the rule still open after its line.
    if (end < text.size()) scopes.push_back(open.empty() ? "" : open.back()->Name);
    start = end + 1;
  }
  return scopes;
}

void GrammarMatcher::ScanLine(const std::string& line, std::vector<const Rule*>& open,
                              std::vector<std::string>& scopes) const {
  const size_t base = scopes.size();
  scopes.resize(base + line.size());
  const auto mark = [&](size_t from, size_t to, const std::string& name) {
    std::fill(scopes.begin() + base + from, scopes.begin() + base + to, name);
  };
  size_t at = 0;
  while (at < line.size()) {
    const Rule* inside = open.empty() ? nullptr : open.back();
    const auto& candidates = inside == nullptr ? top_ : inside->Patterns;
    // Lets \b and ^ take the character before at into account; otherwise each resumed search would
    // take at for the start of a line.
    const auto flags =
        at == 0 ? std::regex_constants::match_default : std::regex_constants::match_prev_avail;
    Found best;
    const auto consider = [&](const std::regex& regex, int index) {
      std::smatch match;
      if (!std::regex_search(line.begin() + at, line.end(), match, regex, flags)) return;
      if (best.Index < 0 || match.position(0) < best.Match.position(0)) best = {match, index};
    };
    if (inside != nullptr) consider(inside->End, 0);
    for (size_t k = 0; k < candidates.size(); ++k) consider(candidates[k]->Match, k + 1);
    const std::string outer = inside == nullptr ? "" : inside->Name;
    if (best.Index < 0) {
      mark(at, line.size(), outer);
      return;
    }
    const size_t from = at + best.Match.position(0);
    const size_t to = from + best.Match.length(0);
    mark(at, from, outer);
    if (best.Index == 0) {
      mark(from, to, outer);
      open.pop_back();
      at = to;
      continue;
    }
    const Rule* rule = candidates[best.Index - 1];
    mark(from, to, rule->Name.empty() ? outer : rule->Name);
    for (const auto& [group, name] : rule->Captures) {
      if (!best.Match[group].matched) continue;
      const size_t groupFrom = at + best.Match.position(group);
      mark(groupFrom, groupFrom + best.Match.length(group), name);
    }
    if (!rule->HasMatch) open.push_back(rule);
    // An empty match still moves on by one byte, or the loop could stay at one place.
    at = std::max(to, from + 1);
  }
}

}  // namespace editors
