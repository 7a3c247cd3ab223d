/*
 * Draws the rule editor's icons in code: each picture is a transparent square painted by one
 * lambda passed to Draw, and TreeAndToolbar and SortMarks collect them in the order EditorImages.h
 * numbers them. Folder and Box are shapes shared by two pictures each, one plain and one open or
 * selected. Shapes sit on half-pixel coordinates so that 1-pixel outlines fall on pixel centres
 * and stay sharp under antialiasing.
 */
#include "editor/EditorImages.h"

#include <functional>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace EditorImages {

namespace {

// Returns a size-by-size image cleared to transparent, so any pixel the lambda leaves unpainted
// shows the background behind the icon. The ARGB format keeps the alpha channel that this
// transparency needs, and antialiasing smooths the diagonals and circles.
QImage Draw(int size, const std::function<void(QPainter&)>& paint) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
  return img;
}

const QColor kOutline(0x44, 0x4B, 0x55);

// The tab is drawn first and the body over it, so the body's outline covers the tab's lower edge.
// When open, a lighter slanted flap is laid over the lower part of the body.
void Folder(QPainter& p, bool open) {
  p.setPen(QPen(QColor(0xB0, 0x80, 0x20), 1));
  p.setBrush(QColor(0xF2, 0xC1, 0x4E));
  p.drawRect(QRectF(1.5, 3.5, 5, 2));
  p.drawRect(QRectF(1.5, 4.5, 13, 9));
  if (open) {
    p.setBrush(QColor(0xFA, 0xDA, 0x7E));
    p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
  }
}

// The top face is drawn 30 percent lighter than the front through lighter(130), and a white bar
// runs across the front. Selected only raises the face colour; the shape stays the same.
void Box(QPainter& p, bool selected) {
  const QColor face = selected ? QColor(0x5B, 0x9B, 0xE6) : QColor(0x3A, 0x78, 0xC2);
  p.setPen(QPen(QColor(0x1F, 0x4E, 0x8A), 1));
  p.setBrush(face);
  p.drawRect(QRectF(2.5, 5.5, 11, 8));
  p.setBrush(face.lighter(130));
  p.drawPolygon(QPolygonF({QPointF(2.5, 5.5), QPointF(5.5, 2.5), QPointF(15.5, 2.5), QPointF(13.5, 5.5)}));
  p.setPen(QPen(Qt::white, 1.2));
  p.drawLine(QPointF(5, 9.5), QPointF(11, 9.5));
}

}  // namespace

