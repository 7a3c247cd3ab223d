// The two bill-type trees: the account's started subsystems, and below each the bill
// types of the application that owns it, read when the node is first opened.
#include <algorithm>
#include <cctype>

#include "editor/HostObjects.h"
#include "editor/EditorSteps.h"
#include "editor/KeyedCollection.h"
#include "editor/frmSetup.h"
#include "editor/frmSetupWindow.h"
#include "engine/ModGolbal.h"
#include "engine/ModuleState.h"
#include "platform/db/connection.h"
#include "platform/text/blanks.h"

using pqcom::Variant;
using pqui::Node;
using pqui::PqTreeView;

namespace {

// Text of the marker child each subsystem node gets; an expand handler loads the node's bill types
// only while its first child has this text, then removes it.
const char kPlaceholder[] = "__DUMMY__";

// Each byte goes through unsigned char so bytes above 127 reach toupper without a negative value;
// used to compare subsystem codes without regard to case.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

}  // namespace

// strStartedSys is cleared first, so any failure leaves it empty and every later
// IsSubsystemStarted check answers false.
bool frmSetup::LoadStartedSubsystems() {
  strStartedSys.clear();
  try {
    const auto registry = CreateHostObject("JxPSysStart.ISysStart");
    if (!registry) return false;
    const Variant accountId = pqcom::GetProperty(Module().gLogin.get(), "cAcc_Id");
    Variant started{std::string()};
    // The third argument is passed by reference: the call writes the started list into started,
    // which is read back after it returns.
    std::vector<Variant> args = {Variant(strConnect), accountId, Variant::ByRef(&started)};
    pqcom::CallMethod(registry.get(), "GetAllStartedSys", args);
    strStartedSys = NullToStr(started);
    return true;
  } catch (...) {
    return false;
  }
}

// codeList is split at commas and each code is searched in the started text, case ignored. For
// example, "AP,AR" against "GL,AR" tries "AP" (not found), then "AR" (found), and answers true.
bool frmSetup::IsSubsystemStarted(const std::string& codeList) const {
  if (codeList.empty() || strStartedSys.empty()) return false;
  const std::string started = Upper(strStartedSys);
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = codeList.find(',', from);
    const std::string code = codeList.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    // A plain substring search: an empty code is found in any list.
    if (started.find(Upper(code)) != std::string::npos) return true;
    // The last code has no comma after it, so the loop ends here with no match.
    if (comma == std::string::npos) return false;
    from = comma + 1;
  }
}

// A list that already holds any non-blank text is kept. An empty one is filled only for the listed
// card numbers; any other card number leaves it as it was.
void frmSetup::ResolveBillSubsystem(std::string& codeList, const std::string& cardNumber) {
  if (!pqtext::TrimBlanks(codeList).empty()) return;
  if (cardNumber == "PP" || cardNumber == "P0" || cardNumber == "PR") {
    codeList = "AP";
  } else if (cardNumber == "R0" || cardNumber == "RP" || cardNumber == "RR") {
    codeList = "AR";
  } else if (cardNumber == "CM") {
    codeList = "CM";
  }
}

std::string frmSetup::GetBillTypeSelectSql() {
  return "SELECT a.AppName AS a1, b.AppName AS b1, a.CardName AS a2, b.CardName AS b2, "
         "a.CardNumber, a.csub_id "
         "FROM VoucherNumber a LEFT JOIN Vouchernumber_lang b "
         "ON a.CardNumber = b.CardNumber AND b.localid = UDF_GetLocaleID()";
}

// Every query hides HIDEITEM; a commerce account also hides the other listed applications.
std::string frmSetup::GetBillTypeSql(bool commerce) {
  if (commerce) {
    return GetBillTypeSelectSql() +
           " WHERE a.AppName NOT IN ('车间管理','工程变更','设备管理','生产订单','主生产计划','HIDEITEM')";
  }
  return GetBillTypeSelectSql() + " WHERE a.AppName NOT IN ('HIDEITEM')";
}

// An Add that throws answers false, so a row whose key is already taken does not end the caller's
// loop.
bool frmSetup::AddCollectionItem(KeyedCollection& collection, const Variant& item, const std::string& key) {
  try {
    return collection.Add(item, key);
  } catch (...) {
    return false;
  }
}

bool frmSetup::GetCollectionItem(const KeyedCollection& collection, Variant& value, const std::string& key) {
  const Variant* found = collection.Find(key);
  if (!found) return false;
  value = *found;
  return true;
}

