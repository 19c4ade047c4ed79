// Shared helpers for the tests of compiler routines run on a text outside a compile.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_table.h"

namespace test {

struct Failure {
  std::string Message;
  uint32_t Start;
  uint32_t Finish;
};

// Lines of a test source joined with CR, the compiler's line end.
inline std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r";
  return text;
}

// Gives the compiler a NUL-terminated copy of text as its source, valid until the next call.
inline void SetSource(const std::string& text) {
  static std::vector<uint8_t> buffer;
  buffer.assign(text.begin(), text.end());
  buffer.push_back(0);
  compiler::SetSource(buffer.data());
}

// Runs fn on text with a freshly loaded symbol table and a reset scanner; returns the compile
// error fn raised, if any.
template <class F>
std::optional<Failure> RunOn(const std::string& text, F&& fn) {
  SetSource(text);
  compiler::ResetSymbols();
  compiler::ResetElement();
  try {
    fn();
    return std::nullopt;
  } catch (const compiler::CompileAbort&) {
    const auto& ci = compiler::Interface;
    return Failure{ci.ErrorMessage, ci.ErrorStart, ci.ErrorFinish};
  }
}

// The symbol a name has in the table now.
inline compiler::Symbol Lookup(const char* name) {
  std::strncpy(compiler::Symbols.FindScratch, name, compiler::ScratchSize - 1);
  return compiler::FindSymbol();
}

}  // namespace test
