/*
 * Lays the dialog out once, in the constructor, at fixed pixel positions, and refills it for each
 * showing. ShowObjectInfo calls FormActivate, which has the windows:: functions turn the compiled
 * object into sizes and texts, writes the texts into the labels that AddRows kept in values_, and
 * hands the sizes to DrawMap. DrawMap paints on the image map_ and copies it to mapImage_, so map_
 * holds the bar last shown.
 */
#include "windows/info_form.h"

#include <QFont>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <array>

#include "compiler/core/compiler_interface.h"
#include "windows/fixed_border.h"
#include "windows/info_texts.h"

namespace {

// The width is the framed bar, 281 + 2, between two margins of 16: 315. The last row ends at 88 +
// 5 * 22 + 18 = 216, above the button's top at 262 - 25 - 10 = 227; a seventh row would run into
// the button.
constexpr int ClientWidth = 315;
constexpr int ClientHeight = 262;
constexpr int Margin = 16;
constexpr int TitlePixelSize = 16;
constexpr int RowPixelSize = 13;
constexpr int MapTop = 48;
constexpr int RowTop = 88;
constexpr int RowStep = 22;
constexpr int RowHeight = 18;
constexpr int RowLabelWidth = 118;
constexpr int ValueLeft = 136;
constexpr int ValueWidth = 136;
constexpr int KeyLeft = 282;
constexpr int KeySize = 14;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

// Object names of the value labels, matched by index alone with windows::InfoRowNames and the
// result of windows::InfoValues, so all three must keep one order.
constexpr std::array<const char*, windows::InfoRowCount> ValueNames = {
    "ProgramLabel", "VariableLabel", "StackLabel", "ClockLabel", "FreqLabel", "InputFreqLabel",
};

// The bar's colours, program first; the keys beside the three size rows use them too.
const std::array<QColor, windows::BarPartCount> BarColors = {QColor(255, 0, 0), QColor(255, 255, 0),
                                                             QColor(0, 0, 255)};

QFont BoldFont(QFont font, int pixelSize) {
  font.setPixelSize(pixelSize);
  font.setBold(true);
  return font;
}

QRect RowRect(int row, int left, int width) {
  return QRect(left, RowTop + row * RowStep, width, RowHeight);
}

// UTF-8 text, possibly several bytes long, which is why FormatNumber counts characters and not
// bytes.
std::string GroupSeparator() {
  return QLocale().groupSeparator().toStdString();
}

}  // namespace

