// What the tests of the real windows share: the program's main window shown with its progress
// window, and a main() that runs the tests inside a QApplication.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_form.h"
#include "editor/file_modes.h"
#include "windows/progress_form.h"

namespace editor_test {

// The main window, shown and active, as the program starts it with arguments.
inline std::unique_ptr<TEditorForm> ShowEditorForm(const std::vector<std::string>& arguments = {}) {
  auto form = std::make_unique<TEditorForm>();
  form->SetProgressForm(new TProgressForm(form.get()));
  form->FormShow(arguments);
  EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
  return form;
}

// Listing the tests needs no display; running them needs the application object.
inline int RunWindowTests(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  QApplication application(argc, argv);
  QApplication::setApplicationName(editor::ApplicationTitle);
  // Tests that close the only window must not end the event loops of later tests.
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}

}  // namespace editor_test
