/*
 * Paints the pins as a grid of cells from four masks and reports clicks. SetPins stores the masks
 * and asks for a repaint, and paintEvent works out each cell's colour and text from them. A click
 * changes nothing here: it goes out as PinClicked, and a new held level shows when SetPins is next
 * called. Painting and hit testing share CellRect, so they agree on where a pin is.
 */
#include "windows/simulator_pins.h"

#include <QMouseEvent>
#include <QPainter>

#include "simulator/chip_version.h"

namespace {

using simulator::PinCount;

// A driven pin in red, brighter when high; an input in grey, lighter when held high.
const QColor DrivenHigh(230, 50, 40);
const QColor DrivenLow(110, 30, 30);
const QColor InputHigh(200, 200, 200);
const QColor InputLow(120, 120, 120);

bool Bit(uint64_t bits, uint32_t pin) {
  return (bits >> pin & 1) != 0;
}

}  // namespace

TPinPanel::TPinPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("PinPanel");
  setMinimumSize(sizeHint());
  setToolTip("A click on a pin that nothing on the chip drives toggles the level it is held at");
}

QSize TPinPanel::sizeHint() const {
  // drawRect draws the right and bottom edges one pixel beyond the cell, so the last column and
  // row need one more: 561 by 289.
  return {Columns * CellWidth + 1, static_cast<int>(PinCount / Columns) * CellHeight + 1};
}

void TPinPanel::SetPins(uint64_t driven, uint64_t levels, uint64_t inputs, uint64_t held) {
  if (driven == driven_ && levels == levels_ && inputs == inputs_ && held == held_) return;
  driven_ = driven;
  levels_ = levels;
  inputs_ = inputs;
  held_ = held;
  update();
}

QString TPinPanel::PinText(uint32_t pin) const {
  const QString input = QString(" in %1").arg(Bit(inputs_, pin) ? 1 : 0);
  if (!Bit(driven_, pin)) return QString::number(pin) + input;
  return QString("%1 out %2").arg(pin).arg(Bit(levels_, pin) ? 1 : 0) + input;
}

QRect TPinPanel::CellRect(uint32_t pin) const {
  // Pin 19 falls in column 3 of row 2, so its cell starts at 210, 72.
  const int column = static_cast<int>(pin % Columns);
  const int row = static_cast<int>(pin / Columns);
  return {column * CellWidth, row * CellHeight, CellWidth, CellHeight};
}

QColor TPinPanel::CellColor(uint32_t pin) const {
  if (Bit(driven_, pin)) return Bit(levels_, pin) ? DrivenHigh : DrivenLow;
  return Bit(held_, pin) ? InputHigh : InputLow;
}

void TPinPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (uint32_t pin = 0; pin < PinCount; ++pin) {
    const QRect cell = CellRect(pin);
    painter.fillRect(cell, CellColor(pin));
    painter.setPen(Qt::black);
    painter.drawRect(cell);
    const QString text = PinText(pin);
    // Cuts at the first space: "56 out 1 in 1" gives "56" above and "out 1 in 1" below.
    const int space = text.indexOf(' ');
    painter.drawText(cell.adjusted(3, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop, text.left(space));
    painter.drawText(cell.adjusted(3, 1, -2, -1), Qt::AlignLeft | Qt::AlignBottom,
                     text.mid(space + 1));
  }
}

void TPinPanel::mousePressEvent(QMouseEvent* event) {
  for (uint32_t pin = 0; pin < PinCount; ++pin) {
    // The cells do not overlap, so a click emits at most one signal, and none outside the grid.
    if (CellRect(pin).contains(event->position().toPoint())) emit PinClicked(pin);
  }
}
