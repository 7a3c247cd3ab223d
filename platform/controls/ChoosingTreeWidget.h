// The Qt widget under the tree and the list controls: it tells when the user has chosen
// a row (a node of a tree, an item of a list), however the user did it, and how.
//
// A row is chosen by a click on it (also on the row already current), and by every
// other move of the current row that the user makes: a key (arrows, Home, End, Page Up
// and Down, a typed letter), a mouse press on another row, or a drag of the pressed
// mouse onto another row. Each choice is told once: the click that ends a press which
// has already been told is not told again. A current row set from code is not a choice.
//
// With tellsEnter set, Enter (Return or the keypad's Enter) on the current row is a
// choice too, and the key goes no further (a dialog would take it for its default
// button otherwise).
#pragma once
#include <functional>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

namespace pqui {

// How the user chose a row.
enum class Choice {
  kClick,  // a click, or a mouse press that moved the current row
  kMove,   // a key or a drag of the pressed mouse that moved the current row
  kEnter,  // Enter on the current row (only with tellsEnter)
};

class ChoosingTreeWidget : public QTreeWidget {
 public:
  explicit ChoosingTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
      if (!item || item == toldForPress_) return;
      Tell(item, Choice::kClick);
    });
  }

  // Called with the row the user has chosen and how.
  std::function<void(QTreeWidgetItem*, Choice)> chosen;
  bool tellsEnter = false;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && tellsEnter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      e->accept();
      if (QTreeWidgetItem* item = currentItem()) Tell(item, Choice::kEnter);
      return;
    }
    TellMove(Choice::kMove, [&] { QTreeWidget::keyPressEvent(e); });
  }
  void mousePressEvent(QMouseEvent* e) override {
    toldForPress_ = nullptr;
    TellMove(Choice::kClick, [&] { QTreeWidget::mousePressEvent(e); });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    TellMove(Choice::kMove, [&] { QTreeWidget::mouseMoveEvent(e); });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QTreeWidget::mouseReleaseEvent(e);
    toldForPress_ = nullptr;
  }

 private:
  template <class F>
  void TellMove(Choice how, F&& handle) {
    QTreeWidgetItem* before = currentItem();
    handle();
    QTreeWidgetItem* after = currentItem();
    if (after && after != before) {
      // The click that may end this press names the same row: it was told here.
      toldForPress_ = after;
      Tell(after, how);
    }
  }
  void Tell(QTreeWidgetItem* item, Choice how) {
    if (chosen) chosen(item, how);
  }

  QTreeWidgetItem* toldForPress_ = nullptr;
};

}  // namespace pqui
