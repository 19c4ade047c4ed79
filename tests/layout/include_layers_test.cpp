// Every include of the program's own headers runs downwards: a folder includes from its own
// folder and from the layers below it, never from a layer above or beside it. The table is the
// map of the layers; a folder with sources that is missing from it fails too, so that a new
// subsystem is placed in the map when it moves in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
  const char* Folder;
  int Rank;  // layers of equal rank are neighbours and do not include each other
};

constexpr Layer Layers[] = {
    {"files", 0},    {"compiler/core", 0}, {"compiler/assembler", 1}, {"compiler/methods", 2},
    {"compiler", 3}, {"builder", 4},       {"simulator", 5},          {"loader", 6},
    {"editor", 7},   {"windows", 8},       {"romtools", 8},           {"ide", 9},
    {"app", 10},     {"cli", 10},
};

// Folders that hold no layer's code (and hidden ones and build-* folders of local builds): they
// may include any layer.
constexpr const char* Outside[] = {"tests",    "bench", "out",     "library",
                                   "examples", "docs",  "editors", "scripts"};

// The layer a path relative to the source root lies in: the longest folder that starts it.
std::optional<Layer> LayerOf(const std::string& path) {
  std::optional<Layer> best;
  for (const Layer& layer : Layers) {
    const std::string folder = std::string(layer.Folder) + "/";
    if (path.rfind(folder, 0) != 0) continue;
    if (!best || std::string(layer.Folder).size() > std::string(best->Folder).size()) best = layer;
  }
  return best;
}

bool IsOutside(const std::string& path) {
  if (path.rfind(".", 0) == 0 || path.rfind("build-", 0) == 0) return true;
  for (const char* folder : Outside) {
    if (path.rfind(std::string(folder) + "/", 0) == 0) return true;
  }
  return false;
}

bool IsSource(const fs::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".cpp" || extension == ".h";
}

// One line per fault: "FILE: includes HEADER (layer ... above or beside ...)".
std::vector<std::string> CheckFile(const fs::path& root, const fs::path& file) {
  const std::string relative = fs::relative(file, root).generic_string();
  if (IsOutside(relative)) return {};
  const std::optional<Layer> own = LayerOf(relative);
  if (!own) return {relative + ": lies in no layer of the table"};
  std::vector<std::string> faults;
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (!std::regex_search(line, match, include)) continue;
    const std::string header = match[1];
    const std::optional<Layer> target = LayerOf(header);
    if (!target || std::string(target->Folder) == own->Folder) continue;
    if (target->Rank < own->Rank) continue;
    faults.push_back(relative + ": includes " + header + " from " + target->Folder +
                     (target->Rank == own->Rank ? ", a layer beside " : ", a layer above ") +
                     own->Folder);
  }
  return faults;
}

std::vector<std::string> CheckTree(const fs::path& root) {
  std::vector<std::string> faults;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
    for (std::string& fault : CheckFile(root, entry.path())) faults.push_back(std::move(fault));
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(IncludeLayers, EveryIncludeRunsDownwards) {
  const std::vector<std::string> faults = CheckTree(SOURCE_DIR);
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The check itself, on a scratch tree: an include upwards, one beside and a folder outside the
// table are found; includes downwards and within a folder are not.
TEST(IncludeLayers, ScratchTreeShowsEachFault) {
  const fs::path root = fs::temp_directory_path() / ("layers_" + std::to_string(::getpid()));
  struct ScratchFile {
    const char* Path;
    const char* Text;
  };
  const ScratchFile scratch[] = {
      {"loader/ok.cpp", "#include \"loader/a.h\"\n#include \"builder/b.h\"\n#include <vector>\n"},
      {"compiler/core/up.cpp", "  #include \"compiler/methods/objects.h\"\n"},
      {"romtools/beside.h", "#include \"windows/info_form.h\"\n"},
      {"stray/lost.cpp", "\n"},
      {"tests/anything.cpp", "#include \"ide/editor_form.h\"\n"},
  };
  for (const ScratchFile& file : scratch) {
    fs::create_directories((root / file.Path).parent_path());
    std::ofstream(root / file.Path) << file.Text;
  }
  std::vector<std::string> faults = CheckTree(root);
  fs::remove_all(root);
  std::sort(faults.begin(), faults.end());
  EXPECT_EQ(Joined(faults),
            "compiler/core/up.cpp: includes compiler/methods/objects.h from compiler/methods, a "
            "layer above compiler/core\n"
            "romtools/beside.h: includes windows/info_form.h from windows, a layer beside "
            "romtools\n"
            "stray/lost.cpp: lies in no layer of the table\n");
}

}  // namespace
