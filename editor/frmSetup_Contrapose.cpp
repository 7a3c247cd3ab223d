// The contrapose-code tab: the tree of prefix kinds that carry contrapose codes, the list
// of one kind's codes, editing one code and generating a kind's codes anew.
//
// Codes are written by single statements that commit by themselves, each on a connection
// of its own.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QDialog>
#include <QString>
#include <QWidget>

#include "editor/frmSetup.h"
#include "editor/EditorSteps.h"
#include "editor/frmSetupWindow.h"
#include "engine/ModGolbal.h"
#include "engine/clsSingle.h"
#include "platform/db/connection.h"
#include "platform/controls/MessageBox.h"

using pqcom::Variant;
using pqui::Node;

namespace {

// Columns of lvwBP as SubItems: the archive code, the required length, the code.
constexpr int kSeedColumn = 1;
constexpr int kSizeColumn = 2;
constexpr int kCodeColumn = 3;

// Sets the normal pointer again however the routine ends.
struct NormalPointerAtEnd {
  frmSetup& dialog;
  ~NormalPointerAtEnd() { dialog.WaitProcess(false); }
};

bool IsKindWithCodes(std::int32_t type) { return type == prefixkind::kArchiveClass || type == prefixkind::kArchive || type == prefixkind::kOperator; }

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// The characters (code points) of a UTF-8 text, each as its bytes.
std::vector<std::string_view> Characters(std::string_view utf8) {
  std::vector<std::string_view> chars;
  std::size_t start = 0;
  for (std::size_t i = 1; i <= utf8.size(); ++i) {
    if (i == utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      chars.push_back(utf8.substr(start, i - start));
      start = i;
    }
  }
  return chars;
}

// A decimal number, blanks around it, an optional sign and fraction allowed.
bool IsDecimalNumber(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  bool digits = false, point = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

// The contrapose key in a kind node's key: between the leading "T" and the first comma.
std::string ContraposeKeyOfNode(const std::string& nodeKey) {
  if (nodeKey.empty()) return {};
  const std::string rest = nodeKey.substr(1);
  return rest.substr(0, rest.find(','));
}

bool IsRoot(const Node& node) { return node.Key() == "Root"; }

}  // namespace

void frmSetup::WireContrapose() {
  frmSetupWindow& w = *window_;
  w.tvwPrefix.NodeClick = [this](Node& node) { tvwPrefix_NodeClick(node); };
  w.lvwBP.ItemClick = [this](pqui::ListItem& item) { lvwBP_ItemClick(item); };
  w.lvwBP.ColumnClick = [this](pqui::ColumnHeader& header) { lvwBP_ColumnClick(header); };
  w.txtCode.Change = [this] { txtCode_Change(); };
  w.cmdSave.Click = [this] { cmdSave_Click(); };
  w.cmdReset.Click = [this] { cmdReset_Click(); };
  // Nothing is in the boxes until a row is clicked.
  w.cmdSave.SetEnabled(false);
}

void frmSetup::LoadPrefixObjectTree() {
  pqui::PqTreeView& tree = window_->tvwPrefix;
  Step([&] { tree.Clear(); });

  pqdb::Recordset rs;
  bool read = false;
  Step([&] {
    auto cn = pqdb::Connection::Open(strConnect);
    // "iPurpose <> 1" holds for no Null purpose either, which keeps those out too.
    std::string sql =
        "SELECT DISTINCT cContent, cArchName, Caption FROM VoucherPrefabricateview"
        " WHERE Caption IS NOT NULL AND iPurpose <> 1 AND iContentType IN (0, 1, 6)";
    std::vector<Variant> params;
    if (!strBillName.empty()) {
      sql += " AND CardNumber = ?";
      params.emplace_back(strBillName);
    }
    rs = cn->Query(sql, params);
    read = true;
  });

  if (!read || rs.IsEOF()) {
    Step([&] { tree.Add("Root", GetResString("Jx.AA.VCHBILL.004"), 13, 14); });
  } else {
    Step([&] { tree.Add("Root", GetResString("Jx.AA.VCHBILL.005"), 13, 14); });
    for (; !rs.IsEOF(); rs.MoveNext()) {
      // A key already in the tree adds nothing: the first row wins.
      Step([&] {
        const std::string content = NullToStr(rs.Field("cContent"));
        const std::string arch = NullToStr(rs.Field("cArchName"));
        const std::string key = arch.empty() ? "T" + content : "T" + arch + "," + content;
        tree.Add("Root", pqui::tvwChild, key, NullToStr(rs.Field("Caption")), 12, 12);
      });
    }
  }
  Step([&] { tree.Item("Root").SetExpanded(true); });
}

void frmSetup::tvwPrefix_NodeClick(Node& Node) {
  frmSetupWindow& w = *window_;
  WaitProcess(true);
  NormalPointerAtEnd normalPointer{*this};
  auto emptyList = [&] { Step([&] { w.lvwBP.ClearListItems(); }); };

  std::string key;
  Step([&] { key = ContraposeKeyOfNode(Node.Key()); });
  // The code box is emptied as unchanged: the save button waits for a row.
  Step([&] { w.txtCode.SetTag(std::string()); });
  for (pqui::PQEDIT* box : {&w.txtGlide, &w.txtPreCode, &w.txtLen, &w.txtCode, &w.txtContent}) {
    Step([&] { box->SetText(std::string()); });
  }
  Step([&] { w.cmdSave.SetEnabled(false); });
  if (IsRoot(Node)) {
    emptyList();
    return;
  }

  std::string code;
  Step([&] { code = FindContentByCaption(Node.Text(), key); });
  // A kind whose code cannot be found has nothing that could be generated or listed.
  if (code.empty()) {
    emptyList();
    return;
  }

  bool used = true;
  Step([&] { used = IsPrefixUsed(code); });
  if (!used) {
    Step([&] {
      ShowMsg(GetResStringFmt("Jx.AA.VCHBILL.021", {Variant(Node.Text())}), pqui::kMsgInformation,
              GetResString("Jx.AA.VCHBILL.007"));
    });
    emptyList();
    return;
  }

  const auto kind = pqcom::MakeObject<clsSingle>();
  bool loaded = false;
  Step([&] { loaded = kind->Init(strConnect, std::string(), code); });
  if (!loaded) {
    emptyList();
    return;
  }
  kind->cContent = code;
  if (IsKindWithCodes(kind->iContentType)) {
    // Default codes take the length the first bill type using the kind gives its slot.
    Step([&] { FillContrapose(*kind, GetPrefixLen(code), kind->iContentType == prefixkind::kOperator ? "PQSYSTEM" : ""); });
  }

  pqdb::Recordset rs;
  bool read = false;
  Step([&] {
    auto cn = pqdb::Connection::Open(strConnect);
    const pqdb::Dialect& d = cn->dialect();
    const bool isOperator = kind->iContentType == prefixkind::kOperator;
    std::string codeField = "cUser_id";
    if (!isOperator) {
      codeField = GetClassCodeField(kind->cArchName);
      if (codeField.empty()) codeField = kind->cArchFieldName;
    }
    const std::string table = d.QuoteIdentifier(isOperator ? "PQSYSTEM." + kind->cArchName : kind->cArchName);
    // Every kind's codes are read; the list keeps those of this kind's key.
    rs = cn->Query("SELECT c.cContent, c.cSeed, c.iSize, c.cCode, a." + d.QuoteIdentifier(kind->cArchclsFieldName) +
                   " AS cSeedTitle FROM VoucherContrapose c LEFT JOIN " + table + " a ON c.cSeed = a." +
                   d.QuoteIdentifier(codeField) + " ORDER BY c.cSeed");
    read = true;
  });
  if (!read) {
    emptyList();
    return;
  }
  Step([&] { FillContraposeList(rs, *kind); });
}

std::string frmSetup::FindContentByCaption(const std::string& sCaption, const std::string& sArch) {
  try {
    auto cn = pqdb::Connection::Open(strConnect);
    const pqdb::Recordset rs =
        cn->Query("SELECT cContent FROM VoucherPrefabricateview WHERE Caption = ? AND cArchName = ?" +
                      cn->dialect().Limit1(),
                  {Variant(sCaption), Variant(sArch)});
    return rs.IsEOF() ? std::string() : NullToStr(rs.Field("cContent"));
  } catch (...) {
    return {};
  }
}

void frmSetup::FillContraposeList(pqdb::Recordset& rs, clsSingle& objSingle) {
  pqui::PqListView& list = window_->lvwBP;
  list.ClearListItems();
  if (rs.IsEOF()) return;
  const std::string key = objSingle.ContraposeKey();

  // An archive-class kind lists the classes down to the coding level of its rule.
  const bool classes = objSingle.iContentType == prefixkind::kArchiveClass;
  std::int32_t maxLen = 0;
  if (classes) {
    auto cn = pqdb::Connection::Open(strConnect);
    const std::string gradeTable = UpperAscii(objSingle.cKeyWord) == "CM_TYPECLASS" ? "CM_GradeDef" : "GradeDef";
    const pqdb::Recordset grade =
        cn->Query("SELECT CODINGRULE FROM " + gradeTable + " WHERE KEYWORD = ?", {Variant(objSingle.cKeyWord)});
    if (grade.IsEOF()) return;
    const std::string codingRule = NullToStr(grade.Field("CODINGRULE"));

    const Variant c(objSingle.cContent);
    const pqdb::Recordset bill = cn->Query(
        "SELECT Prefix1, Prefix1Rule, Prefix2, Prefix2Rule, Prefix3, Prefix3Rule FROM VoucherNumber"
        " WHERE Prefix1 = ? OR Prefix2 = ? OR Prefix3 = ?" +
            cn->dialect().Limit1(),
        {c, c, c});
    if (!bill.IsEOF()) {
      for (const char* slot : {"Prefix1", "Prefix2", "Prefix3"}) {
        // The database matched without regard to case; the slot must name the kind exactly.
        if (NullToStr(bill.Field(slot)) != objSingle.cContent) continue;
        maxLen = GetGradeLength(codingRule, NullToLng(bill.Field(std::string(slot) + "Rule")));
        break;
      }
    }
  }

  for (; !rs.IsEOF(); rs.MoveNext()) {
    const std::string content = NullToStr(rs.Field("cContent"));
    if (!SameTextIgnoringCase(content, key)) continue;
    const std::string seed = NullToStr(rs.Field("cSeed"));
    if (classes && static_cast<std::int64_t>(Characters(seed).size()) > maxLen) continue;
    pqui::ListItem& item = list.AddListItem(NullToStr(rs.Field("cSeedTitle")));
    item.SetTag(content);
    item.SetSubItems(kSeedColumn, seed);
    item.SetSubItems(kSizeColumn, NullToStr(rs.Field("iSize")));
    item.SetSubItems(kCodeColumn, NullToStr(rs.Field("cCode")));
  }
}

std::int32_t frmSetup::GetGradeLength(const std::string& strRule, std::int32_t iLevel) {
  const std::vector<std::string_view> widths = Characters(strRule);
  if (iLevel < 1 || static_cast<std::size_t>(iLevel) > widths.size()) return 0;
  std::int32_t length = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(iLevel); ++i) {
    const std::string_view w = widths[i];
    if (w.size() != 1 || w[0] < '0' || w[0] > '9') throw pqcom::ComError(13, "Type mismatch");
    length += w[0] - '0';
  }
  return length;
}

