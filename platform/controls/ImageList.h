// ImageList: pictures of one size, numbered from 1, that trees, lists and toolbars show.
// It shows nothing itself.
#pragma once
#include <cstdint>
#include <vector>

#include <QImage>

#include "platform/controls/Control.h"

class QIcon;

namespace pqui {

class ImageList : public Control {
 public:
  ImageList(Control* container, int imageWidth, int imageHeight);

  int ImageWidth() const { return width_; }
  int ImageHeight() const { return height_; }
  // Adds a picture at the end, scaled to the list's size; returns its number.
  int Add(const QImage& picture);
  int Count() const { return static_cast<int>(images_.size()); }
  // Picture number index (1-based); error 35600 outside the list.
  const QImage& Picture(int index) const;
  // An icon of picture number index; a null icon for 0 or a number outside the list.
  QIcon Icon(int index) const;

 private:
  int width_, height_;
  std::vector<QImage> images_;
};

}  // namespace pqui