TInfoForm::TInfoForm(QWidget* owner)
    : QDialog(owner, windows::FixedBorder), map_(MapWidth, MapHeight, QImage::Format_RGB32) {
  setObjectName("InfoForm");
  setFixedSize(ClientWidth, ClientHeight);
  QLabel* title = AddLabel("TitleLabel", QRect(0, 8, ClientWidth, 22), Qt::AlignCenter);
  title->setText("RAM Usage");
  title->setFont(BoldFont(font(), TitlePixelSize));
  // The frame takes one pixel at each side of the picture. Of the 283 pixels the left address
  // label gets 141 and the right one the remaining 142.
  const int mapFrameWidth = MapWidth + 2;
  AddLabel("LeftAddressLabel", QRect(Margin, MapTop - 16, mapFrameWidth / 2, 14), Qt::AlignLeft)
      ->setText("$0010");
  AddLabel("RightAddressLabel",
           QRect(Margin + mapFrameWidth / 2, MapTop - 16, mapFrameWidth - mapFrameWidth / 2, 14),
           Qt::AlignRight)
      ->setText("$7FFF");
  mapImage_ = AddLabel("MapImage", QRect(Margin, MapTop, mapFrameWidth, MapHeight + 2),
                       Qt::AlignLeft | Qt::AlignTop);
  mapImage_->setFrameStyle(QFrame::Box | QFrame::Plain);
  // A new QImage has undefined pixels; the fill gives a blank bar until the first DrawMap.
  map_.fill(Qt::white);
  mapImage_->setPixmap(QPixmap::fromImage(map_));
  AddRows();
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OkButton");
  // Without a focused button, key presses reach the dialog's keyPressEvent.
  ok->setFocusPolicy(Qt::NoFocus);
  ok->setGeometry((ClientWidth - ButtonWidth) / 2, ClientHeight - ButtonHeight - 10, ButtonWidth,
                  ButtonHeight);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QLabel* TInfoForm::AddLabel(const char* name, const QRect& geometry, Qt::Alignment alignment) {
  auto* label = new QLabel(this);
  label->setObjectName(name);
  label->setGeometry(geometry);
  label->setAlignment(alignment | Qt::AlignVCenter);
  return label;
}

void TInfoForm::AddRows() {
  for (size_t row = 0; row < windows::InfoRowCount; ++row) {
    const int r = static_cast<int>(row);
    QLabel* name = AddLabel("", RowRect(r, Margin, RowLabelWidth), Qt::AlignLeft);
    name->setText(windows::InfoRowNames[row]);
    name->setFont(BoldFont(font(), RowPixelSize));
    values_[row] = AddLabel(ValueNames[row], RowRect(r, ValueLeft, ValueWidth), Qt::AlignRight);
  }
  // The bar's parts come in the order of the first three rows, so a part's number is also the row
  // of its colour key.
  for (size_t part = 0; part < BarColors.size(); ++part) {
    QLabel* key = AddLabel("", RowRect(static_cast<int>(part), KeyLeft, KeySize), Qt::AlignCenter);
    // RowRect gives the height of a text row, 18; the key is cut to a square of 14.
    key->setFixedHeight(KeySize);
    key->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The palette's Window colour is painted only when the label fills its own background.
    key->setAutoFillBackground(true);
    QPalette palette = key->palette();
    palette.setColor(QPalette::Window, BarColors[part]);
    key->setPalette(palette);
  }
}

void TInfoForm::ShowObjectInfo(const QWidget& owner, const compiler::CompilerInterface& ci,
                               const std::string& fileName) {
  // Must come before exec, which returns only when the window has closed.
  FormActivate(ci, fileName);
  QRect client = geometry();
  // Both rectangles leave out the window frames, and the owner's is in screen coordinates only
  // when it is a top-level window.
  client.moveCenter(owner.geometry().center());
  setGeometry(client);
  exec();
}

void TInfoForm::FormActivate(const compiler::CompilerInterface& ci, const std::string& fileName) {
  setWindowTitle(QString::fromStdString(windows::BinCaption(fileName)));
  const windows::RamSizes sizes = windows::ReadRamSizes(ci.Obj, ci.ObjLength, ci.KasmMode != 0);
  const auto values = windows::InfoValues(sizes, ci.ClkMode, ci.ClkFreq, GroupSeparator());
  for (size_t row = 0; row < values.size(); ++row) {
    values_[row]->setText(QString::fromStdString(values[row]));
  }
  DrawMap(sizes);
}

void TInfoForm::DrawMap(const windows::RamSizes& sizes) {
  // The segments run from 0 to MapWidth without gaps, so they cover the previous picture and map_
  // needs no clearing.
  const auto segments = windows::UsageBar(MapWidth, sizes);
  QPainter painter(&map_);
  for (size_t part = 0; part < segments.size(); ++part) {
    const windows::BarSegment& segment = segments[part];
    // An empty part has equal ends. When program and variables overfill RAM, the free part starts
    // beyond MapWidth and ends before its start; it is skipped too, and the painter clips what
    // reaches past the edge.
    if (segment.Right <= segment.Left) continue;
    painter.fillRect(QRect(segment.Left, 0, segment.Right - segment.Left, MapHeight),
                     BarColors[part]);
  }
  painter.end();
  mapImage_->setPixmap(QPixmap::fromImage(map_));
}

// The base handler is not called, so Escape also closes with Accepted, as OK does.
void TInfoForm::keyPressEvent(QKeyEvent* event) {
  event->accept();
  accept();
}