// Rebuilds both trees identically: a Root, then one node per application owning a started
// subsystem, tagged with the application and given a marker child so it can be expanded.
void frmSetup::LoadBillTypeTree() {
  frmSetupWindow& w = *window_;
  PqTreeView* trees[] = {&w.tvwSetup, &w.tvwNumber};

  for (PqTreeView* tree : trees) Step([&] { tree->Clear(); });
  for (PqTreeView* tree : trees) {
    Step([&] { tree->Add("Root", GetResString("Jx.AA.VCHBILL.001"), 13, 14); });
  }

  // Reset before the account query so a failing call keeps the non-commerce filter;
  // LoadBillTypeNodes reuses this flag, so child rows are filtered the same way.
  bCommerce = false;
  Step([&] {
    Variant info{std::string()};
    std::vector<Variant> args = {Variant(std::int16_t{116}), Variant::ByRef(&info)};
    pqcom::CallMethod(Module().gLogin.get(), "GetAccInfo", args);
    bCommerce = NullToStr(info) == "商业";
  });

  std::unique_ptr<pqdb::Connection> cn;
  pqdb::Recordset rs;
  try {
    cn = pqdb::Connection::Open(strConnect);
    rs = cn->Query(GetBillTypeSql(bCommerce));
  } catch (...) {
    return;
  }
  // With no bill types, both trees keep only an unexpanded Root.
  if (rs.IsEOF()) return;

  // Subsystem code -> application (the first met), application -> its localized name.
  KeyedCollection colApps, colNames;
  for (; !rs.IsEOF(); rs.MoveNext()) {
    Step([&] {
      std::string codes = NullToStr(rs.Field("csub_id"));
      ResolveBillSubsystem(codes, NullToStr(rs.Field("CardNumber")));
      // Rows whose subsystem is not started or is still blank add nothing. The application is
      // keyed by the first code of the list, so "AP,AR" files it under "AP".
      if (!IsSubsystemStarted(codes) || pqtext::TrimBlanks(codes).empty()) return;
      const std::string a1 = NullToStr(rs.Field("a1"));
      const std::string b1 = NullToStr(rs.Field("b1"));
      if (!pqtext::TrimBlanks(b1).empty()) AddCollectionItem(colNames, Variant(b1), a1);
      if (!pqtext::TrimBlanks(a1).empty()) AddCollectionItem(colApps, Variant(a1), codes.substr(0, codes.find(',')));
    });
  }
  if (colApps.Empty()) return;

  auto nameOf = [&](const std::string& app, const std::string& otherwise) {
    Variant localized;
    if (GetCollectionItem(colNames, localized, app) && !pqtext::TrimBlanks(NullToStr(localized)).empty()) {
      return NullToStr(localized);
    }
    return otherwise;
  };
  auto addSubsystem = [&](const std::string& app, const std::string& text) {
    for (PqTreeView* tree : trees) {
      Step([&] {
        Node& node = tree->Add("Root", pqui::tvwChild, "", text, 15, 16);
        node.SetTag(app);
        tree->Add(node, pqui::tvwChild, "", kPlaceholder);
      });
    }
  };

  // The connection opened above stays open and is reused for the ordered subsystem list.
  pqdb::Recordset subsystems;
  try {
    subsystems = cn->Query("select cSub_Id,cSub_Name from PQSYSTEM.sx_subsys order by iorder ");
  } catch (...) {
    return;
  }
  if (subsystems.IsEOF()) return;
  // Each subsystem found is removed from colApps, so the loop after this one adds only the
  // applications this list lacks, in collection order.
  for (; !subsystems.IsEOF(); subsystems.MoveNext()) {
    Step([&] {
      const std::string id = NullToStr(subsystems.Field("cSub_Id"));
      Variant app;
      if (!GetCollectionItem(colApps, app, id)) return;
      const std::string application = NullToStr(app);
      // The node shows the application's localized name when there is one, else the subsystem's
      // trimmed name.
      addSubsystem(application, nameOf(application, std::string(pqtext::TrimBlanks(NullToStr(subsystems.Field("cSub_Name"))))));
      colApps.Remove(id);
    });
  }
  // Subsystems the list does not know come after the known ones.
  for (const auto& entry : colApps) {
    const std::string application = NullToStr(entry.item);
    // Without a subsystem name, the application name itself is the fallback text.
    addSubsystem(application, nameOf(application, application));
  }

  for (PqTreeView* tree : trees) Step([&] { tree->Item("Root").SetExpanded(true); });
}

// Reads the bill types of the application in the node's Tag. Each child is keyed "T" plus the card
// number and shows the localized card name, or the base name when that is empty.
void frmSetup::LoadBillTypeNodes(PqTreeView& tree, Node& node) {
  pqdb::Recordset rs;
  try {
    rs = pqdb::Connection::Open(strConnect)->Query(GetBillTypeSql(bCommerce) + " AND a.AppName = ?",
                                                     {Variant(node.Tag())});
  } catch (...) {
    return;
  }
  for (; !rs.IsEOF(); rs.MoveNext()) {
    Step([&] {
      const std::string cardNumber = NullToStr(rs.Field("CardNumber"));
      std::string codes = NullToStr(rs.Field("csub_id"));
      ResolveBillSubsystem(codes, cardNumber);
      if (!IsSubsystemStarted(codes)) return;
      const std::string b2 = NullToStr(rs.Field("b2"));
      tree.Add(node, pqui::tvwChild, "T" + cardNumber, b2.empty() ? NullToStr(rs.Field("a2")) : b2, 12, 12);
    });
  }
}

bool frmSetup::FirstChildTextIs(const Node& node, const std::string& text) {
  const Node* first = node.Child();
  return first && first->Text() == text;
}

// The next sibling is read before the removal, so the walk goes on past a removed node.
void frmSetup::RemoveChildNodesByText(PqTreeView& tree, Node& node, const std::string& text) {
  Node* child = node.Child();
  while (child) {
    Node* next = child->Next();
    if (child->Text() == text) tree.Remove(child->Index());
    child = next;
  }
}

// Once the marker is removed, later expansions of the node return at once. A failing step is
// passed over, so WaitProcess(false) still runs.
void frmSetup::tvwSetup_Expand(Node& node) {
  if (!FirstChildTextIs(node, kPlaceholder)) return;
  WaitProcess(true);
  Step([&] { LoadBillTypeNodes(window_->tvwSetup, node); });
  Step([&] { RemoveChildNodesByText(window_->tvwSetup, node, kPlaceholder); });
  WaitProcess(false);
}

// The same lazy load as tvwSetup_Expand, for the second tree.
void frmSetup::tvwNumber_Expand(Node& node) {
  if (!FirstChildTextIs(node, kPlaceholder)) return;
  WaitProcess(true);
  Step([&] { LoadBillTypeNodes(window_->tvwNumber, node); });
  Step([&] { RemoveChildNodesByText(window_->tvwNumber, node, kPlaceholder); });
  WaitProcess(false);
}
