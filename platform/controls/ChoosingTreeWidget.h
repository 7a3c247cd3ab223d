// The Qt widget under the tree and the list controls: it tells when the user has chosen
// a row (a node of a tree, an item of a list), however the user did it.
//
// A row is chosen by a click on it (also on the row already current), and by every
// other move of the current row that the user makes: a key (arrows, Home, End, Page Up
// and Down, a typed letter), a mouse press on another row, or a drag of the pressed
// mouse onto another row. Each choice is told once: the click that ends a press which
// has already been told is not told again. A current row set from code is not a choice.
#pragma once
#include <functional>

#include <QMouseEvent>
#include <QTreeWidget>

namespace pqui {

class ChoosingTreeWidget : public QTreeWidget {
 public:
  explicit ChoosingTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
      if (!item || item == toldForPress_) return;
      Tell(item);
    });
  }

  // Called with the row the user has chosen.
  std::function<void(QTreeWidgetItem*)> chosen;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    TellMove([&] { QTreeWidget::keyPressEvent(e); });
  }
  void mousePressEvent(QMouseEvent* e) override {
    toldForPress_ = nullptr;
    TellMove([&] { QTreeWidget::mousePressEvent(e); });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    TellMove([&] { QTreeWidget::mouseMoveEvent(e); });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QTreeWidget::mouseReleaseEvent(e);
    toldForPress_ = nullptr;
  }

 private:
  template <class F>
  void TellMove(F&& handle) {
    QTreeWidgetItem* before = currentItem();
    handle();
    QTreeWidgetItem* after = currentItem();
    if (after && after != before) {
      // The click that may end this press names the same row: it was told here.
      toldForPress_ = after;
      Tell(after);
    }
  }
  void Tell(QTreeWidgetItem* item) {
    if (chosen) chosen(item);
  }

  QTreeWidgetItem* toldForPress_ = nullptr;
};

}  // namespace pqui