void frmSetup::lvwBP_ItemClick(pqui::ListItem& Item) {
  frmSetupWindow& w = *window_;
  Step([&] { w.txtGlide.SetText(Item.Text()); });
  Step([&] { w.txtPreCode.SetText(Item.SubItems(kSeedColumn)); });
  Step([&] { w.txtLen.SetText(Item.SubItems(kSizeColumn)); });
  Step([&] {
    const std::string len = w.txtLen.Text();
    if (IsDecimalNumber(len)) w.txtCode.SetMaxLength(StrToLng(len));
  });
  // The tag first: the change the new text raises then leaves the save button disabled.
  Step([&] { w.txtCode.SetTag(Item.SubItems(kCodeColumn)); });
  Step([&] { w.txtCode.SetText(Item.SubItems(kCodeColumn)); });
  Step([&] { w.txtContent.SetText(Item.Tag()); });
}

void frmSetup::lvwBP_ColumnClick(pqui::ColumnHeader& ColumnHeader) {
  pqui::PqListView& list = window_->lvwBP;
  for (std::int32_t i = 1; i <= list.ColumnHeaderCount(); ++i) list.ColumnHeaders(i).SetIcon(0);
  ColumnHeader.SetIcon(list.SortOrder() == pqui::lvwAscending ? 2 : 1);
  list.SetSortOrder(list.SortOrder() == pqui::lvwAscending ? pqui::lvwDescending : pqui::lvwAscending);
  list.SetSorted(true);
}

