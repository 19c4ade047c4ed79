// `gorsalc lsp`: a language server for Brel2 and KASM2 on standard input and output.
#pragma once

namespace cli {

// Serves until the client's exit notification (status 0 after a shutdown request, else 1) or
// the end of the input (1).
int RunLanguageServer(int in, int out);

}  // namespace cli
