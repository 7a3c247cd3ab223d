#include "platform/controls/PqListView.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "platform/com/error.h"
#include "platform/controls/ChoosingTreeWidget.h"
#include "platform/controls/ImageList.h"

namespace pqui {

namespace {
// Twips are 1/1440 inch; the dialogs are laid out at 96 pixels to the inch.
int TwipsToPixels(std::int32_t twips) { return twips / 15; }
}  // namespace

// ---- ListItem ----

std::string ListItem::Text() const { return text(0).toStdString(); }

void ListItem::SetText(const std::string& text) {
  setText(0, QString::fromStdString(text));
  list_->WidenColumnsFor(*this);
}

std::string ListItem::SubItems(int index) const {
  if (index < 1 || index >= list_->ColumnHeaderCount()) throw pqcom::ComError(380, "Invalid property value");
  return text(index).toStdString();
}

void ListItem::SetSubItems(int index, const std::string& text) {
  if (index < 1 || index >= list_->ColumnHeaderCount()) throw pqcom::ComError(380, "Invalid property value");
  setText(index, QString::fromStdString(text));
  list_->WidenColumnsFor(*this);
}

std::int32_t ListItem::Index() const { return list_->treeWidget()->indexOfTopLevelItem(const_cast<ListItem*>(this)) + 1; }

bool ListItem::operator<(const QTreeWidgetItem& other) const {
  const int column = list_->sortKey_;
  return text(column).localeAwareCompare(other.text(column)) < 0;
}

// ---- ColumnHeader ----

std::string ColumnHeader::Text() const {
  return list_->treeWidget()->headerItem()->text(index_ - 1).toStdString();
}

void ColumnHeader::SetIcon(int icon) {
  icon_ = icon;
  const ImageList* images = list_->headerIcons_;
  list_->treeWidget()->headerItem()->setIcon(index_ - 1, images && icon ? images->Icon(icon) : QIcon());
}

// ---- PqListView ----

namespace {

// The lines between cells with room between them and the text, and the selection drawn in
// the selection colours whether the list has the focus or not. A style sheet that styles
// the items at all takes their drawing over from the style, selection included, so the
// selected state is named here.
constexpr char kListStyle[] =
    "QTreeView::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8;"
    " padding: 2px 3px; }"
    "QTreeView::item:selected, QTreeView::item:selected:!active {"
    " background: palette(highlight); color: palette(highlighted-text); }";

// Every row is as tall as a row of Chinese text, whatever the rows hold. Chinese glyphs
// come from a fallback font taller than the Latin one, so a row of Latin text alone would
// be lower, and the view takes the first row's height for all of them.
class RowHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), ChineseRowHeight(option)));
    return size;
  }

 private:
  // Measured once per font, through the same style as the rows themselves.
  int ChineseRowHeight(const QStyleOptionViewItem& option) const {
    if (measured_ >= 0 && font_ == option.font) return measured_;
    QStyleOptionViewItem chinese = option;
    chinese.text = QString::fromUtf8("\u6C49\u5B57");
    chinese.features = QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    font_ = option.font;
    measured_ = style->sizeFromContents(QStyle::CT_ItemViewItem, &chinese, QSize(), widget).height();
    return measured_;
  }

  mutable QFont font_;
  mutable int measured_ = -1;
};

}  // namespace

PqListView::PqListView(Control* container)
    : Control("PqListView", container, new ChoosingTreeWidget(container ? container->ClientWidget() : nullptr)) {
  static_cast<ChoosingTreeWidget*>(treeWidget())->chosen = [this](QTreeWidgetItem* item) {
    RunUserEvent([&] {
      if (ItemClick) ItemClick(*static_cast<ListItem*>(item));
    });
  };
  QTreeWidget* t = treeWidget();
  t->setRootIsDecorated(false);
  t->setItemsExpandable(false);
  t->setUniformRowHeights(true);
  t->setAllColumnsShowFocus(true);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setAlternatingRowColors(false);
  t->setStyleSheet(kListStyle);
  t->setItemDelegate(new RowHeightDelegate(t));
  t->header()->setSectionsClickable(true);
  t->header()->setStretchLastSection(false);
  t->header()->setSortIndicatorShown(false);
  ShowHeaders();
  QObject::connect(t->header(), &QHeaderView::sectionClicked, t, [this](int section) {
    if (section < 0 || section >= ColumnHeaderCount()) return;
    sortKey_ = section;
    RunUserEvent([&] {
      if (ColumnClick) ColumnClick(*headers_[static_cast<std::size_t>(section)]);
    });
  });
}

PqListView::~PqListView() = default;

