// Pixel counts of window grabs, shared by the window tests.
#pragma once

#include <QImage>

namespace window_test {

// The number of pixels that differ between two grabs of the same window.
inline int DifferentPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
  }
  return count;
}

// The number of dark pixels (text) in a grab.
inline int DarkPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) < 96;
  }
  return count;
}

}  // namespace window_test
