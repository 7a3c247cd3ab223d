// Pictures of what a user sees: each tab of the rule editor on the sample account, with
// the host's own services, written as PNG files into the build tree.
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>

#include "tests/editor/editor_fixture.h"

using editortest::EditorTest;

namespace {

class Screenshots : public EditorTest {};

TEST_F(Screenshots, EachTabOfTheRuleEditor) {
  frmSetupWindow& w = ShowDialog();
  for (pqui::PqTreeView* tree : {&w.tvwSetup, &w.tvwNumber}) {
    for (pqui::Node* n = tree->Item("Root").Child(); n; n = n->Next()) {
      if (n->Text() == "销售管理" || n->Text() == "库存管理") n->SetExpanded(true);
    }
  }
  w.tvwSetup.SetSelectedItem(&w.tvwSetup.Item("T17"));

  const QString dir = QStringLiteral(PQ_SCREENSHOT_DIR);
  ASSERT_TRUE(QDir().mkpath(dir));
  for (std::int16_t tab = 0; tab < w.SSTab1.Tabs(); ++tab) {
    w.SSTab1.SetTab(tab);
    QCoreApplication::processEvents();
    const QString file = dir + QStringLiteral("/frmSetup-tab%1.png").arg(tab);
    ASSERT_TRUE(w.dialog()->grab().save(file, "PNG")) << file.toStdString();
    EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
  }
}

}  // namespace
