// gorsal: the IDE. Sets the application's title, creates the windows, main window first, starts
// the editor with the command line and runs the message loop.
#include <QApplication>
#include <string>
#include <vector>

#include "editor/file_modes.h"
#include "ide/editor_form.h"
#include "windows/progress_form.h"

int main(int argc, char** argv) {
  // Qt takes its own options out of argc and argv; the rest belongs to the editor.
  QApplication application(argc, argv);
  QApplication::setApplicationName(editor::ApplicationTitle);
  TEditorForm editorForm;
  TProgressForm progressForm(&editorForm);
  editorForm.SetProgressForm(&progressForm);
  editorForm.FormShow(std::vector<std::string>(argv + 1, argv + argc));
  return QApplication::exec();
}
