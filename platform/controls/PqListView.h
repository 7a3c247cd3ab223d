// PqListView: a list in report view (columns with headers, grid lines, whole-row
// selection; rows are not edited in place).
//
// - ListItems are numbered from 1 in the order shown; a row's first column is its Text,
//   the others its SubItems(1 .. number of columns - 1); SubItems outside that range
//   fail with error 380.
// - ColumnHeaders are numbered from 1; Add takes the position (1 .. count + 1), the text,
//   the width in twips and the alignment (0 left). A header's Icon is a picture number
//   of the ColumnHeaderIcons image list, 0 for none.
// - Sorted on, the rows are kept in SortOrder (0 ascending, 1 descending) of the sort
//   column, which is the column whose header was clicked last (the first column until
//   then).
// - A click on a row raises ItemClick with the row, which is then the SelectedItem; so does
//   every other move of the current row the user makes (keyboard, a mouse press or drag
//   onto another row), once per move (ChoosingTreeWidget.h). Nothing set from code
//   raises it. A click on a header raises ColumnClick.
// - With MovesClick off (for a list whose ItemClick opens something), a move by the
//   keyboard or a drag only selects the row; a click still raises ItemClick, and so
//   does Enter (Return or the keypad's Enter) on the selected row.
// - The selected row shows in the selection colours, whether the list has the focus or
//   not.
// - A column is as wide as its header's Width, or wider where its header text or a row's
//   text in it needs more; clearing the rows gives the columns their Width again.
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
class PqListView;

inline constexpr std::int16_t lvwAscending = 0;
inline constexpr std::int16_t lvwDescending = 1;

class ListItem : public QTreeWidgetItem {
 public:
  std::string Text() const;
  void SetText(const std::string& text);
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  std::string SubItems(int index) const;
  void SetSubItems(int index, const std::string& text);
  std::int32_t Index() const;

  bool operator<(const QTreeWidgetItem& other) const override;

 private:
  friend class PqListView;
  explicit ListItem(PqListView* list) : list_(list) {}
  PqListView* list_;
  std::string tag_;
};

class ColumnHeader {
 public:
  std::string Text() const;
  std::int32_t Index() const { return index_; }
  std::int32_t Width() const { return widthTwips_; }
  int Icon() const { return icon_; }
  void SetIcon(int icon);

 private:
  friend class PqListView;
  ColumnHeader(PqListView* list, std::int32_t index, std::int32_t widthTwips)
      : list_(list), index_(index), widthTwips_(widthTwips) {}
  PqListView* list_;
  std::int32_t index_;
  std::int32_t widthTwips_;
  int icon_ = 0;
};

class PqListView : public Control {
 public:
  explicit PqListView(Control* container);
  ~PqListView() override;

  // ---- ListItems ----
  void ClearListItems();
  ListItem& AddListItem(const std::string& text = {});
  std::int32_t ListItemCount() const;
  // The row at position (1-based); error 35600 outside the list.
  ListItem& ListItems(std::int32_t index) const;
  ListItem* SelectedItem() const;

  // ---- ColumnHeaders ----
  void ClearColumnHeaders();
  ColumnHeader& AddColumnHeader(std::int32_t position, const std::string& text,
                                std::int32_t widthTwips = 1440, std::int16_t alignment = 0);
  std::int32_t ColumnHeaderCount() const { return static_cast<std::int32_t>(headers_.size()); }
  ColumnHeader& ColumnHeaders(std::int32_t index) const;

  std::int16_t SortOrder() const { return sortOrder_; }
  void SetSortOrder(std::int16_t order);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);

  bool MovesClick() const;
  void SetMovesClick(bool movesClick);

  ImageList* ColumnHeaderIcons() const { return headerIcons_; }
  void SetColumnHeaderIcons(ImageList* images) { headerIcons_ = images; }

  std::function<void(ListItem&)> ItemClick;
  std::function<void(ColumnHeader&)> ColumnClick;

  QTreeWidget* treeWidget() const;

 private:
  friend class ListItem;
  friend class ColumnHeader;
  void Resort();
  void ShowHeaders();
  void SetDesignWidths();
  void WidenColumnsFor(ListItem& item);

  std::vector<std::unique_ptr<ColumnHeader>> headers_;
  std::int16_t sortOrder_ = lvwAscending;
  bool sorted_ = false;
  int sortKey_ = 0;
  ImageList* headerIcons_ = nullptr;
};

}  // namespace pqui
