// Toolbar: a row of buttons found by their keys (compared exactly). A click on an
// enabled button raises ButtonClick with the button.
//
// The buttons take no focus. A button may have a shortcut key instead: pressed anywhere
// in the toolbar's window while the toolbar shows and the button is enabled, it raises
// ButtonClick as a click does, once however long the key is held; the button's tooltip
// names the key.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QKeySequence>

#include "platform/controls/Control.h"

class QAction;
class QToolBar;

namespace pqui {

class ImageList;
class Toolbar;

class Button {
 public:
  const std::string& Key() const { return key_; }
  bool Enabled() const;
  void SetEnabled(bool enabled);
  std::string Caption() const;
  std::string ToolTipText() const;
  // The key that clicks the button from anywhere in its window (none: an empty sequence).
  QKeySequence Shortcut() const;
  void SetShortcut(const QKeySequence& key);
  // True while the ButtonClick raised by the button's key runs; false for a click.
  bool ClickedByKey() const { return clickedByKey_; }
  int Image() const { return image_; }
  QAction* action() const { return action_; }

 private:
  friend class Toolbar;
  class KeyWatch;
  Button(std::string key, QAction* action, int image, std::string toolTip)
      : key_(std::move(key)), action_(action), image_(image), toolTip_(std::move(toolTip)) {}
  std::string key_;
  QAction* action_;
  int image_;
  std::string toolTip_;  // as given, without the shortcut
  bool clickedByKey_ = false;
  KeyWatch* keyWatch_ = nullptr;  // owned by the action
};

class Toolbar : public Control {
 public:
  explicit Toolbar(Control* container);

  // Adds a button at the end: its key, caption, picture number in the image list and tooltip.
  Button& AddButton(const std::string& key, const std::string& caption, int image,
                    const std::string& toolTip);
  // The button under key (error 35601 when none).
  Button& Buttons(const std::string& key) const;
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }

  ImageList* GetImageList() const { return images_; }
  void SetImageList(ImageList* images);

  std::function<void(Button&)> ButtonClick;

  QToolBar* toolBar() const;

 private:
  std::vector<std::unique_ptr<Button>> buttons_;
  ImageList* images_ = nullptr;
};

}  // namespace pqui
