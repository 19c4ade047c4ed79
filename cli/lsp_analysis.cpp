/*
 * Builds one document with the real compiler and turns what the build leaves behind into a list of
 * symbols for an editor. Analyse leads: LspBuildHost supplies the sources and catches the error,
 * InfoSymbols reads the compiler's info records, and AddBlockNames matches the symbol table
 * against the text. Those records and that table are global, so they must be read before another
 * build runs. Offsets are byte positions in the cleaned text, whose lines end in CR.
 */
#include "cli/lsp_analysis.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "builder/build_driver.h"
#include "builder/search_paths.h"
#include "cli/build_command.h"
#include "compiler/core/compiler_interface.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"
#include "files/file_io.h"
#include "files/source_text.h"

namespace cli {

namespace {

using compiler::Interface;

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  // A text of blanks alone ends here, since substr from npos would throw.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// The build's host for the language server: sources come from the open documents where the
// client has them, and only the object files a parent reads are written.
class LspBuildHost : public builder::BuildHost {
 public:
  // The store and the analysis are held by reference and must outlive the host.
  LspBuildHost(const std::string& root, const DocumentStore& store, Analysis& analysis)
      : root_(root), store_(store), analysis_(analysis) {}

  std::string FileName() const override { return root_; }
  std::string TopFileName() const override { return {}; }

  files::FileResult LoadCompilerFile(const std::string& path) override {
    std::vector<uint8_t> loaded;
    // An open document wins over the file on disk, so unsaved edits are what gets compiled.
    if (const OpenDocument* open = store_.Find(path)) {
      loaded.assign(open->Text.begin(), open->Text.end());
    } else if (files::FileResult read = files::ReadWholeFile(path, loaded); !read.Ok) {
      return {false, "cannot read " + read.Error};
    }
    files::CleanLoadedText(loaded);
    if (loaded.size() >= compiler::TextBufferSize) return {false, path + TooLargeToCompile};
    // The compiler reads the analysis's own copy, up to the NUL that ends every std::string.
    std::string& source = analysis_.Sources[path];
    // Assigning can move the text of a path loaded before, so the compiler is given the pointer
    // anew after each load.
    source.assign(loaded.begin(), loaded.end());
    shown_ = path;
    compiler::SetSource(reinterpret_cast<const uint8_t*>(source.c_str()));
    return {true, {}};
  }

  files::FileResult SaveFile(const std::string& path, const uint8_t* bytes,
                             uint32_t count) override {
    // Skipped outputs report success so that the build goes on. With root Top.brel2, Top.obj and
    // Child.txt are skipped, while Child.obj is written for its parent to read.
    if (path != files::ChangeFileExt(path, "obj") || path == files::ChangeFileExt(root_, "obj")) {
      return {true, {}};
    }
    files::FileResult written = BuildHost::SaveFile(path, bytes, count);
    if (!written.Ok) written.Error = "cannot write " + written.Error;
    return written;
  }

  void ShowCompileError(const std::string& message, uint32_t start, uint32_t finish) override {
    // The offsets refer to the source loaded last, which may be a sub-object and not the root.
    analysis_.Error = {shown_, message, start, finish};
  }
  void ShowFileError(const std::string& message) override {
    // A file error has no place in a text, so it is put at the start of the root document.
    analysis_.Error = {root_, message, 0, 0};
  }

