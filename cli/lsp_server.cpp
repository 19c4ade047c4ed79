/*
 * Answers a language client's JSON-RPC messages in a single loop. Run reads a message and Handle
 * checks it, then passes a notification to Notified and a request to Dispatch, whose result goes
 * back under the request's id. Opening or editing a document only updates the store and marks the
 * path as changed; the build for its diagnostics runs once the changes have paused. Requests about
 * symbols build the tree anew through AnalysisOf, then look a name up by its byte offset, in the
 * document itself or in the sub-object named before the separator.
 */
#include "cli/lsp_server.h"

#include <chrono>
#include <cstring>
#include <set>
#include <utility>

#include "cli/lsp_analysis.h"
#include "cli/lsp_documents.h"
#include "cli/lsp_transport.h"

namespace cli {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Counted from the latest change, so that a burst of keystrokes ends in one build instead of one
// for each key.
constexpr auto DiagnosticsDelay = std::chrono::milliseconds(50);
// The codes JSON-RPC 2.0 reserves for these failures.
constexpr int ParseError = -32700;
constexpr int InvalidRequest = -32600;
constexpr int MethodNotFound = -32601;
constexpr int InvalidParams = -32602;

// Thrown by a handler for a request it cannot serve.
struct RequestError {
  int Code;
  std::string Message;
};

// The protocol's range for the bytes [start, finish) of text, which must be the text the offsets
// were taken from. Lines and characters come out the same whichever line ends a text has, so a
// range found in the compiler's text with CR ends also fits a client's text with CR LF.
json Range(const std::string& text, uint32_t start, uint32_t finish) {
  TextPosition from = PositionOfOffset(text, start);
  TextPosition to = PositionOfOffset(text, finish);
  return {{"start", {{"line", from.Line}, {"character", from.Character}}},
          {"end", {{"line", to.Line}, {"character", to.Character}}}};
}

// A missing or mistyped member throws a json::exception, which Handle turns into InvalidParams for
// a request.
TextPosition PositionOf(const json& position) {
  return {position.at("line").get<uint32_t>(), position.at("character").get<uint32_t>()};
}

// The name under the cursor and, when it follows "o." or "o#", the object instance o and the
// separator.
struct NameAt {
  std::string Name;
  std::string Object;
  char Separator = 0;
  size_t Offset = 0;
};

// With wholeName the name runs on past offset, as a hover needs; without it the name stops at the
// cursor, as completion needs. In "uart.tx" with offset 6, start is 5 and end is 7, which gives
// Name "tx", Object "uart" and Separator '.'; without wholeName, Name is "t". A separator with no
// name before it leaves Object empty, so callers test Object and not Separator.
NameAt NameAtOffset(const std::string& text, size_t offset, bool wholeName) {
  size_t start = offset;
  while (start > 0 && IsNameByte(text[start - 1])) start--;
  size_t end = offset;
  while (wholeName && end < text.size() && IsNameByte(text[end])) end++;
  NameAt at{text.substr(start, end - start), {}, 0, offset};
  if (start > 0 && (text[start - 1] == '.' || text[start - 1] == '#')) {
    size_t objectEnd = start - 1;
    size_t objectStart = objectEnd;
    while (objectStart > 0 && IsNameByte(text[objectStart - 1])) objectStart--;
    at.Object = text.substr(objectStart, objectEnd - objectStart);
    at.Separator = text[start - 1];
  }
  return at;
}

// The protocol's numbers for each kind of symbol: as a document symbol and as a completion item.
struct KindNumbers {
  SymbolKind Kind;
  int Symbol;
  int Completion;
};
// In the protocol 14 and 21 are a constant, 8 and 5 a field, 6 and 2 a method, 2 and 9 a module. A
// kind without a row here gets OtherKinds.
constexpr KindNumbers KindTable[] = {
    {SymbolKind::Constant, 14, 21}, {SymbolKind::FloatConstant, 14, 21},
    {SymbolKind::DatLabel, 8, 5},   {SymbolKind::PubMethod, 6, 2},
    {SymbolKind::PriMethod, 6, 2},  {SymbolKind::Object, 2, 9},
};
// Parameters and results end up here too; the Kind given is not looked at.
constexpr KindNumbers OtherKinds = {SymbolKind::Variable, 13, 6};  // variables and locals

const KindNumbers& NumbersOf(SymbolKind kind) {
  for (const KindNumbers& numbers : KindTable) {
    if (numbers.Kind == kind) return numbers;
  }
  return OtherKinds;
}

int LspSymbolKind(SymbolKind kind) {
  return NumbersOf(kind).Symbol;
}

int CompletionKind(SymbolKind kind) {
  return NumbersOf(kind).Completion;
}

// The value as a hover shows it: an integer as signed decimal and hex, so 0xFFFFFFFF gives "-1
// ($FFFFFFFF)", and a float from its bits, so 0x3FC00000 gives "1.5".
std::string ConstantValue(const SourceSymbol& symbol) {
  if (symbol.Kind == SymbolKind::FloatConstant) {
    float value;
    // The bits are copied, not converted: a cast would turn them into the float nearest to the
    // integer.
    std::memcpy(&value, &symbol.Value, sizeof value);
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "$%X", symbol.Value);
  return std::to_string(static_cast<int32_t>(symbol.Value)) + " (" + hex + ")";
}

class Server {
 public:
  Server(int in, int out) : transport_(in, out) {}
  int Run();

