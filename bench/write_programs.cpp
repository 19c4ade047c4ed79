// Writes the benchmark's generated programs into a folder as source files, so that scripts can
// build them with gorsalc: kasm_250kb.brel2, kasm_500kb.brel2, kasm_1mb.brel2 and
// brel_near_limit.brel2.
#include <cstdio>
#include <string>

#include "bench/program_generator.h"

namespace {

bool WriteProgram(const std::string& path, const std::string& text) {
  // Binary mode puts the bytes on disk unchanged, and an older file of that name is replaced. The
  // folder must exist, as fopen creates only the file.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose stands first so that the file is closed even after a short write; it also flushes
  // buffered bytes, so its failure counts as a failed write.
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_programs FOLDER\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  struct Program {
    const char* Name;
    std::string Text;
  };
  // All four texts are generated before the first is written. The smallest asks for 1,048,576 / 4
  // = 262,144 source bytes.
  const Program programs[] = {
      {"kasm_250kb", bench::GenerateKasmProgram(bench::KasmShapeOfSize(bench::KasmFullSize / 4))},
      {"kasm_500kb", bench::GenerateKasmProgram(bench::KasmShapeOfSize(bench::KasmFullSize / 2))},
      {"kasm_1mb", bench::GenerateKasmProgram(bench::KasmShapeOfSize(bench::KasmFullSize))},
      {"brel_near_limit", bench::GenerateBrelProgram(bench::BrelNearLimitMethods)},
  };
  for (const Program& program : programs) {
    // The first failure ends the run with 1; files already written stay in the folder.
    if (!WriteProgram(folder + program.Name + ".brel2", program.Text)) {
      std::perror(program.Name);
      return 1;
    }
  }
  return 0;
}
