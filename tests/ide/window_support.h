// What the tests of the real main window share: the window shown with its progress window, and
// the main() of the window tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "ide/editor_form.h"
#include "tests/windows/window_test_main.h"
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

using window_test::RunWindowTests;

}  // namespace editor_test
