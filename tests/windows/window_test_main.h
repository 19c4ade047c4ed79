// A main() for the tests of real windows: it runs them inside a QApplication, with the settings
// in a folder of their own, never in the user's.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "editor/file_modes.h"

namespace window_test {

// Listing the tests needs no display; running them needs the application object.
inline int RunWindowTests(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  const QTemporaryDir settings;
  if (!settings.isValid()) return 1;
  setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
  QApplication application(argc, argv);
  QApplication::setApplicationName(editor::ApplicationTitle);
  // Tests that close the only window must not end the event loops of later tests.
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}

}  // namespace window_test