// Pictures are pushed in the order of the header's numbering, so picture n sits at position n-1. A
// new picture belongs at the end to keep the others' numbers.
std::vector<QImage> TreeAndToolbar() {
  std::vector<QImage> images;
  // 1 modify: a pencil.
  images.push_back(Draw(16, [](QPainter& p) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(0xF5, 0xB7, 0x31));
    p.drawPolygon(QPolygonF({QPointF(3, 11), QPointF(11, 3), QPointF(13, 5), QPointF(5, 13)}));
    p.setBrush(QColor(0xF3, 0xD9, 0xA4));
    p.drawPolygon(QPolygonF({QPointF(3, 11), QPointF(5, 13), QPointF(1.5, 14.5)}));
    p.setBrush(QColor(0xE0, 0x6C, 0x75));
    p.drawPolygon(QPolygonF({QPointF(11, 3), QPointF(12.5, 1.5), QPointF(14.5, 3.5), QPointF(13, 5)}));
  }));
  // 2 cancel: a red cross.
  images.push_back(Draw(16, [](QPainter& p) {
    p.setPen(QPen(QColor(0xD0, 0x31, 0x2D), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
  }));
  // 3 preview: a magnifier.
  images.push_back(Draw(16, [](QPainter& p) {
    p.setPen(QPen(kOutline, 1.6));
    p.setBrush(QColor(0xCF, 0xE8, 0xFC));
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    p.setPen(QPen(QColor(0x6B, 0x4A, 0x2B), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
  }));
  // 4 save: a disk.
  images.push_back(Draw(16, [](QPainter& p) {
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x8A), 1));
    p.setBrush(QColor(0x3A, 0x78, 0xC2));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(0xDD, 0xE6, 0xF0));
    p.drawRect(QRectF(3.5, 9.5, 9, 5));
  }));
  // 5 add: a green plus.
  images.push_back(Draw(16, [](QPainter& p) {
    p.setPen(QPen(QColor(0x2E, 0x9E, 0x44), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 3), QPointF(8, 13));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
  }));
  // 6 remove: a red minus.
  images.push_back(Draw(16, [](QPainter& p) {
    p.setPen(QPen(QColor(0xD0, 0x31, 0x2D), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
  }));
  // 7 refresh: a circling arrow.
  images.push_back(Draw(16, [](QPainter& p) {
    p.setPen(QPen(QColor(0x2E, 0x9E, 0x44), 2));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree. The arc starts at 30 degrees and turns through 280,
    // which leaves an 80-degree gap on the right where the arrowhead is drawn.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0x9E, 0x44));
    p.drawPolygon(QPolygonF({QPointF(10, 1), QPointF(15, 4.5), QPointF(10, 7.5)}));
  }));
  // 8 information: a blue disc with a white bar.
  images.push_back(Draw(16, [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3A, 0x78, 0xC2));
    p.drawEllipse(QPointF(8, 8), 7, 7);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 4.5), 1.3, 1.3);
    p.drawRect(QRectF(7, 7, 2, 6));
  }));
  // 9 exit: a door and an arrow.
  images.push_back(Draw(16, [](QPainter& p) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(0xA0, 0x6B, 0x3B));
    p.drawRect(QRectF(2.5, 1.5, 7, 13));
    p.setPen(QPen(QColor(0xD0, 0x31, 0x2D), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(14, 8));
    p.drawLine(QPointF(11.5, 5.5), QPointF(14, 8));
    p.drawLine(QPointF(11.5, 10.5), QPointF(14, 8));
  }));
  // 10 key.
  images.push_back(Draw(16, [](QPainter& p) {
    p.setPen(QPen(QColor(0xB0, 0x80, 0x20), 2));
    p.setBrush(Qt::NoBrush);
    // The ring, centred at (5, 8) with radius 3, ends at x 8, where the shaft begins; the two
    // shorter lines are the teeth.
    p.drawEllipse(QPointF(5, 8), 3, 3);
    p.drawLine(QPointF(8, 8), QPointF(15, 8));
    p.drawLine(QPointF(12.5, 8), QPointF(12.5, 11));
    p.drawLine(QPointF(14.5, 8), QPointF(14.5, 10.5));
  }));
  // 11 list: three lines with bullets.
  images.push_back(Draw(16, [](QPainter& p) {
    for (int i = 0; i < 3; ++i) {
      // The rows fall at y 3.5, 8 and 12.5. Each bullet spans y-1 to y+1.5, so the line drawn at
      // y+0.25 runs through its middle.
      const double y = 3.5 + i * 4.5;
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x3A, 0x78, 0xC2));
      p.drawRect(QRectF(1.5, y - 1, 2.5, 2.5));
      p.setPen(QPen(kOutline, 1.4));
      p.drawLine(QPointF(6, y + 0.25), QPointF(14.5, y + 0.25));
    }
  }));
  // 12 bill type: a page with lines and a folded corner.
  images.push_back(Draw(16, [](QPainter& p) {
    p.setPen(QPen(QColor(0x6F, 0x7A, 0x88), 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(2.5, 0.5), QPointF(10.5, 0.5), QPointF(13.5, 3.5), QPointF(13.5, 15.5),
                             QPointF(2.5, 15.5)}));
    p.setBrush(QColor(0xDD, 0xE3, 0xEA));
    p.drawPolygon(QPolygonF({QPointF(10.5, 0.5), QPointF(10.5, 3.5), QPointF(13.5, 3.5)}));
    p.setPen(QPen(QColor(0x3A, 0x78, 0xC2), 1));
    for (double y : {6.5, 9.0, 11.5}) p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
  }));
  // 13, 14: the root, a folder closed and open.
  images.push_back(Draw(16, [](QPainter& p) { Folder(p, false); }));
  images.push_back(Draw(16, [](QPainter& p) { Folder(p, true); }));
  // 15, 16: a subsystem, a blue module box, plain and selected.
  images.push_back(Draw(16, [](QPainter& p) { Box(p, false); }));
  images.push_back(Draw(16, [](QPainter& p) { Box(p, true); }));
  return images;
}

std::vector<QImage> SortMarks() {
  std::vector<QImage> images;
  const QColor mark(0x55, 0x5E, 0x6A);
  // The lambda takes mark by reference, which holds because Draw calls it before returning. The
  // first triangle points up for ascending and the second points down for descending.
  images.push_back(Draw(14, [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawPolygon(QPolygonF({QPointF(7, 3), QPointF(12, 10), QPointF(2, 10)}));
  }));
  images.push_back(Draw(14, [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawPolygon(QPolygonF({QPointF(2, 4), QPointF(12, 4), QPointF(7, 11)}));
  }));
  return images;
}

}  // namespace EditorImages
