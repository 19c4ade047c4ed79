// The word lists of editors/brel2.tmLanguage.json, taken from the compiler's automatic symbols:
// every list is the alternation inside one pattern of the grammar, at a place given by a JSON
// pointer, so that a program can write them into the grammar and a test can compare them.
#pragma once

#include <string>
#include <vector>

namespace editors {

struct GrammarWordList {
  std::string Pointer;  // JSON pointer of the pattern in the grammar, e.g. "/repository/x/match"
  std::string Pattern;  // the whole pattern: its words between a fixed prefix and suffix
};

std::vector<GrammarWordList> GrammarWordLists();

}  // namespace editors
