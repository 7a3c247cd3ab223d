// The number-history tab: the serial counters of a bill type, or the receive/send-type
// counters without serial basis, and the correction of a counter's last number through
// the serial-number dialog.
#include <charconv>
#include <memory>
#include <optional>

#include "editor/frmSeed.h"
#include "editor/CounterNumberInput.h"
#include "editor/EditorSteps.h"
#include "editor/frmSeedWindow.h"
#include "editor/frmSetup.h"
#include "editor/frmSetupWindow.h"
#include "engine/ModGolbal.h"
#include "engine/ModuleState.h"
#include "platform/db/connection.h"

using pqcom::Variant;

namespace {

// Column of lvwNumber (as SubItems) that holds the counter's number.
constexpr int kNumberColumn = 4;

}  // namespace

void frmSetup::WireHistory() {
  frmSetupWindow& w = *window_;
  w.tvwNumber.NodeClick = [this](pqui::Node& node) { tvwNumber_NodeClick(node); };
  w.lvwNumber.ColumnClick = [this](pqui::ColumnHeader& header) { lvwNumber_ColumnClick(header); };
  w.lvwNumber.ItemClick = [this](pqui::ListItem& item) { lvwNumber_ItemClick(item); };
  // A row's ItemClick opens the modal serial-number dialog: the arrow keys only select,
  // and a click or Enter opens it.
  w.lvwNumber.SetMovesClick(false);
}

void frmSetup::tvwNumber_NodeClick(pqui::Node& Node) {
  frmSetupWindow& w = *window_;
  try {
    w.lvwNumber.ClearListItems();
    pqdb::Recordset rs;
    if (Node.Children() > 0) {
      w.PqFrmCaptionMgr.SetCaption(GetResString("Jx.AA.VCHBILL.020"));
      rs = pqdb::Connection::Open(strConnect)->Query(
          "select * From voucherhistory Where iRdFlagSeed<>0 and cContent is NULL");
    } else {
      w.PqFrmCaptionMgr.SetCaption(GetResString("Jx.AA.VCHBILL.020") + " -[" + Node.Text() + "]");
      WaitProcess(true);
      const std::string& key = Node.Key();
      const std::string cardNumber = key.empty() ? std::string() : key.substr(1);
      rs = pqdb::Connection::Open(strConnect)->Query(
          "SELECT * FROM VoucherHistory WHERE CardNumber = ?"
          " ORDER BY CardNumber, cContent, cContentRule, cSeed, cNumber",
          {Variant(cardNumber)});
    }
    for (; !rs.IsEOF(); rs.MoveNext()) {
      pqui::ListItem& item = w.lvwNumber.AddListItem(GetRdFlagName(NullToLng(rs.Field("iRdFlagSeed"))));
      item.SetTag(NullToStr(rs.Field("AutoId")));
      item.SetSubItems(1, NullToStr(rs.Field("cContent")));
      item.SetSubItems(2, NullToStr(rs.Field("cContentRule")));
      item.SetSubItems(3, NullToStr(rs.Field("cSeed")));
      item.SetSubItems(4, NullToStr(rs.Field("cNumber")));
    }
  } catch (...) {
    // The rows listed so far stay.
  }
  WaitProcess(false);
}

void frmSetup::lvwNumber_ColumnClick(pqui::ColumnHeader& ColumnHeader) {
  pqui::PqListView& list = window_->lvwNumber;
  for (std::int32_t i = 1; i <= list.ColumnHeaderCount(); ++i) list.ColumnHeaders(i).SetIcon(0);
  ColumnHeader.SetIcon(list.SortOrder() == pqui::lvwAscending ? 2 : 1);
  list.SetSortOrder(list.SortOrder() == pqui::lvwAscending ? pqui::lvwDescending : pqui::lvwAscending);
  list.SetSorted(true);
}

void frmSetup::lvwNumber_ItemClick(pqui::ListItem& Item) {
  ModuleState& m = Module();
  if (!m.seedDialog) m.seedDialog = std::make_shared<frmSeed>();
  // Held for the correction, whatever the module state does meanwhile.
  const std::shared_ptr<frmSeed> seed = m.seedDialog;
  struct UnloadAtEnd {
    frmSeed& dialog;
    ~UnloadAtEnd() { dialog.Unload(); }
  } unloadAtEnd{*seed};

  Step([&] { seed->Loaded().txtSeed.SetText(Item.SubItems(kNumberColumn)); });
  Step([&] { seed->Loaded().txtSeed.SetMaxLength(CounterSerialLength(strConnect, Item.Tag())); });
  std::optional<std::string> shown;
  Step([&] { shown = seed->Loaded().txtSeed.Text(); });
  Step([&] { seed->ShowModal(); });
  if (!seed->bOK || !seed->window()) return;

  std::optional<std::string> number;
  Step([&] { number = seed->window()->txtSeed.Text(); });
  bool typed = true;
  Step([&] { typed = seed->window()->txtSeed.Modified(); });
  // Confirmed as shown, nothing typed (Enter pressed again after the Enter that opened the
  // row): nothing was corrected, and nothing is written. The number shown is the one the
  // list read; requests may have moved the counter on since, and writing it back would
  // take the counter back to numbers already issued. A number typed is written, also the
  // one shown.
  if (!number || (number == shown && !typed)) return;
  Step([&] { Item.SetSubItems(kNumberColumn, *number); });
  Step([&] {
    // The row is named by its identity alone; the tag holds it as the list read it.
    const std::string& tag = Item.Tag();
    std::int64_t autoId = 0;
    const auto [end, ec] = std::from_chars(tag.data(), tag.data() + tag.size(), autoId);
    if (tag.empty() || ec != std::errc() || end != tag.data() + tag.size()) return;
    pqdb::Connection::Open(strConnect)->Execute("UPDATE VoucherHistory SET cNumber = ? WHERE AutoId = ?",
                                                {Variant(*number), Variant(autoId)});
  });
}
