// The language server, spoken to as an editor speaks to it: the real `gorsalc lsp` process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cli/lsp_documents.h"
#include "lsp_client.h"

namespace {

using nlohmann::json;

// The top file as it is on disk; the editor's unsaved copy has an error on its last line.
constexpr const char* TopStart =
    "CON\n"
    "  LED = 56\n"
    "  RATE = 2.5\n"
    "OBJ\n"
    "  kid : \"child\"\n"
    "VAR\n"
    "  long count, flags[4]\n"
    "PUB main(a, b) : r | x\n"
    "'' Starts it\n"
    "  count := kid.twice(a) + kid#K\n";
const std::string TopOnDisk = std::string(TopStart) + "  x := 1\n";
const std::string TopUnsaved = std::string(TopStart) + "  frob := 1\n";
constexpr const char* Child =
    "CON K = 3\n"
    "PUB twice(v) : w\n"
    "'' Doubles v\n"
    "  w := v * 2\n";

class LspTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    dir_ = std::filesystem::temp_directory_path() / ("gorsalc_lsp_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    Write("top.brel2", TopOnDisk);
    Write("child.brel2", Child);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string Uri(const std::string& name) const { return "file://" + (dir_ / name).string(); }

  // The options reach the server only here, so a test that needs other options starts a new
  // client. A failed assertion leaves just this helper, and the calling test goes on.
  static void Initialize(cli_test::LspClient& client, const json& options = json::object()) {
    json result = client.Request("initialize", {{"initializationOptions", options}});
    // In the language server protocol, 2 stands for incremental sync: changes arrive as ranges
    // with their new text, as the first test sends them.
    ASSERT_EQ(result["result"]["capabilities"]["textDocumentSync"]["change"], 2);
    client.Notify("initialized", json::object());
  }
  // The text sent may differ from the file of that name on disk, and the file need not exist.
  void Open(cli_test::LspClient& client, const std::string& name, const std::string& text) {
    client.Notify("textDocument/didOpen",
                  {{"textDocument", {{"uri", Uri(name)}, {"version", 1}, {"text", text}}}});
  }
  json At(const std::string& name, uint32_t line, uint32_t character) const {
    return {{"textDocument", {{"uri", Uri(name)}}},
            {"position", {{"line", line}, {"character", character}}}};
  }
  // A range on one line whose end is exclusive: Range(7, 4, 8) covers main in "PUB main(a, b)".
  static json Range(uint32_t line, uint32_t from, uint32_t to) {
    return {{"start", {{"line", line}, {"character", from}}},
            {"end", {{"line", line}, {"character", to}}}};
  }

  std::filesystem::path dir_;
};

TEST_F(LspTest, DiagnosesTheUnsavedTextAndClearsTheErrorAfterAnIncrementalFix) {
  cli_test::LspClient client(GORSALC_PATH);
  Initialize(client);
  Open(client, "top.brel2", TopUnsaved);
  json expected = json::array({{{"range", Range(10, 2, 6)},
                                {"severity", 1},
                                {"source", "gorsalc"},
                                {"message", "Expected an instruction or variable"}}});
  EXPECT_EQ(client.Diagnostics(Uri("top.brel2")), expected);
  // Opening the top file must also publish a list for its sub-object. An empty array differs from
  // the null of a timeout, so this fails if no message comes.
  EXPECT_EQ(client.Diagnostics(Uri("child.brel2")), json::array());

  // Replacing frob with x turns the unsaved text into TopOnDisk. The server must then publish an
  // empty list, since an editor shows the old error until a new list replaces it.
  client.Notify("textDocument/didChange",
                {{"textDocument", {{"uri", Uri("top.brel2")}, {"version", 2}}},
                 {"contentChanges", {{{"range", Range(10, 2, 6)}, {"text", "x"}}}}});
  EXPECT_EQ(client.Diagnostics(Uri("top.brel2")), json::array());

  client.Request("shutdown", nullptr);
  client.Notify("exit", nullptr);
  // Status 0 depends on the shutdown request before exit; without it the server ends with 1, as a
  // later test checks.
  EXPECT_EQ(client.ExitStatus(), 0);
}

TEST_F(LspTest, ReportsAnErrorInTheUnsavedTextOfASubObjectOnThatFile) {
  cli_test::LspClient client(GORSALC_PATH);
  Initialize(client);
  Open(client, "child.brel2", "CON K = 3\nPUB twice(v) : w\n  w := v * \n");
  Open(client, "top.brel2", TopOnDisk);
  // Messages about the child that arrive during this wait are kept, so the next call still finds
  // them.
  EXPECT_EQ(client.Diagnostics(Uri("top.brel2")), json::array());
  json diagnostics = client.Diagnostics(Uri("child.brel2"));
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0]["message"], "Expected an expression term");
  EXPECT_EQ(diagnostics[0]["range"]["start"]["line"], 2);
}

