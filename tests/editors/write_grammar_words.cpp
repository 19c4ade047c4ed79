// Writes the word lists that come from the compiler's automatic symbols into the grammar file
// given as the argument, keeping the rest of it: run after the compiler's tables change.
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/editors/grammar_words.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_grammar_words GRAMMAR.json\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  nlohmann::ordered_json grammar = nlohmann::ordered_json::parse(in, nullptr, false);
  if (grammar.is_discarded()) {
    std::cerr << argv[1] << ": not valid JSON\n";
    return 1;
  }
  for (const editors::GrammarWordList& list : editors::GrammarWordLists()) {
    grammar[nlohmann::ordered_json::json_pointer(list.Pointer)] = list.Pattern;
  }
  std::ostringstream text;
  text << grammar.dump(2) << '\n';
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text.str();
  if (!out.flush()) {
    std::cerr << argv[1] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
