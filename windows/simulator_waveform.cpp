/*
 * Draws logic traces from a TPinRecord and lets the user zoom and move through them. The part
 * shown is given by start_ and clocksPerPixel_, with end_ as the latest clock and follow_ telling
 * whether the right edge sticks to it. Wheel, drag, scroll bar and SetEnd change these fields,
 * then bring the scroll bar in line and ask for a repaint; painting just reads them. Drag and
 * scroll bar both go through ScrollTo, which decides follow_ anew.
 */
#include "windows/simulator_waveform.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "windows/simulator_texts.h"

namespace {

const QColor Background(0, 0, 0);
const QColor Trace(0, 220, 0);
const QColor Grid(60, 60, 60);
const QColor Label(220, 220, 220);

constexpr int ScrollUnits = 10'000;
constexpr int MinGridPixels = 90;
constexpr double WheelStep = 120;  // one notch of the wheel
constexpr double ZoomPerNotch = 1.25;
constexpr double MinClocksPerPixel = 1.0 / 16;
constexpr double MaxClocksPerPixel = 1e8;

}  // namespace

TWaveformView::TWaveformView(QWidget* parent)
    : QWidget(parent), scrollBar_(new QScrollBar(Qt::Horizontal, this)) {
  setObjectName("Waveform");
  scrollBar_->setObjectName("WaveformScrollBar");
  scrollBar_->setRange(0, 0);
  connect(scrollBar_, &QScrollBar::valueChanged, this, &TWaveformView::ScrollBarMoved);
  setMinimumSize(300, AxisHeight + RowHeight + scrollBar_->sizeHint().height());
}

QSize TWaveformView::sizeHint() const {
  const int rows = std::max<int>(static_cast<int>(pins_.size()), 1);
  return {800, AxisHeight + rows * RowHeight + scrollBar_->sizeHint().height()};
}

// The record is not owned and is read at each repaint, so it must live as long as it is set here;
// with null the rows show just their labels.
void TWaveformView::SetRecord(const TPinRecord* record) {
  record_ = record;
  update();
}

void TWaveformView::SetPins(const std::vector<uint32_t>& pins) {
  pins_ = pins;
  updateGeometry();
  update();
}

void TWaveformView::SetEnd(uint64_t clock) {
  end_ = clock;
  if (follow_) Follow();
  UpdateScrollBar();
  update();
}

void TWaveformView::Restart() {
  clocksPerPixel_ = StartClocksPerPixel;
  // Set before SetEnd, which then moves start_ back to 0.
  follow_ = true;
  SetEnd(0);
}

int TWaveformView::PlotWidth() const {
  return std::max(width() - LabelWidth, 1);
}

uint64_t TWaveformView::VisibleClocks() const {
  return static_cast<uint64_t>(PlotWidth() * clocksPerPixel_);
}

uint64_t TWaveformView::LastStart() const {
  // The test keeps the unsigned difference from wrapping while the run is shorter than the view.
  return end_ > VisibleClocks() ? end_ - VisibleClocks() : 0;
}

void TWaveformView::Follow() {
  start_ = LastStart();
}

double TWaveformView::ClockToX(uint64_t clock) const {
  // Both clocks become doubles first, since a clock left of start_ would wrap as an unsigned
  // difference.
  return LabelWidth + (static_cast<double>(clock) - static_cast<double>(start_)) / clocksPerPixel_;
}

uint64_t TWaveformView::XToClock(double x) const {
  const double clock = static_cast<double>(start_) + (x - LabelWidth) * clocksPerPixel_;
  return clock <= 0 ? 0 : static_cast<uint64_t>(clock);
}

void TWaveformView::ZoomAt(double x, double factor) {
  const double wanted = std::clamp(clocksPerPixel_ * factor, MinClocksPerPixel, MaxClocksPerPixel);
  // Taken at the old scale, before clocksPerPixel_ changes. While following, the right edge stays
  // put instead of the pointer. Otherwise, with start_ 1000 and 4 clocks a pixel, an x 50 pixels
  // into the plot is clock 1200, and factor 0.5 makes start_ 1200 - 50 * 2 = 1100.
  const uint64_t fixed = follow_ ? end_ : XToClock(x);
  const double fixedX = follow_ ? LabelWidth + PlotWidth() : x;
  clocksPerPixel_ = wanted;
  const double start = static_cast<double>(fixed) - (fixedX - LabelWidth) * clocksPerPixel_;
  start_ = start <= 0 ? 0 : static_cast<uint64_t>(start);
  if (follow_) Follow();
  UpdateScrollBar();
  update();
}

void TWaveformView::ScrollTo(uint64_t start) {
  start_ = std::min(start, LastStart());
  // A run that fits the view has LastStart 0, so it is followed wherever the user scrolls.
  follow_ = start_ == LastStart();
  UpdateScrollBar();
  update();
}

