// The Simulator window's waveform view: chosen pins over simulated time, one row each, like a
// logic analyser: a time axis in ns, µs, ms or s above them, the wheel zooming about the
// pointer, a drag or the scroll bar moving through the recorded time. While its right edge is at
// the latest clock it follows the run.
#pragma once

#include <QScrollBar>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "windows/simulator_trace.h"

class TWaveformView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int LabelWidth = 44;
  static constexpr int AxisHeight = 20;
  static constexpr int RowHeight = 26;
  static constexpr int HighOffset = 5;  // the high level's line below a row's top
  static constexpr int LowOffset = 20;  // the low level's
  // At first 200 µs of simulated time a pixel.
  static constexpr double StartClocksPerPixel = 16'000;

  explicit TWaveformView(QWidget* parent = nullptr);

  void SetRecord(const TPinRecord* record);
  void SetPins(const std::vector<uint32_t>& pins);
  const std::vector<uint32_t>& Pins() const { return pins_; }
  // The latest clock of the run; a view that follows it moves along.
  void SetEnd(uint64_t clock);
  // Back to the first zoom, following the run from clock 0.
  void Restart();

  // The plot's x (in the view's coordinates) of a clock, and the clock at an x.
  double ClockToX(uint64_t clock) const;
  uint64_t XToClock(double x) const;
  double ClocksPerPixel() const { return clocksPerPixel_; }
  uint64_t Start() const { return start_; }
  bool Following() const { return follow_; }
  // Zooms by factor (below 1: in) about the plot's x.
  void ZoomAt(double x, double factor);
  // Shows time from start on, no longer following unless that reaches the end.
  void ScrollTo(uint64_t start);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  int PlotWidth() const;
  uint64_t VisibleClocks() const;
  uint64_t LastStart() const;
  void Follow();
  void UpdateScrollBar();
  void ScrollBarMoved(int value);
  void PaintAxis(class QPainter& painter) const;
  void PaintRow(QPainter& painter, uint32_t pin, int top) const;

  const TPinRecord* record_ = nullptr;
  std::vector<uint32_t> pins_;
  uint64_t end_ = 0;
  uint64_t start_ = 0;
  double clocksPerPixel_ = StartClocksPerPixel;
  bool follow_ = true;
  int dragX_ = 0;
  uint64_t dragStart_ = 0;
  QScrollBar* scrollBar_;
};