TEST_F(LspTest, ListsSymbolsAndFindsDefinitionsHoversAndCompletions) {
  cli_test::LspClient client(GORSALC_PATH);
  Initialize(client);
  Open(client, "top.brel2", TopOnDisk);

  json symbols = client.Request("textDocument/documentSymbol",
                                {{"textDocument", {{"uri", Uri("top.brel2")}}}})["result"];
  std::vector<std::pair<std::string, int>> listed;
  for (const json& symbol : symbols) listed.emplace_back(symbol["name"], symbol["kind"]);
  // The numbers are the protocol's symbol kinds: 14 constant, 2 module, 13 variable and 6 method.
  // The order is that of the declarations in the file.
  const std::vector<std::pair<std::string, int>> expectedSymbols = {
      {"LED", 14}, {"RATE", 14}, {"kid", 2}, {"count", 13}, {"flags", 13}, {"main", 6}};
  EXPECT_EQ(listed, expectedSymbols);
  std::vector<std::string> members;
  // The last symbol is main; its children are the parameters a and b, the result r and the local
  // x.
  for (const json& member : symbols.back()["children"]) members.push_back(member["name"]);
  EXPECT_EQ(members, (std::vector<std::string>{"a", "b", "r", "x"}));
  EXPECT_EQ(symbols.back()["selectionRange"], Range(7, 4, 8));

  struct DefinitionCase {
    uint32_t Line, Character;
    const char* File;
    json Range;
  };
  const DefinitionCase definitions[] = {
      {9, 17, "child.brel2", Range(1, 4, 9)},  // kid.twice
      {9, 30, "child.brel2", Range(0, 4, 5)},  // kid#K
      {9, 3, "top.brel2", Range(6, 7, 12)},    // count
      {9, 21, "top.brel2", Range(7, 9, 10)},   // the parameter a
      {9, 12, "top.brel2", Range(4, 2, 5)},    // kid
  };
  for (const DefinitionCase& c : definitions) {
    json result = client.Request("textDocument/definition", At("top.brel2", c.Line, c.Character));
    EXPECT_EQ(result["result"], (json{{"uri", Uri(c.File)}, {"range", c.Range}}))
        << c.Line << ":" << c.Character;
  }
  // Column 9 is the equals sign of the assignment, where there is no name to look up.
  EXPECT_TRUE(client.Request("textDocument/definition", At("top.brel2", 9, 9))["result"].is_null());

  struct HoverCase {
    uint32_t Line, Character;
    const char* Text;
  };
  // Integer constants show their value in hexadecimal as well, 56 being $38, while RATE shows only
  // its decimal value. For a routine the hover gives its declaration line and then its doc
  // comment, also across files.
  const HoverCase hovers[] = {
      {1, 3, "```brel2\nLED = 56 ($38)\n```"},
      {2, 3, "```brel2\nRATE = 2.5\n```"},
      {9, 30, "```brel2\nK = 3 ($3)\n```"},
      {7, 5, "```brel2\nPUB main(a, b) : r | x\n```\nStarts it\n"},
      {9, 16, "```brel2\nPUB twice(v) : w\n```\nDoubles v\n"},
  };
  for (const HoverCase& c : hovers) {
    json result = client.Request("textDocument/hover", At("top.brel2", c.Line, c.Character));
    EXPECT_EQ(result["result"]["contents"]["value"], c.Text) << c.Line << ":" << c.Character;
  }

  auto labels = [&client, this](uint32_t line, uint32_t character) {
    std::vector<std::string> found;
    json result = client.Request("textDocument/completion", At("top.brel2", line, character));
    for (const json& item : result["result"]) found.push_back(item["label"]);
    return found;
  };
  // Column 15 directly follows the dot, so only the child's routine is offered, not its constant
  // K.
  EXPECT_EQ(labels(9, 15), (std::vector<std::string>{"twice"}));
  // Column 30 directly follows the number sign, which selects the child's constants instead.
  EXPECT_EQ(labels(9, 30), (std::vector<std::string>{"K"}));
  // At the start of a statement in main, the file's own names come first, followed by the names
  // local to main.
  EXPECT_EQ(labels(10, 2), (std::vector<std::string>{"LED", "RATE", "kid", "count", "flags", "main",
                                                     "a", "b", "r", "x"}));
}