// The scroll bar spans the recorded time in ScrollUnits, its page the part shown.
void TWaveformView::UpdateScrollBar() {
  const double total = static_cast<double>(std::max(end_, VisibleClocks()));
  const int page = static_cast<int>(std::lround(VisibleClocks() / total * ScrollUnits));
  // Without the blocker setValue would call ScrollBarMoved, whose rounded position would overwrite
  // start_ and follow_. For end_ 8,000,000 with 2,000,000 visible the page is 2500, the range 0 to
  // 7500, and start_ 4,000,000 gives value 5000.
  const QSignalBlocker blocker(scrollBar_);
  scrollBar_->setRange(0, ScrollUnits - page);
  scrollBar_->setPageStep(page);
  scrollBar_->setSingleStep(std::max(page / 10, 1));
  scrollBar_->setValue(static_cast<int>(std::lround(start_ / total * ScrollUnits)));
}

void TWaveformView::ScrollBarMoved(int value) {
  const double total = static_cast<double>(std::max(end_, VisibleClocks()));
  ScrollTo(static_cast<uint64_t>(value * total / ScrollUnits));
}

void TWaveformView::resizeEvent(QResizeEvent*) {
  const int height = scrollBar_->sizeHint().height();
  scrollBar_->setGeometry(LabelWidth, this->height() - height, PlotWidth(), height);
  if (follow_) Follow();
  UpdateScrollBar();
}

void TWaveformView::wheelEvent(QWheelEvent* event) {
  const double notches = event->angleDelta().y() / WheelStep;
  // Wheel up is positive: one notch gives the factor 1 / 1.25 = 0.8, which zooms in.
  if (notches != 0) ZoomAt(event->position().x(), std::pow(ZoomPerNotch, -notches));
  event->accept();
}

void TWaveformView::mousePressEvent(QMouseEvent* event) {
  dragX_ = static_cast<int>(event->position().x());
  // Moves are measured from the press, so rounding does not add up over a drag.
  dragStart_ = start_;
}

void TWaveformView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const double moved = (event->position().x() - dragX_) * clocksPerPixel_;
  const double start = static_cast<double>(dragStart_) - moved;
  ScrollTo(start <= 0 ? 0 : static_cast<uint64_t>(start));
}

void TWaveformView::PaintAxis(QPainter& painter) const {
  const uint64_t step = simulator_texts::GridStep(clocksPerPixel_, MinGridPixels);
  const int bottom = height() - scrollBar_->height();
  // Starts at the first multiple of step at or after start_: 1050 with step 500 gives 1500.
  for (uint64_t clock = (start_ + step - 1) / step * step;; clock += step) {
    const int x = static_cast<int>(std::lround(ClockToX(clock)));
    if (x >= width()) break;
    painter.setPen(Grid);
    painter.drawLine(x, AxisHeight, x, bottom);
    painter.setPen(Label);
    painter.drawText(x + 3, 0, MinGridPixels, AxisHeight, Qt::AlignVCenter | Qt::AlignLeft,
                     QString::fromStdString(simulator_texts::TimeText(clock)));
  }
}

// The pin's level column by column up to the run's end, a vertical line where it changes.
void TWaveformView::PaintRow(QPainter& painter, uint32_t pin, int top) const {
  painter.setPen(Label);
  painter.drawText(4, top, LabelWidth - 4, RowHeight, Qt::AlignVCenter | Qt::AlignLeft,
                   QString("P%1").arg(pin));
  if (record_ == nullptr) return;
  // Negative when end_ lies well left of start_; Columns then returns nothing and the loop does
  // not run.
  const int shown = std::min<double>(PlotWidth(), std::ceil(ClockToX(end_) - LabelWidth));
  const std::vector<uint8_t> columns = record_->Columns(pin, start_, clocksPerPixel_, shown);
  painter.setPen(Trace);
  const int high = top + HighOffset;
  const int low = top + LowOffset;
  uint8_t previous = 0;
  for (int i = 0; i < shown; ++i) {
    const int x = LabelWidth + i;
    const uint8_t seen = columns[static_cast<size_t>(i)];
    if (seen == 3 || (previous != 0 && previous != seen)) {
      painter.drawLine(x, high, x, low);
    } else {
      painter.drawPoint(x, seen == 2 ? high : low);
    }
    // A column with both levels counts as no previous one, so the column after an edge is not
    // drawn as a second edge: 1, 3, 2 gives a low point, a full line and a high point.
    previous = seen == 3 ? 0 : seen;
  }
}

void TWaveformView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Background);
  PaintAxis(painter);
  int top = AxisHeight;
  for (uint32_t pin : pins_) {
    PaintRow(painter, pin, top);
    top += RowHeight;
  }
}
