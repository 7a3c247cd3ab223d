/*
 * Wraps a QTreeWidget as a tree of Node items found by key or by Index. PqTreeView keeps its own
 * list nodes_ in the order nodes were added, which gives Index and key lookup, while the widget
 * owns the items and their parent-child links. Insert adds to both, and Forget drops a node and
 * its descendants from the list before the node is deleted. Changes made from code run with the
 * widget's signals blocked, so only the user's actions reach the handlers set in the constructor.
 */
#include "platform/controls/PqTreeView.h"

#include <algorithm>

#include <QHeaderView>
#include <QIcon>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "platform/com/error.h"
#include "platform/controls/ChoosingTreeWidget.h"
#include "platform/controls/ImageList.h"

namespace pqui {

// ---- Node ----

Node::Node(PqTreeView* tree, std::string key, int image, int selectedImage)
    : tree_(tree), key_(std::move(key)), image_(image), selectedImage_(selectedImage) {}

std::string Node::Text() const { return text(0).toStdString(); }

void Node::SetText(const std::string& text) { setText(0, QString::fromStdString(text)); }

// Index is the position in nodes_ plus one, so removing an earlier node moves this one down by
// one.
std::int32_t Node::Index() const {
  const auto& all = tree_->nodes_;
  auto it = std::find(all.begin(), all.end(), this);
  return static_cast<std::int32_t>(it - all.begin()) + 1;
}

bool Node::Expanded() const { return isExpanded(); }

void Node::SetExpanded(bool expanded) {
  // The handler runs before the node opens, so children it adds are in place when the node shows
  // open.
  if (expanded == isExpanded()) return;
  if (expanded && tree_->Expand) tree_->Expand(*this);
  // Without the blocker the widget's itemExpanded signal would reach the constructor's handler and
  // raise Expand a second time.
  QSignalBlocker block(tree_->treeWidget());
  setExpanded(expanded);
}

std::int32_t Node::Children() const { return childCount(); }

Node* Node::Child() const { return childCount() ? static_cast<Node*>(child(0)) : nullptr; }

Node* Node::Next() const {
  const QTreeWidgetItem* p = parent();
  // For a node at 0-based position 1 of 3 siblings the result is the one at position 2; at
  // position 2, at + 1 equals count and the result is nullptr.
  const int at = p ? p->indexOfChild(const_cast<Node*>(this))
                   : treeWidget()->indexOfTopLevelItem(const_cast<Node*>(this));
  const int count = p ? p->childCount() : treeWidget()->topLevelItemCount();
  if (at < 0 || at + 1 >= count) return nullptr;
  return static_cast<Node*>(p ? p->child(at + 1) : treeWidget()->topLevelItem(at + 1));
}

Node* Node::Parent() const { return static_cast<Node*>(parent()); }

void Node::UpdateIcon() {
  const ImageList* images = tree_->images_;
  // With no image list, or with both picture numbers 0, the node gets no icon.
  if (!images || (image_ == 0 && selectedImage_ == 0)) {
    setIcon(0, QIcon());
    return;
  }
  QIcon icon;
  const QIcon normal = images->Icon(image_);
  // A selected picture of 0 falls back to the normal one, so image 3 with selectedImage 0 shows
  // picture 3 in both states.
  const QIcon selected = images->Icon(selectedImage_ ? selectedImage_ : image_);
  const QSize size(images->ImageWidth(), images->ImageHeight());
  if (!normal.isNull()) icon.addPixmap(normal.pixmap(size), QIcon::Normal);
  if (!selected.isNull()) icon.addPixmap(selected.pixmap(size), QIcon::Selected);
  setIcon(0, icon);
}

// ---- PqTreeView ----

PqTreeView::PqTreeView(Control* container)
    : Control("PqTreeView", container, new ChoosingTreeWidget(container ? container->ClientWidget() : nullptr)) {
  // The chosen callback carries the user's clicks and moves of the current item; like itemExpanded
  // below, it reaches the event through RunUserEvent.
  static_cast<ChoosingTreeWidget*>(treeWidget())->chosen = [this](QTreeWidgetItem* item) {
    RunUserEvent([&] {
      if (NodeClick) NodeClick(*static_cast<Node*>(item));
    });
  };
  QTreeWidget* t = treeWidget();
  t->setColumnCount(1);
  t->header()->hide();
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  QObject::connect(t, &QTreeWidget::itemExpanded, t, [this](QTreeWidgetItem* item) {
    if (item) RunUserEvent([&] {
        if (Expand) Expand(*static_cast<Node*>(item));
      });
  });
}

QTreeWidget* PqTreeView::treeWidget() const { return static_cast<QTreeWidget*>(widget()); }

void PqTreeView::Clear() {
  QSignalBlocker block(treeWidget());
  // The list is emptied before the widget deletes the items, so it never holds pointers to deleted
  // nodes.
  nodes_.clear();
  treeWidget()->clear();
}

Node* PqTreeView::Find(const std::string& key) const {
  // An empty key never matches, so any number of nodes may be added without a key.
  if (key.empty()) return nullptr;
  for (Node* n : nodes_) {
    if (n->key_ == key) return n;
  }
  return nullptr;
}

Node& PqTreeView::Insert(Node* parent, const std::string& key, const std::string& text, int image,
                         int selectedImage) {
  // The key is checked before anything is created, so a duplicate leaves the tree unchanged.
  if (Find(key)) throw pqcom::ComError(35602, "Key is not unique in collection");
  auto* node = new Node(this, key, image, selectedImage);
  node->SetText(text);
  node->UpdateIcon();
  QSignalBlocker block(treeWidget());
  if (parent) {
    parent->addChild(node);
  } else {
    treeWidget()->addTopLevelItem(node);
  }
  nodes_.push_back(node);
  return *node;
}

Node& PqTreeView::Add(const std::string& key, const std::string& text, int image, int selectedImage) {
  return Insert(nullptr, key, text, image, selectedImage);
}

Node& PqTreeView::Add(Node& relative, int relationship, const std::string& key, const std::string& text,
                      int image, int selectedImage) {
  if (relationship != tvwChild) throw pqcom::ComError(pqcom::err::kInvalidProcedureCall);
  return Insert(&relative, key, text, image, selectedImage);
}

Node& PqTreeView::Add(const std::string& relativeKey, int relationship, const std::string& key,
                      const std::string& text, int image, int selectedImage) {
  // A relative key not in the tree fails with 35601 from Item before the relationship is checked.
  return Add(Item(relativeKey), relationship, key, text, image, selectedImage);
}

Node& PqTreeView::Item(const std::string& key) const {
  Node* n = Find(key);
  if (!n) throw pqcom::ComError(35601, "Element not found");
  return *n;
}

Node& PqTreeView::Item(std::int32_t index) const {
  if (index < 1 || index > Count()) throw pqcom::ComError(35600, "Index out of bounds");
  return *nodes_[static_cast<std::size_t>(index - 1)];
}

void PqTreeView::Forget(Node* node) {
  // Descendants are dropped from nodes_ too, since deleting the node in the widget deletes them
  // with it.
  for (int i = 0; i < node->childCount(); ++i) Forget(static_cast<Node*>(node->child(i)));
  nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), node), nodes_.end());
}

void PqTreeView::Remove(std::int32_t index) {
  Node* node = &Item(index);
  Forget(node);
  QSignalBlocker block(treeWidget());
  delete node;
}

Node* PqTreeView::SelectedItem() const { return static_cast<Node*>(treeWidget()->currentItem()); }

void PqTreeView::SetSelectedItem(Node* node) {
  QSignalBlocker block(treeWidget());
  // With signals blocked, choosing a node from code raises no NodeClick.
  treeWidget()->setCurrentItem(node);
}

void PqTreeView::SetImageList(ImageList* images) {
  images_ = images;
  if (images) {
    treeWidget()->setIconSize(QSize(images->ImageWidth(), images->ImageHeight()));
  }
  // Every node is redrawn; with no list, each icon is cleared.
  for (Node* n : nodes_) n->UpdateIcon();
}

}  // namespace pqui
