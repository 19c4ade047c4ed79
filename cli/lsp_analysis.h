// What the language server knows of a source: a real build of its tree, with the open documents'
// unsaved texts in place of their files, and the symbols its compile defined.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cli/lsp_documents.h"

namespace cli {

enum class SymbolKind {
  Constant,
  FloatConstant,
  Variable,
  DatLabel,
  PubMethod,
  PriMethod,
  Object,
  Parameter,
  Result,
  Local
};

struct SourceSymbol {
  std::string Name;  // as written
  SymbolKind Kind;
  uint32_t NameStart;  // byte offsets of the name in the compiled text
  uint32_t NameFinish;
  uint32_t Start;  // the whole definition: a method's header to its end
  uint32_t Finish;
  uint32_t Value = 0;        // a constant's value or its float's bits, a label's value
  std::string ObjectFile{};  // of an OBJ instance: the sub-object's name as the OBJ block gives it
  std::vector<SourceSymbol> Members{};  // of a method: its parameters, result and locals
};

struct SourceError {
  std::string Path;  // empty when the build produced no error
  std::string Message;
  uint32_t Start = 0;
  uint32_t Finish = 0;
};

struct Analysis {
  std::string Path;
  bool Built = false;
  SourceError Error;
  // Every source the build loaded, as the compiler read it (CR line ends).
  std::map<std::string, std::string> Sources;
  std::string Text;  // of Path
  std::vector<SourceSymbol> Symbols;
};

// A name in upper case and the bytes of names, as the compiler takes them: letter case does not
// matter in a name.
std::string UpperCase(std::string text);
bool IsNameByte(char c);

// Whether the text asks to be compiled as KASM2 alone: its first line is the comment
// "' gorsal: kasm" (letter case and the blanks around the words do not matter).
bool MarkedAsKasm(const std::string& text);

// Builds path's tree as `gorsalc build` does, except that open documents are read from store
// and that no output is written but the object files of sub-objects, which their parents read.
Analysis Analyse(const std::string& path, const DocumentStore& store, bool kasm);

// The path of the sub-object an OBJ block of path names, as the build would find it; empty when
// none is found.
std::string FindSubObjectSource(const std::string& path, const std::string& name);

// The documentation comments that directly follow a method's header line.
std::string MethodDocumentation(const std::string& text, const SourceSymbol& method);
// The source line the symbol's name is on.
std::string LineOf(const std::string& text, uint32_t offset);

}  // namespace cli
