// The serial terminal around the Run commands that use the port: it gives the port up while a
// download or hardware search runs and takes it again after, or, once an application has been
// downloaded, shows what the application sends on the port the download used.
#pragma once

#include <cstdint>

class TEditorForm;

namespace ide {

class TerminalHandOver {
 public:
  explicit TerminalHandOver(TEditorForm& form);
  ~TerminalHandOver();
  TerminalHandOver(const TerminalHandOver&) = delete;
  TerminalHandOver& operator=(const TerminalHandOver&) = delete;

  // The command has downloaded an application: the terminal opens, or comes to the front, on
  // loader::Link.ComPort when the command is over.
  void ShowTerminal() { showTerminal_ = true; }

 private:
  TEditorForm& form_;
  bool showTerminal_ = false;
};

// Opens the terminal, or brings it to the front, on COMn.
void ShowTerminal(TEditorForm& form, int32_t comPort);

}  // namespace ide
