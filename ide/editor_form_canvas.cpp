// The main window's image as the surface the editor's display draws on.
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "editor/text_buffer.h"
#include "ide/editor_form.h"
#include "windows/fixed_pitch_font.h"

namespace {

// Indexed by editor::SystemColor: the palette roles that stand for the system colours.
constexpr QPalette::ColorRole ColorRoles[] = {
    QPalette::Base, QPalette::Text,  QPalette::Highlight, QPalette::HighlightedText,
    QPalette::Dark, QPalette::Light,
};

// The colours after the system's, from editor::SystemColor::BlockText on: the syntax classes
// (dark enough to read on a light window), the gutter and the error mark.
constexpr QRgb FixedColors[] = {
    0x000080,  // block designators
    0x0000C8,  // keywords
    0x8B008B,  // instructions and conditions
    0x007070,  // registers
    0xA03000,  // numbers
    0x007800,  // strings
    0x808080,  // comments
    0x6A5A00,  // documentation comments
    0xE8E8E8,  // gutter
    0x707070,  // line numbers
    0xFF6060,  // the compile error's line
};
constexpr size_t FirstFixedColor = static_cast<size_t>(editor::SystemColor::BlockText);
static_assert(std::size(ColorRoles) == FirstFixedColor);
static_assert(FirstFixedColor + std::size(FixedColors) ==
              static_cast<size_t>(editor::SystemColor::ErrorMark) + 1);

constexpr QRgb InvertedBits = 0x00FFFFFF;  // the colour bits of an RGB32 pixel

QRect ToQRect(const editor::Rect& rect) {
  return QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

}  // namespace

QColor TEditorForm::Color(editor::SystemColor color) const {
  const size_t index = static_cast<size_t>(color);
  if (index >= FirstFixedColor) return QColor(FixedColors[index - FirstFixedColor]);
  return palette().color(ColorRoles[index]);
}

// The cell is measured on the image, at the resolution the text is drawn with.
void TEditorForm::SetFont(const std::string& name, int32_t pointSize) {
  font_ = FixedPitchFont(name, pointSize);
  boldFont_ = font_;
  boldFont_.setBold(true);
  const QFontMetrics metrics(font_, &image_);
  charWidth_ = metrics.horizontalAdvance(QLatin1Char('X'));
  charHeight_ = metrics.height();
}

int32_t TEditorForm::CharWidth() {
  return charWidth_;
}

int32_t TEditorForm::CharHeight() {
  return charHeight_;
}

// Each character is placed in its own cell, so that the text keeps to the display's grid
// whatever fractional advance the font has at this size.
void TEditorForm::DrawRun(int32_t x, int32_t y, const editor::Rect& clip, const uint8_t* text,
                          int32_t length, editor::SystemColor background,
                          editor::SystemColor foreground, bool bold) {
  const QRect area = ToQRect(clip);
  if (area.isEmpty()) return;
  QPainter painter(&image_);
  painter.setClipRect(area);
  painter.fillRect(area, Color(background));
  painter.setPen(Color(foreground));
  painter.setFont(bold ? boldFont_ : font_);
  const int baseline = y + painter.fontMetrics().ascent();
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] == ' ') continue;
    painter.drawText(x + i * charWidth_, baseline, QString(QChar(text[i])));
  }
}

void TEditorForm::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           editor::SystemColor color) {
  const QRgb rgb = Color(color).rgb();
  const int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int32_t i = 0; i < steps; ++i) {
    const int32_t x = x0 + (x1 - x0) * i / steps;
    const int32_t y = y0 + (y1 - y0) * i / steps;
    if (image_.valid(x, y)) image_.setPixel(x, y, rgb);
  }
}

void TEditorForm::InvertVerticalLine(int32_t x, int32_t y0, int32_t y1) {
  for (int32_t y = y0; y < y1; ++y) {
    if (image_.valid(x, y)) image_.setPixel(x, y, image_.pixel(x, y) ^ InvertedBits);
  }
}

// The cursor's line and column go with every change of the image.
void TEditorForm::Changed() {
  surface_->update();
  EnableUndoItems();
  cursorPlace_->setText(QString("%1:%2").arg(editor::CursorLine()).arg(editor::GetColumn() + 1));
}
