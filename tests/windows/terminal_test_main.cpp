// The terminal's tests keep their settings in a folder of their own, never in the user's.
#include <QTemporaryDir>
#include <cstdlib>

#include "tests/windows/window_test_main.h"

int main(int argc, char** argv) {
  const QTemporaryDir settings;
  if (!settings.isValid()) return 1;
  setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
  return window_test::RunWindowTests(argc, argv);
}