 private:
  void Handle(const std::string& body);
  void Notified(const std::string& method, const json& params);
  void Edited(const json& params);
  json Dispatch(const std::string& method, const json& params);
  void Notify(const std::string& method, const json& params);

  void Initialize(const json& params);
  void Changed(const std::string& path);
  void PublishDiagnostics();
  void Publish(const std::string& path, const std::string& text, const SourceError* error);

  std::string PathOf(const json& params) const;
  bool IsKasm(const std::string& path) const;
  void Keep(Analysis analysis);
  const Analysis& AnalysisOf(const std::string& path);
  const SourceSymbol* FindIn(const Analysis& analysis, const std::string& name,
                             size_t offset) const;
  const Analysis* SubObjectOf(const Analysis& analysis, const NameAt& at);
  const SourceSymbol* FindMember(const Analysis& analysis, const NameAt& at, const Analysis** in);

  json DocumentSymbols(const json& params);
  const SourceSymbol* SymbolAt(const json& params, const Analysis** in);
  json Definition(const json& params);
  json Hover(const json& params);
  json Completion(const json& params);

  LspTransport transport_;
  DocumentStore documents_;
  std::map<std::string, Analysis> analyses_;  // the last of each source that had its symbols
  // Paths whose diagnostics are due at deadline_; Run waits without a time limit while this is
  // empty.
  std::set<std::string> changed_;
  // Means something only while changed_ has entries; all of them share it.
  Clock::time_point deadline_;
  // From the client's initialization options: every source is then built as KASM2, whatever its
  // first line says.
  bool kasm_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
};

void Server::Notify(const std::string& method, const json& params) {
  transport_.Write({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

std::string Server::PathOf(const json& params) const {
  std::optional<std::string> path =
      PathOfUri(params.at("textDocument").at("uri").get<std::string>());
  if (!path) throw RequestError{InvalidParams, "only file: URIs are served"};
  return *path;
}

bool Server::IsKasm(const std::string& path) const {
  if (kasm_) return true;
  const OpenDocument* open = documents_.Find(path);
  return open != nullptr && MarkedAsKasm(open->Text);
}

// A build's symbols are kept unless the build failed in another file than path, when those of
// the build before stay.
void Server::Keep(Analysis analysis) {
  // The first analysis of a path is kept even when its build failed, so that AnalysisOf has an
  // entry to return.
  if (analysis.Built || analysis.Error.Path == analysis.Path ||
      analyses_.count(analysis.Path) == 0) {
    analyses_[analysis.Path] = std::move(analysis);
  }
}

// Builds on each call, so the result takes in the open documents as they are now, unless Keep
// holds on to the earlier one. The reference stays valid while other paths are analysed, because a
// std::map does not move its elements; FindMember relies on this when it analyses a sub-object
// while its caller still holds the parent's analysis. Closing the document erases the entry.
const Analysis& Server::AnalysisOf(const std::string& path) {
  Keep(Analyse(path, documents_, IsKasm(path)));
  return analyses_[path];
}

void Server::Initialize(const json& params) {
  if (params.contains("initializationOptions") && params["initializationOptions"].is_object()) {
    // A kasm that is not a boolean throws, and the request is answered with InvalidParams.
    kasm_ = params["initializationOptions"].value("kasm", false);
  }
}

// Puts off the diagnostics of the paths already waiting as well, as there is one deadline for all.
void Server::Changed(const std::string& path) {
  changed_.insert(path);
  deadline_ = Clock::now() + DiagnosticsDelay;
}

// Sends the full list of path's diagnostics, which replaces the one the client shows; without an
// error the list is empty and so clears it.
void Server::Publish(const std::string& path, const std::string& text, const SourceError* error) {
  json diagnostics = json::array();
  if (error != nullptr) {
    diagnostics.push_back({{"range", Range(text, error->Start, error->Finish)},
                           {"severity", 1},
                           {"source", "gorsalc"},
                           {"message", error->Message}});
  }
  Notify("textDocument/publishDiagnostics",
         {{"uri", UriOfPath(path)}, {"diagnostics", diagnostics}});
}

void Server::PublishDiagnostics() {
  std::set<std::string> paths;
  // Emptied before the builds, so that Run goes back to waiting without a timeout.
  paths.swap(changed_);
  for (const std::string& path : paths) {
    // The document may have been closed since its change; didClose has already cleared its
    // diagnostics.
    if (documents_.Find(path) == nullptr) continue;
    Analysis result = Analyse(path, documents_, IsKasm(path));
    // Sources without the error are published too: this clears an error that an earlier build
    // reported in one of them and that is now gone.
    for (const auto& [source, text] : result.Sources) {
      bool failed = source == result.Error.Path;
      Publish(source, text, failed ? &result.Error : nullptr);
    }
    // The failing file is not among the loaded sources, so there is no text to measure in. With an
    // empty text both offsets are clamped to 0, and the error shows at the start of the file.
    if (!result.Error.Path.empty() && result.Sources.count(result.Error.Path) == 0) {
      Publish(result.Error.Path, {}, &result.Error);
    }
    // Last, because the move empties the result that the steps above read.
    Keep(std::move(result));
  }
}

// Looks among the members of the method around offset first, so that a parameter or local hides a
// file-wide symbol of the same name. Members of other methods are passed over. Returns nullptr
// when nothing matches; the pointer goes into analysis and lives as long as its symbols do.
const SourceSymbol* Server::FindIn(const Analysis& analysis, const std::string& name,
                                   size_t offset) const {
  const std::string wanted = UpperCase(name);
  for (const SourceSymbol& symbol : analysis.Symbols) {
    bool inMethod = offset >= symbol.Start && offset < symbol.Finish;
    for (const SourceSymbol& member : symbol.Members) {
      if (inMethod && UpperCase(member.Name) == wanted) return &member;
    }
  }
  for (const SourceSymbol& symbol : analysis.Symbols) {
    if (UpperCase(symbol.Name) == wanted) return &symbol;
  }
  return nullptr;
}

// What may follow an object instance and separator: a PUB method after ".", a constant after "#".
bool FitsSeparator(const SourceSymbol& symbol, char separator) {
  if (separator == '.') return symbol.Kind == SymbolKind::PubMethod;
  return symbol.Kind == SymbolKind::Constant || symbol.Kind == SymbolKind::FloatConstant;
}

// The analysis of the sub-object whose instance at.Object names, or nullptr when it names none
// or the sub-object's source is not found.
const Analysis* Server::SubObjectOf(const Analysis& analysis, const NameAt& at) {
  const SourceSymbol* object = FindIn(analysis, at.Object, at.Offset);
  if (object == nullptr || object->Kind != SymbolKind::Object) return nullptr;
  std::string path = FindSubObjectSource(analysis.Path, object->ObjectFile);
  return path.empty() ? nullptr : &AnalysisOf(path);
}

// The symbol at.Name in the sub-object that at.Object stands for. It sets in as soon as the
// sub-object is found, before the name is looked up, so in may have changed even when the result
// is nullptr.
const SourceSymbol* Server::FindMember(const Analysis& analysis, const NameAt& at,
                                       const Analysis** in) {
  const Analysis* sub = SubObjectOf(analysis, at);
  if (sub == nullptr) return nullptr;
  *in = sub;
  const std::string wanted = UpperCase(at.Name);
  for (const SourceSymbol& symbol : sub->Symbols) {
    if (FitsSeparator(symbol, at.Separator) && UpperCase(symbol.Name) == wanted) return &symbol;
  }
  return nullptr;
}

// Calls itself for a method's members, which become its children. The offsets of symbol and
// members must all belong to text.
json SymbolJson(const std::string& text, const SourceSymbol& symbol) {
  json children = json::array();
  for (const SourceSymbol& member : symbol.Members) children.push_back(SymbolJson(text, member));
  return {{"name", symbol.Name},
          {"kind", LspSymbolKind(symbol.Kind)},
          {"range", Range(text, symbol.Start, symbol.Finish)},
          {"selectionRange", Range(text, symbol.NameStart, symbol.NameFinish)},
          {"children", children}};
}

json Server::DocumentSymbols(const json& params) {
  const Analysis& analysis = AnalysisOf(PathOf(params));
  json symbols = json::array();
  for (const SourceSymbol& symbol : analysis.Symbols) {
    symbols.push_back(SymbolJson(analysis.Text, symbol));
  }
  return symbols;
}

// The symbol named at the request's position, and the analysis of the file it stands in.
const SourceSymbol* Server::SymbolAt(const json& params, const Analysis** in) {
  const Analysis& analysis = AnalysisOf(PathOf(params));
  // The offset is taken in analysis.Text, since the symbols' offsets refer to that text.
  NameAt at = NameAtOffset(
      analysis.Text, OffsetOfPosition(analysis.Text, PositionOf(params.at("position"))), true);
  *in = &analysis;
  // FindMember moves in to the sub-object's analysis, so that callers take ranges, lines and
  // documentation from the file that defines the symbol.
  return at.Object.empty() ? FindIn(analysis, at.Name, at.Offset) : FindMember(analysis, at, in);
}

json Server::Definition(const json& params) {
  const Analysis* in = nullptr;
  const SourceSymbol* found = SymbolAt(params, &in);
  // A null result is the protocol's answer for "nothing found here", not an error.
  if (found == nullptr) return nullptr;
  return {{"uri", UriOfPath(in->Path)},
          {"range", Range(in->Text, found->NameStart, found->NameFinish)}};
}

json Server::Hover(const json& params) {
  const Analysis* in = nullptr;
  const SourceSymbol* found = SymbolAt(params, &in);
  if (found == nullptr) return nullptr;
  std::string text;
  // Constants show their computed value, such as "LIMIT = 16 ($10)", where the source line might
  // hold only an expression. Other symbols show the line they are defined on.
  if (found->Kind == SymbolKind::Constant || found->Kind == SymbolKind::FloatConstant) {
    text = "```brel2\n" + found->Name + " = " + ConstantValue(*found) + "\n```";
  } else {
    text = "```brel2\n" + LineOf(in->Text, found->NameStart) + "\n```";
    if (found->Kind == SymbolKind::PubMethod || found->Kind == SymbolKind::PriMethod) {
      std::string documentation = MethodDocumentation(in->Text, *found);
      // Added after the closing fence, so that the client renders it as markdown and not as code.
      if (!documentation.empty()) text += "\n" + documentation;
    }
  }
  return {{"contents", {{"kind", "markdown"}, {"value", text}}}};
}

// Offers all names that fit the place and leaves it to the client to narrow them by the letters
// typed, so at.Name is not used.
json Server::Completion(const json& params) {
  const Analysis& analysis = AnalysisOf(PathOf(params));
  size_t offset = OffsetOfPosition(analysis.Text, PositionOf(params.at("position")));
  NameAt at = NameAtOffset(analysis.Text, offset, false);
  json items = json::array();
  auto add = [&items](const SourceSymbol& symbol) {
    items.push_back({{"label", symbol.Name}, {"kind", CompletionKind(symbol.Kind)}});
  };
  if (!at.Object.empty()) {
    const Analysis* sub = SubObjectOf(analysis, at);
    // After a separator the file's own names would not fit, so an unknown object gives an empty
    // list.
    if (sub == nullptr) return items;
    for (const SourceSymbol& symbol : sub->Symbols) {
      if (FitsSeparator(symbol, at.Separator)) add(symbol);
    }
    return items;
  }
  for (const SourceSymbol& symbol : analysis.Symbols) {
    add(symbol);
    // Finish counts as inside here, unlike in FindIn: for a method at [10, 20) a cursor at 20,
    // just behind its last byte, still gets the method's locals.
    if (offset >= symbol.Start && offset <= symbol.Finish) {
      for (const SourceSymbol& member : symbol.Members) add(member);
    }
  }
  return items;
}

json Server::Dispatch(const std::string& method, const json& params) {
  if (method == "initialize") {
    Initialize(params);
    // A change of 2 asks the client for incremental edits, which Edited applies as ranges. The
    // trigger characters are the two separators NameAtOffset knows.
    return {{"capabilities",
             {{"textDocumentSync", {{"openClose", true}, {"change", 2}}},
              {"documentSymbolProvider", true},
              {"definitionProvider", true},
              {"hoverProvider", true},
              {"completionProvider", {{"triggerCharacters", {".", "#"}}}}}},
            {"serverInfo", {{"name", "gorsalc"}}}};
  }
  if (method == "shutdown") {
    // Only recorded: the loop runs on until the exit notification, and Run then takes its status
    // from this.
    shutdown_ = true;
    return nullptr;
  }
  if (method == "textDocument/documentSymbol") return DocumentSymbols(params);
  if (method == "textDocument/definition") return Definition(params);
  if (method == "textDocument/hover") return Hover(params);
  if (method == "textDocument/completion") return Completion(params);
  throw RequestError{MethodNotFound, "unknown method " + method};
}

// The notifications that open, change and close documents, and exit; others are ignored.
void Server::Notified(const std::string& method, const json& params) {
  if (method == "exit") exited_ = true;
  if (method == "textDocument/didOpen") {
    const json& document = params.at("textDocument");
    std::string path = PathOf(params);
    documents_.Open(path, document.at("text").get<std::string>(), document.value("version", 0));
    Changed(path);
  } else if (method == "textDocument/didChange") {
    Edited(params);
  } else if (method == "textDocument/didClose") {
    std::string path = PathOf(params);
    documents_.Close(path);
    // The kept symbols came from the text the client had open, so they go with it.
    analyses_.erase(path);
    Publish(path, {}, nullptr);
  }
}

// The changes of a didChange, each a range replaced or the whole text; a document that is not
// open is left alone.
void Server::Edited(const json& params) {
  const std::string path = PathOf(params);
  if (documents_.Find(path) == nullptr) return;
  int version = params.at("textDocument").value("version", 0);
  // The order matters: each range refers to the text as the change before it left it.
  for (const json& change : params.at("contentChanges")) {
    std::string text = change.at("text").get<std::string>();
    if (change.contains("range")) {
      documents_.ReplaceRange(path, PositionOf(change["range"].at("start")),
                              PositionOf(change["range"].at("end")), text, version);
    } else {
      documents_.Open(path, std::move(text), version);
    }
  }
  Changed(path);
}

// Takes one message body through parsing, the checks of its form, and the call. Failures in form
// are answered here; those inside a handler arrive as exceptions.
void Server::Handle(const std::string& body) {
  // With exceptions turned off, text that is not JSON comes back as a discarded value.
  json message = json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    transport_.Write({{"jsonrpc", "2.0"},
                      {"id", nullptr},
                      {"error", {{"code", ParseError}, {"message", "the message is not JSON"}}}});
    return;
  }
  // Null when there is no id, which is what an error answer must then carry. A request and a
  // notification are told apart further down by whether the member is present, not by this value.
  json id = message.is_object() && message.contains("id") ? message["id"] : json();
  auto fail = [this, &id](int code, const std::string& text) {
    transport_.Write(
        {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}});
  };
  if (!message.is_object() || !(message.contains("jsonrpc") && message["jsonrpc"] == "2.0") ||
      !message.contains("method") || !message["method"].is_string() ||
      !(id.is_null() || id.is_number_integer() || id.is_string())) {
    fail(InvalidRequest, "the message is not a JSON-RPC 2.0 request or notification");
    return;
  }
  const std::string method = message["method"];
  // Without params handlers get an empty object, so that their at() calls throw an exception that
  // is caught below.
  const json params = message.value("params", json::object());
  try {
    if (!message.contains("id")) {
      Notified(method, params);
      return;
    }
    // Dispatch finishes before Write starts, so a handler that throws has sent nothing and the
    // client gets the error as the only answer.
    transport_.Write({{"jsonrpc", "2.0"}, {"id", id}, {"result", Dispatch(method, params)}});
  } catch (const RequestError& error) {
    fail(error.Code, error.Message);
  } catch (const json::exception& error) {
    // A notification with missing or mistyped members is dropped without an answer.
    if (message.contains("id")) fail(InvalidParams, error.what());
  }
}

int Server::Run() {
  while (!exited_) {
    int timeout = -1;
    if (!changed_.empty()) {
      // With 20 ms gone of the 50, the wait is 30 ms. A deadline already past gives a negative
      // number, which poll would take as no time limit, hence the 0.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
      timeout = static_cast<int>(std::max<long>(0, left.count()));
    }
    std::string body;
    FrameResult frame = transport_.Read(body, timeout);
    if (frame == FrameResult::Closed) return 1;
    if (frame == FrameResult::Message) Handle(body);
    if (frame == FrameResult::BadHeader) {
      transport_.Write(
          {{"jsonrpc", "2.0"},
           {"id", nullptr},
           {"error", {{"code", ParseError}, {"message", "a header without Content-Length"}}}});
    }
    // Tested after every read, whether it brought a message or timed out. An edit just handled has
    // moved the deadline on, so its build waits for a later round.
    if (!changed_.empty() && Clock::now() >= deadline_) PublishDiagnostics();
  }
  return shutdown_ ? 0 : 1;
}

}  // namespace

int RunLanguageServer(int in, int out) {
  Server server(in, out);
  return server.Run();
}

}  // namespace cli