void frmSetup::txtCode_Change() {
  frmSetupWindow& w = *window_;
  const std::string code = w.txtCode.Text();
  w.cmdSave.SetEnabled(GetByteLen(code) == StrToLng(w.txtLen.Text()) && code != w.txtCode.Tag());
}

void frmSetup::cmdSave_Click() {
  frmSetupWindow& w = *window_;
  pqui::PqListView& list = w.lvwBP;
  const std::string code = w.txtCode.Text();
  for (std::int32_t i = 1; i <= list.ListItemCount(); ++i) {
    if (list.ListItems(i).SubItems(kCodeColumn) != code) continue;
    if (ShowMsg(GetResStringFmt("Jx.AA.VCHBILL.006", {Variant(code)}), pqui::kMsgQuestion,
                GetResString("Jx.AA.VCHBILL.007")) != pqui::kAnswerYes) {
      return;
    }
    break;
  }

  try {
    auto cn = pqdb::Connection::Open(strConnect);
    cn->Execute("UPDATE VoucherContrapose SET cCode = ? WHERE cContent = ? AND cSeed = ?",
                {Variant(code), Variant(w.txtContent.Text()), Variant(w.txtPreCode.Text())});
  } catch (const std::exception& e) {
    // The row, the tag and the button stay as they were, so the code can be saved again.
    Step([&] { ShowMsg(e.what(), pqui::kMsgCritical, GetResString("Jx.AA.VCHBILL.003")); });
    return;
  }
  if (pqui::ListItem* selected = list.SelectedItem()) selected->SetSubItems(kCodeColumn, code);
  w.txtCode.SetTag(code);
  // Pressed from the keyboard, the button turns off under the focus: the keyboard goes on
  // from the list, where the next row is an arrow key away, not from the help button.
  const bool focusOnButton = w.dialog()->focusWidget() == w.cmdSave.widget();
  w.cmdSave.SetEnabled(false);
  if (focusOnButton) w.lvwBP.widget()->setFocus(Qt::OtherFocusReason);
}

void frmSetup::cmdReset_Click() {
  frmSetupWindow& w = *window_;
  try {
    if (ShowMsg(GetResString("Jx.AA.VCHBILL.MUI.RESETPREFIX"), pqui::kMsgQuestion, GetResString("Jx.AA.VCHBILL.020")) !=
        pqui::kAnswerYes) {
      return;
    }
    Node* node = w.tvwPrefix.SelectedItem();
    if (!node) return;
    if (!IsRoot(*node)) {
      // Every kind that shares the contrapose key loses its codes, in every bill type.
      pqdb::Connection::Open(strConnect)
          ->Execute("DELETE FROM VoucherContrapose WHERE cContent = ?", {Variant(ContraposeKeyOfNode(node->Key()))});
    }
    tvwPrefix_NodeClick(*node);
  } catch (...) {
  }
}
