/*
 * Takes the port from an existing terminal on construction and settles its return on destruction,
 * so the object must outlive the command's use of the port.
 */
#include "ide/terminal_handover.h"

#include "ide/editor_form.h"
#include "loader/serial_link.h"
#include "windows/terminal_form.h"

namespace ide {

TerminalHandOver::TerminalHandOver(TEditorForm& form) : form_(form) {
  if (auto* terminal = form_.findChild<TTerminalForm*>()) terminal->GiveUpPort();
}

TerminalHandOver::~TerminalHandOver() {
  if (showTerminal_) {
    // Link.ComPort is read only now because the hardware search may have changed it.
    ide::ShowTerminal(form_, loader::Link.ComPort);
  } else if (auto* terminal = form_.findChild<TTerminalForm*>()) {
    terminal->TakePortAgain();
  }
}

void ShowTerminal(TEditorForm& form, int32_t comPort) {
  form.KeptWindow<TTerminalForm>().ShowOnPort(comPort);
}

}  // namespace ide
