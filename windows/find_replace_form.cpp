/*
 * Asks for a search text, a replacement and two options, and tells the caller which action was
 * chosen. Each button closes the window with its own result number, which Execute looks up in
 * ResultActions. While the window is open, UpdateControls follows every change of the search text,
 * and eventFilter turns Enter in either edit into a click on Find. Execute stores the inputs in
 * editor::FindReplace before it returns, whichever way the window was closed.
 */
#include "windows/find_replace_form.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <array>
#include <string>

#include "windows/fixed_border.h"

namespace {

constexpr int ClientWidth = 353;
constexpr int ClientHeight = 95;
constexpr int MemoWidth = 176;
constexpr int MemoHeight = 21;

// The results the buttons close with.
constexpr int FindResult = 1;
// This has no entry in ResultActions, and neither has the 0 that QDialog gives on Escape, so
// Execute reports Cancel for both. A new result must differ from these and from the others.
constexpr int CancelResult = 2;
constexpr int ReplaceResult = 4;
constexpr int AllResult = 8;

struct ResultAction {
  int Result;
  editor::FindReplaceAction Action;
};
constexpr std::array<ResultAction, 3> ResultActions = {{
    {FindResult, editor::FindReplaceAction::Find},
    {ReplaceResult, editor::FindReplaceAction::Replace},
    {AllResult, editor::FindReplaceAction::All},
}};

QPlainTextEdit* Memo(QWidget* parent, const char* name, int top) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(name);
  memo->setGeometry(8, top, MemoWidth, MemoHeight);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab moves on to the next control instead of being typed into the text.
  memo->setTabChangesFocus(true);
  // An edit 21 pixels high has no room for scroll bars.
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return memo;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const char* caption, int top) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  box->setGeometry(249, top, 96, 21);
  return box;
}

// A button that closes the window with result.
QPushButton* Button(QDialog* dialog, const char* name, const char* caption, const QRect& place,
                    int result) {
  auto* button = new QPushButton(caption, dialog);
  button->setObjectName(name);
  button->setGeometry(place);
  // Buttons in a dialog are auto-default otherwise, and one with the focus would take over from
  // Find as the default.
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, dialog,
                   [dialog, result] { dialog->done(result); });
  return button;
}

// The edit's text as editor bytes, its line breaks as CR LF pairs; characters beyond Latin-1
// have no byte and are left out.
std::string Bytes(const QPlainTextEdit& memo) {
  std::string bytes;
  for (QChar c : memo.toPlainText()) {
    // Only the CR is added here; the line feed itself passes the next test and follows it, so
    // "a\nb" becomes a, CR, LF, b.
    if (c == '\n') bytes += '\r';
    if (c.unicode() <= 0xFF) bytes += static_cast<char>(c.unicode());
  }
  return bytes;
}

}  // namespace

TFindReplaceForm::TFindReplaceForm(QWidget* owner)
    : QDialog(owner, windows::FixedBorder | Qt::WindowStaysOnTopHint),
      findMemo_(Memo(this, "FindMemo", 8)),
      replaceMemo_(Memo(this, "ReplaceMemo", 33)),
      startCheckBox_(CheckBox(this, "StartCheckBox", "From &Start", 8)),
      wordCheckBox_(CheckBox(this, "WordCheckBox", "&Word Only", 33)),
      findButton_(Button(this, "FindButton", "&Find", QRect(8, 62, 75, 25), FindResult)),
      replaceButton_(
          Button(this, "ReplaceButton", "&Replace", QRect(91, 62, 75, 25), ReplaceResult)),
      allButton_(Button(this, "AllButton", "&All", QRect(192, 8, 49, 46), AllResult)) {
  setObjectName("FindReplaceForm");
  setWindowTitle("Find/Replace");
  setFixedSize(ClientWidth, ClientHeight);
  Button(this, "CancelButton", "&Cancel", QRect(174, 62, 75, 25), CancelResult);
  findButton_->setDefault(true);
  // The signal connected below fires only on a change, so the state for an empty search text is
  // set by hand.
  wordCheckBox_->setEnabled(false);
  findButton_->setEnabled(false);
  replaceButton_->setEnabled(false);
  allButton_->setEnabled(false);
  // The edits have the focus while the user types and would take Enter as a line break, so their
  // events are caught first.
  findMemo_->installEventFilter(this);
  replaceMemo_->installEventFilter(this);
  connect(findMemo_, &QPlainTextEdit::textChanged, this, &TFindReplaceForm::UpdateControls);
}

editor::FindReplaceAction TFindReplaceForm::Execute(bool replaceEnabled) {
  // The caller alone decides about Replace; UpdateControls leaves this button untouched.
  replaceButton_->setEnabled(replaceEnabled);
  QRect frame = geometry();
  frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
  setGeometry(frame);
  FormActivate();
  const int result = exec();
  // Runs after Cancel too, so the texts and options are kept even when no action follows.
  StoreSettings();
  for (const ResultAction& entry : ResultActions) {
    if (entry.Result == result) return entry.Action;
  }
  return editor::FindReplaceAction::Cancel;
}

void TFindReplaceForm::FormActivate() {
  UpdateControls();
  // With the old text selected, typing replaces it.
  findMemo_->selectAll();
  replaceMemo_->selectAll();
  findMemo_->setFocus();
}

void TFindReplaceForm::UpdateControls() {
  // The checks see the same bytes that StoreSettings keeps, without the characters Bytes leaves
  // out.
  const std::string findText = Bytes(*findMemo_);
  findButton_->setEnabled(editor::CanFind(findText));
  allButton_->setEnabled(editor::CanFind(findText));
  wordCheckBox_->setEnabled(editor::CanMatchWord(findText));
}

bool TFindReplaceForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return QDialog::eventFilter(watched, event);
  // When Find is disabled the key is still swallowed below, so Enter neither searches nor breaks
  // the line.
  if (findButton_->isEnabled()) findButton_->click();
  return true;
}

void TFindReplaceForm::StoreSettings() {
  editor::FindReplace.FindText = Bytes(*findMemo_);
  editor::FindReplace.ReplaceText = Bytes(*replaceMemo_);
  editor::FindReplace.FromStart = startCheckBox_->isChecked();
  editor::FindReplace.WordOnly = wordCheckBox_->isChecked();
}