 private:
  std::string root_;
  const DocumentStore& store_;
  Analysis& analysis_;
  std::string shown_;
};

// The text with every comment blanked out, so that offsets stay as they are.
std::string CodeOnly(const std::string& text) {
  // Brace comments nest: "a{b{c}d}e" becomes "a", seven blanks and "e". Quotes are tracked so that
  // a brace or an apostrophe inside a string does not open a comment.
  std::string code = text;
  int braces = 0;
  bool inString = false;
  for (size_t i = 0; i < code.size(); i++) {
    char c = code[i];
    if (c == '\r') {
      // A string cannot run past its line, so an unclosed quote does not hide the comments after
      // it. CRs are kept even inside a comment, because the later steps find lines by them.
      inString = false;
      if (braces == 0) continue;
    }
    if (braces > 0) {
      braces += c == '{' ? 1 : c == '}' ? -1 : 0;
      if (c != '\r') code[i] = ' ';
    } else if (inString) {
      inString = c != '"';
    } else if (c == '"') {
      inString = true;
    } else if (c == '{') {
      braces = 1;
      code[i] = ' ';
    } else if (c == '\'') {
      while (i < code.size() && code[i] != '\r') code[i++] = ' ';
      // Steps back one so that the loop's own i++ lands on the CR, which then gets its normal
      // handling.
      i--;
    }
  }
  return code;
}

// Covers [Start, Finish), designator included.
struct Block {
  std::string Designator;  // upper case
  size_t Start;
  size_t Finish;
};

// The blocks of the source, each from its designator at the start of a line to the next one.
std::vector<Block> Blocks(const std::string& code) {
  static const std::set<std::string> designators = {"CON", "VAR", "OBJ", "PUB", "PRI", "DAT"};
  std::vector<Block> blocks;
  for (size_t line = 0; line < code.size();) {
    std::string word;
    // The whole word at the line's first column is taken, so an indented "VAR" or a name such as
    // "CONST" starts no block.
    for (size_t i = line; i < code.size() && IsNameByte(code[i]); i++) word += code[i];
    word = UpperCase(word);
    if (designators.count(word) != 0) {
      if (!blocks.empty()) blocks.back().Finish = line;
      // The block runs to the end of the text until a later designator shortens it: "CON\r
      // a=1\rVAR\r" gives CON [0, 9) and VAR [9, 13).
      blocks.push_back({word, line, code.size()});
    }
    size_t end = code.find('\r', line);
    line = end == std::string::npos ? code.size() : end + 1;
  }
  return blocks;
}

struct Word {
  std::string Text;
  size_t Start;
};

// The names in [start, finish) of code, outside brackets.
std::vector<Word> NamesIn(const std::string& code, size_t start, size_t finish) {
  // "buf[SIZE], n" gives buf and n, since names inside an index are uses and not declarations.
  std::vector<Word> words;
  int brackets = 0;
  for (size_t i = start; i < finish;) {
    char c = code[i];
    brackets += c == '[' ? 1 : c == ']' ? -1 : 0;
    if (!IsNameByte(c) || std::isdigit(static_cast<unsigned char>(c)) != 0) {
      i++;
      // Skips the rest of a word that starts with a digit, so that "2x" does not yield a name x.
      while (i < finish && std::isdigit(static_cast<unsigned char>(c)) != 0 && IsNameByte(code[i]))
        i++;
      continue;
    }
    size_t end = i;
    while (end < finish && IsNameByte(code[end])) end++;
    // A name right after "#" or "." belongs to something else and is left out.
    if (brackets == 0 && (i == 0 || (code[i - 1] != '#' && code[i - 1] != '.'))) {
      words.push_back({code.substr(i, end - i), i});
    }
    i = end;
  }
  return words;
}

// The names the symbol table left of the given types, in upper case.
std::set<std::string> TableNames(const std::set<uint8_t>& types) {
  std::set<std::string> names;
  uint32_t offset = 0;
  for (uint32_t entry = 0; offset < compiler::Symbols.SymbolTableEnd; entry++) {
    // A record is a head byte, the name, the value bytes and a type byte. The head holds the
    // name's length in its low 5 bits and the number of value bytes in its top 3: 0x43 means a
    // 3-letter name and 2 value bytes, so the type is at 6 and the next record at 7.
    const uint8_t* bytes = &compiler::Symbols.SymbolTable[offset];
    uint32_t length = bytes[0] & 31;
    uint32_t valueBytes = bytes[0] >> 5;
    uint8_t type = bytes[1 + length + valueBytes];
    // The first AutoSymbolCount records are passed over whatever their type, but still have to be
    // walked, as only their sizes tell where the next one starts.
    if (entry >= compiler::AutoSymbolCount && types.count(type) != 0) {
      names.insert(std::string(reinterpret_cast<const char*>(bytes + 1), length));
    }
    offset += 2 + length + valueBytes;
  }
  return names;
}

// The symbol's full extent is set equal to its name, unlike a method's in InfoSymbols.
SourceSymbol NamedSymbol(const std::string& name, SymbolKind kind, size_t start) {
  uint32_t begin = static_cast<uint32_t>(start);
  uint32_t end = static_cast<uint32_t>(start + name.size());
  return {name, kind, begin, end, begin, end};
}

// VAR variables and OBJ instances: the first mention in their blocks of each name the symbol
// table holds as one.
void AddBlockNames(const std::string& code, std::vector<SourceSymbol>& symbols) {
  std::set<std::string> variables =
      TableNames({compiler::TypeVarByte, compiler::TypeVarWord, compiler::TypeVarLong});
  std::set<std::string> objects = TableNames({compiler::TypeObject});
  for (const Block& block : Blocks(code)) {
    bool isVar = block.Designator == "VAR";
    if (!isVar && block.Designator != "OBJ") continue;
    std::set<std::string>& wanted = isVar ? variables : objects;
    // Starts 3 bytes in, past the designator itself.
    for (const Word& word : NamesIn(code, block.Start + 3, block.Finish)) {
      // erase both tests the name and removes it, so a later mention of the same name adds no
      // second symbol.
      if (wanted.erase(UpperCase(word.Text)) == 0) continue;
      SourceSymbol symbol =
          NamedSymbol(word.Text, isVar ? SymbolKind::Variable : SymbolKind::Object, word.Start);
      size_t quote = code.find('"', word.Start);
      size_t lineEnd = code.find('\r', word.Start);
      // npos is the largest size_t, so a missing quote fails this test and a missing CR lets the
      // last line pass. For pad : "Keypad" the object file is Keypad.
      if (!isVar && quote < lineEnd) {
        size_t close = code.find('"', quote + 1);
        if (close < lineEnd) symbol.ObjectFile = code.substr(quote + 1, close - quote - 1);
      }
      symbols.push_back(symbol);
    }
  }
}

// A method's parameters in "(...)", its result after ":" and its locals after "|".
std::vector<SourceSymbol> MethodMembers(const std::string& code, size_t nameFinish) {
  static const std::set<std::string> sizes = {"BYTE", "WORD", "LONG"};
  // On a last line without a CR, find gives npos and the size of the code takes its place.
  size_t lineEnd = std::min(code.find('\r', nameFinish), code.size());
  std::vector<SourceSymbol> members;
  SymbolKind kind = SymbolKind::Parameter;
  size_t from = nameFinish;
  // i reaches lineEnd itself, so that the end of the line closes the last part. In "(a, b) : r |
  // i, j" the ")" yields parameters a and b, the "|" yields result r, and the end yields locals i
  // and j.
  for (size_t i = nameFinish; i <= lineEnd; i++) {
    bool split = i == lineEnd || code[i] == ')' || code[i] == ':' || code[i] == '|';
    if (!split) continue;
    for (const Word& word : NamesIn(code, from, i)) {
      if (sizes.count(UpperCase(word.Text)) == 0)
        members.push_back(NamedSymbol(word.Text, kind, word.Start));
    }
    // The kind changes only after the names before the delimiter are stored, as ":" and "|"
    // describe what follows them.
    if (i < lineEnd)
      kind = code[i] == ':' ? SymbolKind::Result : code[i] == '|' ? SymbolKind::Local : kind;
    from = i + 1;
  }
  return members;
}

std::vector<SourceSymbol> InfoSymbols(const std::string& text, const std::string& code) {
  std::vector<SourceSymbol> symbols;
  std::set<std::pair<uint32_t, uint32_t>> seen;
  for (uint32_t i = 0; i < std::min(Interface.InfoCount, compiler::InfoLimit); i++) {
    uint32_t type = Interface.InfoType[i];
    uint32_t start = Interface.InfoStart[i];
    uint32_t finish = std::min<uint32_t>(Interface.InfoFinish[i], text.size());
    // DAT blocks, empty spans and repeats of the same type and start are left out.
    if (type == compiler::InfoDatBlock || start >= finish || !seen.insert({type, start}).second)
      continue;
    bool method = type == compiler::InfoPub || type == compiler::InfoPri;
    // Only methods have a name span of their own; for the other types the record's span is the
    // name.
    uint32_t nameStart = method ? Interface.InfoNameStart[i] : start;
    uint32_t nameFinish = method ? Interface.InfoNameFinish[i] : finish;
    if (nameStart >= nameFinish || nameFinish > text.size()) continue;
    // Indexed by the info type, so the order here must follow the compiler's numbering of those
    // types.
    static const SymbolKind kinds[] = {SymbolKind::Constant,  SymbolKind::FloatConstant,
                                       SymbolKind::DatLabel,  SymbolKind::DatLabel,
                                       SymbolKind::PubMethod, SymbolKind::PriMethod};
    SourceSymbol symbol{text.substr(nameStart, nameFinish - nameStart),
                        kinds[type],
                        nameStart,
                        nameFinish,
                        start,
                        finish,
                        Interface.InfoValue[i]};
    // Members are read from the blanked code so that words in comments are not taken for names;
    // the offsets still fit text.
    if (method) symbol.Members = MethodMembers(code, nameFinish);
    symbols.push_back(symbol);
  }
  return symbols;
}

}  // namespace

std::string UpperCase(std::string text) {
  // Uses the compiler's own case rule, so the result can be compared with names from its symbol
  // table.
  for (char& c : text) c = static_cast<char>(compiler::UpperCase(static_cast<uint8_t>(c)));
  return text;
}

bool IsNameByte(char c) {
  return compiler::IsNameChar(static_cast<uint8_t>(c));
}

bool MarkedAsKasm(const std::string& text) {
  std::string line = UpperCase(text.substr(0, text.find_first_of("\r\n")));
  std::string words;
  for (char c : line) {
    // Blanks are dropped and case is ignored, so a first line "' Gorsal: kasm" matches, but one
    // with further words does not.
    if (c != ' ' && c != '\t') words += c;
  }
  return words == "'GORSAL:KASM";
}

Analysis Analyse(const std::string& path, const DocumentStore& store, bool kasm) {
  Analysis analysis;
  analysis.Path = path;
  // The compiler needs its listing and documentation buffers before Compile runs.
  SetOutputBuffers();
  LspBuildHost host(path, store, analysis);
  analysis.Built = builder::Compile(host, builder::SearchCurrent, kasm ? 1 : 0);
  // If the root was never loaded, the lookup adds an empty entry and Text is empty.
  analysis.Text = analysis.Sources[path];
  // After an error reported in another source, the compiler's records may hold offsets into that
  // source, so no symbols are taken.
  if (analysis.Built || analysis.Error.Path == path) {
    std::string code = CodeOnly(analysis.Text);
    analysis.Symbols = InfoSymbols(analysis.Text, code);
    AddBlockNames(code, analysis.Symbols);
    // Block names were appended after the info symbols; sorting puts both in source order.
    std::sort(analysis.Symbols.begin(), analysis.Symbols.end(),
              [](const SourceSymbol& a, const SourceSymbol& b) { return a.Start < b.Start; });
  }
  return analysis;
}

std::string FindSubObjectSource(const std::string& path, const std::string& name) {
  // An empty store is enough, as SetDirectories asks the host only for paths and loads nothing.
  DocumentStore none;
  Analysis unused;
  LspBuildHost host(path, none, unused);
  // Replaces the global Folders, so a search that follows uses this path's folder.
  builder::SetDirectories(host);
  builder::FoundSubObject found = builder::FindSubObject(name, builder::SearchCurrent);
  // An .obj in the document's folder is found before a source in the library folder, and then the
  // result is empty.
  return found.Kind == builder::FoundKind::Source ? found.Path : std::string();
}

std::string LineOf(const std::string& text, uint32_t offset) {
  // Searching from offset - 1 makes a CR belong to the line it ends: in "ab\rcd", offset 2 gives
  // "ab" and offset 4 gives "cd".
  size_t start = text.rfind('\r', offset == 0 ? 0 : offset - 1);
  start = start == std::string::npos || offset == 0 ? 0 : start + 1;
  size_t end = text.find('\r', offset);
  return text.substr(start, (end == std::string::npos ? text.size() : end) - start);
}

// Needs the original text, since CodeOnly blanks the comments read here. Reading starts on the
// line after the method's name and stops at the first line, blank ones included, that is neither
// in a block nor a '' comment.
std::string MethodDocumentation(const std::string& text, const SourceSymbol& method) {
  std::string documentation;
  size_t line = text.find('\r', method.NameFinish);
  bool inBlock = false;
  while (line != std::string::npos && line + 1 < text.size()) {
    size_t start = line + 1;
    line = text.find('\r', start);
    std::string content =
        Trimmed(text.substr(start, (line == std::string::npos ? text.size() : line) - start));
    if (inBlock || content.rfind("{{", 0) == 0) {
      // Only the block's first line carries the opening braces.
      if (!inBlock) content = content.substr(2);
      inBlock = content.find("}}") == std::string::npos;
      // Text after the closing braces is dropped, and without them the whole line is kept: "{{Adds
      // two}}" gives "Adds two" and a line feed.
      documentation += Trimmed(content.substr(0, content.find("}}"))) + "\n";
    } else if (content.rfind("''", 0) == 0) {
      documentation += Trimmed(content.substr(2)) + "\n";
    } else {
      break;
    }
  }
  return documentation;
}

}  // namespace cli
