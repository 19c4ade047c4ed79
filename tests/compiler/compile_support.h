// Shared helpers for the compiler tests: run whole compiles on a text (and, from
// routine_support.h, compiler routines).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiler/core/compiler_interface.h"
#include "compiler/pass_driver.h"
#include "tests/compiler/core/routine_support.h"

namespace test {

// Output buffers for whole compiles.
inline std::vector<uint8_t>& ListBuffer() {
  static std::vector<uint8_t> buffer(compiler::TextBufferSize);
  return buffer;
}
inline std::vector<uint8_t>& DocBuffer() {
  static std::vector<uint8_t> buffer(compiler::TextBufferSize);
  return buffer;
}

// The error of the last entry point that ran, if any.
inline std::optional<Failure> LastError() {
  const auto& ci = compiler::Interface;
  if (ci.ErrorFlag == 0) return std::nullopt;
  return Failure{ci.ErrorMessage, ci.ErrorStart, ci.ErrorFinish};
}

// Runs Compile1 on text as the build driver does; a test may then load files into the interface
// block before Compile2. listLimit lets a test shrink the listing buffer.
inline std::optional<Failure> StartCompile(const std::string& text, uint8_t kasmMode,
                                           uint32_t listLimit = compiler::TextBufferSize) {
  SetSource(text);
  compiler::Interface.KasmMode = kasmMode;
  compiler::SetTextBuffers(ListBuffer().data(), listLimit, DocBuffer().data(),
                           compiler::TextBufferSize);
  compiler::Compile1();
  return LastError();
}

// Runs Compile1 and Compile2 on text for a file with no sub-objects or data files; returns the
// error, if any.
inline std::optional<Failure> Compile(const std::string& text, uint8_t kasmMode,
                                      uint32_t listLimit = compiler::TextBufferSize) {
  if (auto error = StartCompile(text, kasmMode, listLimit)) return error;
  compiler::Compile2();
  return LastError();
}

// A source that must stop with a message at a span.
struct ErrorCase {
  std::string Text;
  const char* Message;
  uint32_t Start;
  uint32_t Finish;
};

inline void ExpectFailure(const std::optional<Failure>& failure, const ErrorCase& expected) {
  ASSERT_TRUE(failure) << expected.Text;
  EXPECT_EQ(failure->Message, expected.Message) << expected.Text;
  EXPECT_EQ(failure->Start, expected.Start) << expected.Text;
  EXPECT_EQ(failure->Finish, expected.Finish) << expected.Text;
}

// Compiles every case and checks its message and span.
inline void ExpectCompileErrors(const std::vector<ErrorCase>& cases, uint8_t kasmMode = 1) {
  for (const ErrorCase& c : cases) ExpectFailure(Compile(c.Text, kasmMode), c);
}

// Every finished image is padded with zero bytes to a multiple of 32.
inline uint32_t PaddedLength(uint32_t length) {
  return (length + 31) & ~31u;
}
inline std::vector<uint8_t> Padded(std::vector<uint8_t> bytes) {
  bytes.resize(PaddedLength(static_cast<uint32_t>(bytes.size())));
  return bytes;
}

// The bytes of the i-th method compiled (in table order: PUBs, then PRIs) in the finished file of
// the last compile: its code with its closing return, then its strings.
inline std::vector<uint8_t> MethodBytes(uint32_t i = 0) {
  const auto& ci = compiler::Interface;
  uint32_t seen = 0;
  for (uint32_t r = 0; r < ci.InfoCount; r++) {
    if (ci.InfoType[r] != compiler::InfoPub && ci.InfoType[r] != compiler::InfoPri) continue;
    if (seen++ != i) continue;
    constexpr uint32_t FileHeaderBytes = 4;
    return std::vector<uint8_t>(ci.Obj + FileHeaderBytes + ci.InfoValue[r],
                                ci.Obj + FileHeaderBytes + ci.InfoData[r]);
  }
  return {};
}

// The listing of the last successful compile.
inline std::string Listing() {
  return std::string(ListBuffer().begin(), ListBuffer().begin() + compiler::Interface.ListLength);
}

}  // namespace test