TEST_F(LspTest, AnswersMalformedMessagesWithErrorsAndKeepsServing) {
  cli_test::LspClient client(GORSALC_PATH);
  Initialize(client);
  struct Case {
    std::string Bytes;
    int Code;
  };
  // Builds the same frame as SendBody but returns it, so that framed bodies and bare headers can
  // share one table.
  auto framed = [](const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  // The codes are those of JSON-RPC: -32700 parse error, -32600 invalid request, -32601 method not
  // found and -32602 invalid parameters. The two entries without a body must be answered from the
  // header alone, and the next message must be read from right behind it.
  const Case cases[] = {
      {framed("{\"jsonrpc\": \"2.0\", \"id\": 1,"), -32700},
      {"Content-Type: text/plain\r\n\r\n", -32700},
      {framed("[1, 2]"), -32600},
      {framed("{\"jsonrpc\": \"2.0\", \"id\": 7}"), -32600},
      {framed("{\"jsonrpc\": \"1.0\", \"id\": 8, \"method\": \"shutdown\"}"), -32600},
      {framed("{\"jsonrpc\": 2, \"id\": 11, \"method\": \"shutdown\"}"), -32600},
      {"Content-Length: 99999999999\r\n\r\n", -32700},
      {framed("{\"jsonrpc\": \"2.0\", \"id\": 9, \"method\": \"workspace/frobnicate\"}"), -32601},
      {framed("{\"jsonrpc\": \"2.0\", \"id\": 10, \"method\": \"textDocument/hover\"}"), -32602},
  };
  for (const Case& c : cases) {
    client.SendRaw(c.Bytes);
    // The match is on the error member and not on an id, since a message that cannot be parsed
    // yields no id to answer with. WaitFor removes each reply, so the next case cannot pick up an
    // old one.
    json reply = client.WaitFor([](const json& m) { return m.contains("error"); });
    EXPECT_EQ(reply["error"]["code"], c.Code) << c.Bytes;
  }
  EXPECT_TRUE(client.Request("shutdown", nullptr)["result"].is_null());
  client.Notify("exit", nullptr);
  EXPECT_EQ(client.ExitStatus(), 0);
}

TEST_F(LspTest, ExitWithoutShutdownEndsWithStatusOne) {
  cli_test::LspClient client(GORSALC_PATH);
  Initialize(client);
  client.Notify("exit", nullptr);
  EXPECT_EQ(client.ExitStatus(), 1);
}

TEST_F(LspTest, CompilesKasmOnlyFilesWhenMarkedOrAsked) {
  struct Case {
    const char* FirstLine;
    bool AskedForKasm;
    json Diagnostics;
  };
  const json noPub = json::array({{{"range", Range(4, 0, 0)},
                                   {"severity", 1},
                                   {"source", "gorsalc"},
                                   {"message", "No PUB routines found"}}});
  // The marker in the first line counts with or without spaces and in either case; the option does
  // the same for a file without it. With neither, the file needs a PUB routine.
  const Case cases[] = {
      {"' gorsal: kasm\n", false, json::array()},
      {"'GORSAL:KASM\n", false, json::array()},
      {"' just a program\n", true, json::array()},
      {"' just a program\n", false, noPub},
  };
  for (const Case& c : cases) {
    cli_test::LspClient client(GORSALC_PATH);
    Initialize(client, {{"kasm", c.AskedForKasm}});
    Open(client, "prog.brel2", std::string(c.FirstLine) + "DAT\n  org\nx nop\n");
    EXPECT_EQ(client.Diagnostics(Uri("prog.brel2")), c.Diagnostics) << c.FirstLine;
  }
}

TEST(LspPositions, CountUtf16UnitsOnLinesEndedAnyWay) {
  // The literal is split before b because b is a hexadecimal digit and would be read as part of
  // the escape \x80.
  const std::string text =
      "a\xC3\xA9\r\n\xF0\x9F\x98\x80"
      "b\rc\nd";
  struct Case {
    size_t Offset;
    uint32_t Line, Character;
  };
  const Case cases[] = {{0, 0, 0},  {3, 0, 2},  {5, 1, 0},  {9, 1, 2},
                        {10, 1, 3}, {11, 2, 0}, {13, 3, 0}, {14, 3, 1}};
  for (const Case& c : cases) {
    cli::TextPosition position = cli::PositionOfOffset(text, c.Offset);
    EXPECT_EQ(position.Line, c.Line) << c.Offset;
    EXPECT_EQ(position.Character, c.Character) << c.Offset;
    EXPECT_EQ(cli::OffsetOfPosition(text, {c.Line, c.Character}), c.Offset) << c.Offset;
  }
  // A character past the end of its line stops before the line ending, here at offset 3, and a
  // line past the last gives the end of the text.
  EXPECT_EQ(cli::OffsetOfPosition(text, {0, 99}), 3u);
  EXPECT_EQ(cli::OffsetOfPosition(text, {9, 0}), text.size());
}

}  // namespace
