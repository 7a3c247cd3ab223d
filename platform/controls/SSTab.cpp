/*
 * Wraps a QTabWidget whose pages are created with it, one per design caption. shown_ remembers the
 * tab last shown, because the widget's currentChanged signal gives only the new tab and Click
 * needs the previous one; both the user's change and SetTab update it. Pictures are kept beside
 * the tabs so TabPicture returns what was set.
 */
#include "platform/controls/SSTab.h"

#include <QIcon>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

#include "platform/com/error.h"

namespace pqui {

SSTab::SSTab(Control* container, const std::vector<std::string>& tabs)
    : Control("SSTab", container, new QTabWidget(container ? container->ClientWidget() : nullptr)) {
  QTabWidget* t = tabWidget();
  for (const auto& caption : tabs) t->addTab(new QWidget, QString::fromStdString(caption));
  // One null picture per tab, so TabPicture has an entry for each tab.
  pictures_.resize(tabs.size());
  // The first tab is made current before the signal is connected, so construction raises no Click.
  t->setCurrentIndex(0);
  QObject::connect(t, &QTabWidget::currentChanged, t, [this](int now) {
    const auto previous = static_cast<std::int16_t>(shown_);
    shown_ = now;
    RunUserEvent([&] {
      if (Click) Click(previous);
    });
  });
}

QTabWidget* SSTab::tabWidget() const { return static_cast<QTabWidget*>(widget()); }

void SSTab::Check(std::int16_t tab) const {
  // Tabs are numbered from 0: with three tabs, 0 to 2 pass and 3 fails with error 380.
  if (tab < 0 || tab >= Tabs()) throw pqcom::ComError(380, "Invalid property value");
}

std::int16_t SSTab::Tabs() const { return static_cast<std::int16_t>(tabWidget()->count()); }

std::int16_t SSTab::Tab() const { return static_cast<std::int16_t>(tabWidget()->currentIndex()); }

void SSTab::SetTab(std::int16_t tab) {
  Check(tab);
  const auto previous = static_cast<std::int16_t>(shown_);
  if (tab == previous) return;
  {
    // Blocked so that currentChanged raises nothing here; Click is raised once, below, after
    // shown_ is updated.
    QSignalBlocker block(tabWidget());
    tabWidget()->setCurrentIndex(tab);
  }
  shown_ = tab;
  if (Click) Click(previous);
}

std::string SSTab::TabCaption(std::int16_t tab) const {
  Check(tab);
  return tabWidget()->tabText(tab).toStdString();
}

void SSTab::SetTabCaption(std::int16_t tab, const std::string& caption) {
  Check(tab);
  tabWidget()->setTabText(tab, QString::fromStdString(caption));
}

QImage SSTab::TabPicture(std::int16_t tab) const {
  Check(tab);
  return pictures_[static_cast<std::size_t>(tab)];
}

void SSTab::SetTabPicture(std::int16_t tab, const QImage& picture) {
  Check(tab);
  pictures_[static_cast<std::size_t>(tab)] = picture;
  QTabWidget* t = tabWidget();
  QSize size = t->iconSize();
  // The icon size grows to the largest picture set on any tab, starting from the current size, and
  // never shrinks: from 16 by 16, a 24 by 20 picture makes it 24 by 20.
  for (const QImage& p : pictures_) size = size.expandedTo(p.size());
  t->setIconSize(size);
  t->setTabIcon(tab, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
}

std::string SSTab::FontName() const { return tabWidget()->tabBar()->font().family().toStdString(); }

void SSTab::SetFontName(const std::string& name) {
  QFont f = tabWidget()->tabBar()->font();
  f.setFamily(QString::fromStdString(name));
  tabWidget()->tabBar()->setFont(f);
}

double SSTab::FontSize() const { return tabWidget()->tabBar()->font().pointSizeF(); }

void SSTab::SetFontSize(double points) {
  QFont f = tabWidget()->tabBar()->font();
  f.setPointSizeF(points);
  tabWidget()->tabBar()->setFont(f);
}

QWidget* SSTab::Page(std::int16_t tab) const {
  Check(tab);
  return tabWidget()->widget(tab);
}

}  // namespace pqui
