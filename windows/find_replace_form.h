// The find/replace window: the find and replace texts, From Start and Word Only, and the button
// that says what to do with them. Created once and kept, so its texts and check boxes keep their
// values between uses; each close copies them into editor::FindReplace.
#pragma once

#include <QDialog>

#include "editor/find_replace.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class TFindReplaceForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TFindReplaceForm(QWidget* owner);

  // Centres the window on the screen and shows it modally, with Replace enabled only when
  // replaceEnabled; returns what it closed with.
  editor::FindReplaceAction Execute(bool replaceEnabled);
  // What activation does: the button states, both texts selected, the find text focused.
  void FormActivate();
  // Find and All need a find text; Word Only one made of word characters alone.
  void UpdateControls();

 protected:
  // Enter in either text presses the default button instead of breaking the line.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StoreSettings();

  QPlainTextEdit* findMemo_;
  QPlainTextEdit* replaceMemo_;
  QCheckBox* startCheckBox_;
  QCheckBox* wordCheckBox_;
  QPushButton* findButton_;
  QPushButton* replaceButton_;
  QPushButton* allButton_;
};
