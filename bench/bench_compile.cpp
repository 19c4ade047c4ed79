/*
 * Feeds a text through the compiler's global interface, then lets a scan walk the source and
 * symbols that compile left.
 */
#include "bench/bench_compile.h"

#include <vector>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/scanner.h"
#include "compiler/pass_driver.h"

namespace bench {

std::string CompileText(const std::string& text, uint8_t kasmMode) {
  // Static, since ScanSource reads this source again after the return.
  static std::vector<uint8_t> source;
  static std::vector<uint8_t> list(compiler::TextBufferSize);
  static std::vector<uint8_t> doc(compiler::TextBufferSize);
  source.assign(text.begin(), text.end());
  // assign replaced the previous text with its closing zero, so each compile appends its own.
  source.push_back(0);
  auto& ci = compiler::Interface;
  compiler::SetSource(source.data());
  ci.KasmMode = kasmMode;
  compiler::SetTextBuffers(list.data(), compiler::TextBufferSize, doc.data(),
                           compiler::TextBufferSize);
  compiler::Compile1();
  if (ci.ErrorFlag == 0) compiler::Compile2();
  return ci.ErrorFlag == 0 ? std::string() : std::string(ci.ErrorMessage);
}

uint32_t ScanSource() {
  compiler::ResetElement();
  uint32_t elements = 0;
  while (!compiler::GetElement().EndOfFile) elements++;
  // The end-of-file element is not counted.
  return elements;
}

}  // namespace bench
