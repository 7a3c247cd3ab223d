// The Qt widget under the tree and the list controls: it tells when the user has chosen
// a row (a node of a tree, an item of a list), however the user did it.
//
// A row is chosen by a click on it (also on the row already current), and by every
// other move of the current row that the user makes: a key (arrows, Home, End, Page Up
// and Down, a typed letter), a mouse press on another row, or a drag of the pressed
// mouse onto another row. Each choice is told once: the click that ends a press which
// has already been told is not told again. A current row set from code is not a choice.
//
// With movesChoose off (for a view whose choice opens something), a move by a key or by a
// drag of the pressed mouse only moves the current row and is no choice; a click and a
// mouse press onto another row still are, and so is Enter (Return or the keypad's Enter)
// on the current row, which then goes no further (a dialog would take it for its default
// button otherwise). Held down, Enter chooses once: its repeats choose nothing.
#pragma once
#include <functional>

#include <QKeyEvent>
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
  bool movesChoose = true;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && !movesChoose && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      e->accept();
      // A repeat would open the row again as soon as what the first press opened closed.
      if (e->isAutoRepeat()) return;
      if (QTreeWidgetItem* item = currentItem()) Tell(item);
      return;
    }
    TellMove(movesChoose, [&] { QTreeWidget::keyPressEvent(e); });
  }
  void mousePressEvent(QMouseEvent* e) override {
    toldForPress_ = nullptr;
    TellMove(true, [&] { QTreeWidget::mousePressEvent(e); });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    TellMove(movesChoose, [&] { QTreeWidget::mouseMoveEvent(e); });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QTreeWidget::mouseReleaseEvent(e);
    toldForPress_ = nullptr;
  }

 private:
  // Runs the view's own handling of an event and tells the row it moved to, if it moved,
  // when `chooses`.
  template <class F>
  void TellMove(bool chooses, F&& handle) {
    QTreeWidgetItem* before = currentItem();
    handle();
    QTreeWidgetItem* after = currentItem();
    if (after && after != before) {
      // The click that may end this press names the same row: it was told here.
      toldForPress_ = after;
      if (chooses) Tell(after);
    }
  }
  void Tell(QTreeWidgetItem* item) {
    if (chosen) chosen(item);
  }

  QTreeWidgetItem* toldForPress_ = nullptr;
};

}  // namespace pqui
