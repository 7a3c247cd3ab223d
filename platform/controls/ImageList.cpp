/*
 * Holds pictures of one fixed size in a vector; the 1-based number a caller uses is the vector
 * position plus one.
 */
#include "platform/controls/ImageList.h"

#include <QIcon>
#include <QPixmap>

#include "platform/com/error.h"

namespace pqui {

ImageList::ImageList(Control* container, int imageWidth, int imageHeight)
    : Control("ImageList", container, nullptr), width_(imageWidth), height_(imageHeight) {}

int ImageList::Add(const QImage& picture) {
  // Only a picture of another size is scaled, and without keeping its aspect ratio: a 32x16
  // picture in a 16x16 list becomes 16x16.
  images_.push_back(picture.size() == QSize(width_, height_)
                        ? picture
                        : picture.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  // The new picture's number is the new count, so the first Add returns 1.
  return Count();
}

const QImage& ImageList::Picture(int index) const {
  if (index < 1 || index > Count()) throw pqcom::ComError(35600, "Index out of bounds");
  return images_[static_cast<std::size_t>(index - 1)];
}

QIcon ImageList::Icon(int index) const {
  // Unlike Picture, this gives a null icon instead of error 35600.
  if (index < 1 || index > Count()) return {};
  return QIcon(QPixmap::fromImage(images_[static_cast<std::size_t>(index - 1)]));
}

}  // namespace pqui