QTreeWidget* PqListView::treeWidget() const { return static_cast<QTreeWidget*>(widget()); }

void PqListView::ClearListItems() {
  treeWidget()->clear();
  SetDesignWidths();
}

ListItem& PqListView::AddListItem(const std::string& text) {
  auto* item = new ListItem(this);
  treeWidget()->addTopLevelItem(item);
  item->SetText(text);
  if (sorted_) Resort();
  return *item;
}

std::int32_t PqListView::ListItemCount() const { return treeWidget()->topLevelItemCount(); }

ListItem& PqListView::ListItems(std::int32_t index) const {
  if (index < 1 || index > ListItemCount()) throw pqcom::ComError(35600, "Index out of bounds");
  return *static_cast<ListItem*>(treeWidget()->topLevelItem(index - 1));
}

ListItem* PqListView::SelectedItem() const { return static_cast<ListItem*>(treeWidget()->currentItem()); }

void PqListView::ClearColumnHeaders() {
  headers_.clear();
  ShowHeaders();
}

ColumnHeader& PqListView::AddColumnHeader(std::int32_t position, const std::string& text,
                                          std::int32_t widthTwips, std::int16_t /*alignment*/) {
  const auto count = ColumnHeaderCount();
  if (position < 1 || position > count + 1) throw pqcom::ComError(35600, "Index out of bounds");
  QTreeWidget* t = treeWidget();
  std::vector<std::string> texts;
  for (const auto& h : headers_) texts.push_back(h->Text());
  texts.insert(texts.begin() + (position - 1), text);
  headers_.insert(headers_.begin() + (position - 1),
                  std::unique_ptr<ColumnHeader>(new ColumnHeader(this, position, widthTwips)));
  for (std::size_t i = 0; i < headers_.size(); ++i) headers_[i]->index_ = static_cast<std::int32_t>(i) + 1;
  ShowHeaders();
  for (std::size_t i = 0; i < headers_.size(); ++i) {
    t->headerItem()->setText(static_cast<int>(i), QString::fromStdString(texts[i]));
    headers_[i]->SetIcon(headers_[i]->icon_);
  }
  SetDesignWidths();
  for (int i = 0; i < ListItemCount(); ++i) WidenColumnsFor(*static_cast<ListItem*>(t->topLevelItem(i)));
  return *headers_[static_cast<std::size_t>(position - 1)];
}

ColumnHeader& PqListView::ColumnHeaders(std::int32_t index) const {
  if (index < 1 || index > ColumnHeaderCount()) throw pqcom::ComError(35600, "Index out of bounds");
  return *headers_[static_cast<std::size_t>(index - 1)];
}

void PqListView::ShowHeaders() {
  QTreeWidget* t = treeWidget();
  // A list without headers still has one (empty) column to show its rows' texts in.
  t->setColumnCount(std::max<int>(1, ColumnHeaderCount()));
  if (headers_.empty()) t->headerItem()->setText(0, QString());
}

void PqListView::SetDesignWidths() {
  QTreeWidget* t = treeWidget();
  for (std::size_t i = 0; i < headers_.size(); ++i) {
    const int column = static_cast<int>(i);
    t->setColumnWidth(column, std::max(TwipsToPixels(headers_[i]->widthTwips_), t->header()->sectionSizeHint(column)));
  }
}

void PqListView::WidenColumnsFor(ListItem& item) {
  QTreeWidget* t = treeWidget();
  // A row not yet in the list has no place to be measured in; adding it measures it.
  if (item.treeWidget() != t) return;
  for (int column = 0; column < ColumnHeaderCount(); ++column) {
    const int wanted = t->sizeHintForIndex(t->indexFromItem(&item, column)).width();
    if (wanted > t->columnWidth(column)) t->setColumnWidth(column, wanted);
  }
}

bool PqListView::MovesClick() const {
  return static_cast<const ChoosingTreeWidget*>(treeWidget())->movesChoose;
}

void PqListView::SetMovesClick(bool movesClick) {
  static_cast<ChoosingTreeWidget*>(treeWidget())->movesChoose = movesClick;
}

void PqListView::SetSortOrder(std::int16_t order) {
  if (order != lvwAscending && order != lvwDescending) throw pqcom::ComError(380, "Invalid property value");
  sortOrder_ = order;
  if (sorted_) Resort();
}

void PqListView::SetSorted(bool sorted) {
  sorted_ = sorted;
  if (sorted_) Resort();
}

void PqListView::Resort() {
  treeWidget()->sortItems(sortKey_, sortOrder_ == lvwAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

}  // namespace pqui
