// The Simulator window's pin panel: the 64 pins in eight rows of eight, each showing whether the
// chip drives it (and at which level) or it is an input, and the IN the cogs read. A click on a
// pin reports it, so that the window can toggle the level the outside holds an undriven pin at.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class TPinPanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int CellWidth = 70;
  static constexpr int CellHeight = 36;
  static constexpr int Columns = 8;

  explicit TPinPanel(QWidget* parent = nullptr);

  // Bit n for pin n, as simulator::Chip reports them.
  void SetPins(uint64_t driven, uint64_t levels, uint64_t inputs, uint64_t held);
  // What a pin's cell says: "56 out 1 in 1" for a driven pin, "16 in 0" for an input.
  QString PinText(uint32_t pin) const;
  // The cell of pin, in the panel's coordinates.
  QRect CellRect(uint32_t pin) const;
  QSize sizeHint() const override;

 signals:
  void PinClicked(uint32_t pin);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QColor CellColor(uint32_t pin) const;

  uint64_t driven_ = 0;
  uint64_t levels_ = 0;
  uint64_t inputs_ = 0;
  uint64_t held_ = 0;
};
