// The terminal's view driven by real key events, and the kept baud, without a display.
#include "windows/terminal_view.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "windows/settings.h"

using namespace Qt::StringLiterals;

namespace {

// The edit is looked up by its object name, so the view must keep a QPlainTextEdit child called
// TerminalText; without one this would dereference null.
QString Shown(const TerminalView& view) {
  return view.findChild<QPlainTextEdit*>("TerminalText")->toPlainText();
}

// Waits for the view's timer to show what has arrived.
bool ShowsSoon(const TerminalView& view, const QString& text) {
  // Waiting runs the event loop, which the view's timer needs in order to fire. It returns as soon
  // as the text matches and gives false after 1000 ms.
  return QTest::qWaitFor([&] { return Shown(view) == text; }, 1000);
}

TEST(TerminalView, ShowsTextWithLineEndsAndControlBytes) {
  struct Case {
    // Each entry goes to its own Append call, so the place where a case is split is the boundary
    // between two reads.
    std::vector<QByteArray> Reads;
    QString Text;
  };
  const std::vector<Case> cases = {
      {{"Hello"}, "Hello"},
      {{"a\r\nb\nc\rd"}, "a\nb\nc\nd"},
      // A CR LF split between two reads is one line end.
      {{"a\r", "\nb"}, "a\nb"},
      {{"a\r", "\r\nb"}, "a\n\nb"},
      // A UTF-8 character split between reads, and bytes that are not UTF-8.
      {{"gr\xC3", "\xBC\xC3\x9F"}, u"grüß"_s},
      {{"x\xFFy"}, u"x\uFFFDy"_s},
      {{QByteArray("\x00\x07\x7F\t", 4)}, u"\u2400\u2407\u2421\t"_s},
  };
  for (const Case& c : cases) {
    // A fresh view for each case keeps a trailing CR or half a character from reaching the next
    // one.
    TerminalView view;
    for (const QByteArray& read : c.Reads) view.Append(read);
    EXPECT_TRUE(ShowsSoon(view, c.Text)) << Shown(view).toStdString();
  }
}

TEST(TerminalView, BreaksLongLines) {
  TerminalView view;
  // Three bytes past the limit must leave one full line, a break and the three left over.
  view.Append(QByteArray(TerminalView::MaxLineLength + 3, 'x'));
  const QString line(TerminalView::MaxLineLength, 'x');
  EXPECT_TRUE(ShowsSoon(view, line + "\nxxx"));
}

TEST(TerminalView, HexShowsTheBytesSixteenALine) {
  TerminalView view;
  view.Append("Hi");
  // The two bytes arrived before the switch, so the view must be able to show earlier bytes again
  // in the other form.
  view.SetHex(true);
  EXPECT_TRUE(ShowsSoon(view, "48 69"));
  // The length is given because the first byte is zero and would end a C string. Two bytes are
  // already on the line, so 14 of these 16 fill it up to 0D, and 0E and FF start the next.
  view.Append(QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\xFF", 16));
  EXPECT_TRUE(ShowsSoon(view, "48 69 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D\n0E FF"));
  view.SetHex(false);
  // Checked without waiting, so SetHex itself must redraw.
  EXPECT_EQ(Shown(view).left(3), "Hi\u2400");
}

TEST(TerminalView, PauseKeepsReceivingButHoldsTheView) {
  TerminalView view;
  view.Append("one ");
  ASSERT_TRUE(ShowsSoon(view, "one "));
  view.SetPaused(true);
  view.Append("two ");
  // Three timer intervals pass, so text that stays the same is due to the pause and not to a timer
  // that had no time to fire.
  QTest::qWait(3 * TerminalView::ShowIntervalMs);
  EXPECT_EQ(Shown(view), "one ");
  EXPECT_EQ(view.Received(), "one two ");
  // Hex while paused shows only what was shown before.
  view.SetHex(true);
  EXPECT_EQ(Shown(view), "6F 6E 65 20");
  view.SetHex(false);
  view.SetPaused(false);
  EXPECT_EQ(Shown(view), "one two ");
}

TEST(TerminalView, ClearEmptiesViewAndReceived) {
  TerminalView view;
  view.SetHex(true);
  view.Append("abc");
  ASSERT_TRUE(ShowsSoon(view, "61 62 63"));
  view.Clear();
  EXPECT_EQ(Shown(view), "");
  EXPECT_EQ(view.Received(), "");
  // The hex lines start again with the first byte after Clear.
  view.Append("d");
  EXPECT_TRUE(ShowsSoon(view, "64"));
  EXPECT_EQ(view.Received(), "d");
}

TEST(TerminalView, TypedKeysAreEmittedAsBytes) {
  struct Case {
    std::function<void(QWidget*)> Type;
    QByteArray Bytes;
  };
  const std::vector<Case> cases = {
      {[](QWidget* w) { QTest::keyClicks(w, "ok 1"); }, "ok 1"},
      {[](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, "\r"},
      {[](QWidget* w) { QTest::keyClick(w, Qt::Key_Enter); }, "\r"},
      {[](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); }, "\x08"},
      {[](QWidget* w) { QTest::keyClick(w, Qt::Key_Tab); }, "\t"},
      {[](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, "\x1b"},
      {[](QWidget* w) {
         // The characters are sent as event text under an unknown key, so the bytes must come from
         // the text: two in UTF-8 for the first and three for the second.
         QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, u"é€"_s, Qt::NoModifier);
       },
       "\xC3\xA9\xE2\x82\xAC"},
      {[](QWidget* w) { QTest::keyClick(w, Qt::Key_Down); }, ""},
      {[](QWidget* w) { QTest::keyClick(w, Qt::Key_S, Qt::AltModifier); }, ""},
      {[](QWidget* w) { QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier); }, "\x03"},
  };
  for (const Case& c : cases) {
    TerminalView view;
    view.show();
    QWidget* text = view.findChild<QPlainTextEdit*>("TerminalText");
    QSignalSpy typed(&view, &TerminalView::Typed);
    c.Type(text);
    QByteArray bytes;
    // The bytes of all signals are joined, so the test does not depend on how many signals carry
    // them.
    for (const QList<QVariant>& signal : typed) bytes += signal.at(0).toByteArray();
    EXPECT_EQ(bytes, c.Bytes) << c.Bytes.toHex().toStdString();
    // Typed keys are not echoed into the received bytes.
    EXPECT_EQ(view.Received(), "");
  }
}

TEST(Settings, TerminalBaudIsKeptAndInvalidValuesFallBack) {
  QSettings("Gorsal", "Gorsal").remove("terminal/baud");
  EXPECT_EQ(windows::TerminalBaud(), 115200u);
  windows::SetTerminalBaud(9600);
  EXPECT_EQ(windows::TerminalBaud(), 9600u);
  // Each value is written straight to the settings, past SetTerminalBaud: a word, zero and a
  // number too large. Each replaces the stored 9600, so 115200 can only be the fallback.
  for (const QVariant& stored : {QVariant("fast"), QVariant(0), QVariant(99999999)}) {
    QSettings("Gorsal", "Gorsal").setValue("terminal/baud", stored);
    EXPECT_EQ(windows::TerminalBaud(), 115200u) << stored.toString().toStdString();
  }
}

}  // namespace
