// PqTreeView: a tree of nodes with keys, tags and pictures from an image list.
//
// - Nodes are numbered by Index (1-based, in the order they were added; removing a node
//   renumbers the rest). A key, when given, is unique in the tree: adding a second node
//   under a key already present fails (error 35602) and adds nothing.
// - Setting Expanded to True from code raises Expand before the node opens, so children
//   added by the handler show; the user opening a node raises it too, and children the
//   handler adds show at once. Expand is raised only when the node was closed.
// - A click on a node raises NodeClick with the node, which is then the SelectedItem; so
//   does every other move of the current node the user makes (keyboard, a mouse press or
//   drag onto another node), once per move (ChoosingTreeWidget.h). Setting SelectedItem
//   from code raises nothing.
//
// Node pointers stay valid until the node (or one of its ancestors) is removed or the
// tree cleared.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QTreeWidgetItem>

#include "platform/controls/Control.h"

class QTreeWidget;

namespace pqui {

class ImageList;
class PqTreeView;

// Relationship of a new node to its relative.
inline constexpr int tvwChild = 4;

class Node : public QTreeWidgetItem {
 public:
  std::string Text() const;
  void SetText(const std::string& text);
  const std::string& Key() const { return key_; }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  std::int32_t Index() const;
  bool Expanded() const;
  void SetExpanded(bool expanded);
  // Number of children.
  std::int32_t Children() const;
  // First child, or nullptr.
  Node* Child() const;
  // Next sibling, or nullptr.
  Node* Next() const;
  Node* Parent() const;
  int Image() const { return image_; }
  int SelectedImage() const { return selectedImage_; }

 private:
  friend class PqTreeView;
  Node(PqTreeView* tree, std::string key, int image, int selectedImage);
  void UpdateIcon();

  PqTreeView* tree_;
  std::string key_;
  std::string tag_;
  int image_;
  int selectedImage_;
};

class PqTreeView : public Control {
 public:
  explicit PqTreeView(Control* container);

  // ---- Nodes ----
  void Clear();
  // A node at the top level (no relative).
  Node& Add(const std::string& key, const std::string& text, int image = 0, int selectedImage = 0);
  // A node related to relative; only tvwChild is offered (error 5 otherwise).
  Node& Add(Node& relative, int relationship, const std::string& key, const std::string& text,
            int image = 0, int selectedImage = 0);
  Node& Add(const std::string& relativeKey, int relationship, const std::string& key,
            const std::string& text, int image = 0, int selectedImage = 0);
  // The node under key (error 35601 when none).
  Node& Item(const std::string& key) const;
  // The node of that Index (error 35600 outside the collection).
  Node& Item(std::int32_t index) const;
  // Removes the node of that Index with all its descendants.
  void Remove(std::int32_t index);
  std::int32_t Count() const { return static_cast<std::int32_t>(nodes_.size()); }

  Node* SelectedItem() const;
  void SetSelectedItem(Node* node);

  ImageList* GetImageList() const { return images_; }
  void SetImageList(ImageList* images);

  std::function<void(Node&)> NodeClick;
  std::function<void(Node&)> Expand;

  QTreeWidget* treeWidget() const;

 private:
  friend class Node;
  Node& Insert(Node* parent, const std::string& key, const std::string& text, int image, int selectedImage);
  Node* Find(const std::string& key) const;
  void Forget(Node* node);

  std::vector<Node*> nodes_;  // in the order added; QTreeWidget owns them
  ImageList* images_ = nullptr;
};

}  // namespace pqui
