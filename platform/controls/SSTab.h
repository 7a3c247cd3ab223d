// SSTab: a tab control with a fixed number of tabs, each with a caption and a picture.
// Setting Tab to another tab raises Click with the tab shown before, before it returns;
// so does the user choosing a tab.
//
// The font (name, size in points, character set) is the tabs' font; the character set
// is kept for the callers that hand it on and does not change how Qt draws.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "platform/controls/Control.h"

class QTabWidget;

namespace pqui {

class SSTab : public Control {
 public:
  // tabs: the design captions of the tabs, in order.
  SSTab(Control* container, const std::vector<std::string>& tabs);

  std::int16_t Tabs() const;
  std::int16_t Tab() const;
  // error 380 for a tab that does not exist.
  void SetTab(std::int16_t tab);
  std::string TabCaption(std::int16_t tab) const;
  void SetTabCaption(std::int16_t tab, const std::string& caption);
  // A null picture when the tab has none.
  QImage TabPicture(std::int16_t tab) const;
  void SetTabPicture(std::int16_t tab, const QImage& picture);

  std::string FontName() const;
  void SetFontName(const std::string& name);
  double FontSize() const;
  void SetFontSize(double points);
  std::int16_t FontCharset() const { return charset_; }
  void SetFontCharset(std::int16_t charset) { charset_ = charset; }

  // The page that holds the controls of a tab.
  QWidget* Page(std::int16_t tab) const;

  std::function<void(std::int16_t previousTab)> Click;

  QTabWidget* tabWidget() const;

 private:
  void Check(std::int16_t tab) const;

  std::vector<QImage> pictures_;
  std::int16_t charset_ = 0;
  int shown_ = 0;
};

}  // namespace pqui
