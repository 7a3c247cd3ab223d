// The length boxes and the preview of a code's make-up and mask.
//
// Both preview lines come from what the controls show; nothing here reads the database
// or the engine object. Lengths are never refused here: the save checks them.
#include <functional>

#include "editor/frmSetup.h"
#include "editor/EditorSteps.h"
#include "editor/frmSetupWindow.h"
#include "engine/ModGolbal.h"

void frmSetup::PreViewBillNumber() {
  if (!window_) throw pqcom::ComError(pqcom::err::kObjectNotSet);
  frmSetupWindow& w = *window_;
  for (std::int16_t k = 0; k < 3; ++k) w.txtCompose[k].SetText(w.comboxPrefix[k].Text());
  w.txtCompose[3].SetText(GetResString("Jx.AA.VCHBILL.022"));
}

void frmSetup::PreviewMask() {
  if (!window_) throw pqcom::ComError(pqcom::err::kObjectNotSet);
  frmSetupWindow& w = *window_;
  // Built in the box itself, part by part, so a failure leaves what was built so far.
  w.txtPreview.SetText("");
  for (std::int16_t k = 0; k < 3; ++k) {
    // A negative length (a box holding "-1") counts as none.
    const std::int32_t n = StrToLng(w.txtSize[k].Text());
    if (n > 0) w.txtPreview.SetText(w.txtPreview.Text() + std::string(static_cast<std::size_t>(n), '*'));
  }
  w.txtPreview.SetText(w.txtPreview.Text() + ZeroPadLeft(w.txtStart.Text(), StrToLng(w.txtSize[3].Text())));
}

void frmSetup::txtSize_Change(std::int16_t Index) {
  if (!window_) return;
  frmSetupWindow& w = *window_;
  std::int32_t n = 0;
  Step([&] { n = StrToLng(w.txtSize[Index].Text()); });
  Step([&] { w.txtRule[Index].SetMaxLength(n); });
  if (Index == 3) Step([&] { w.txtStart.SetMaxLength(n); });
  Step([&] { PreViewBillNumber(); });
  Step([&] { PreviewMask(); });
}

void frmSetup::txtSize_LostFocus(std::int16_t Index) {
  if (!window_) return;
  frmSetupWindow& w = *window_;
  Step([&] {
    if (w.txtSize[Index].Text().empty()) w.txtSize[Index].SetText("0");
  });
  // A text comparison: "00" or " 0" keeps the slot.
  bool none = false;
  Step([&] {
    const std::string shown = w.txtSize[Index].Text();
    none = shown.empty() || shown == "0";
  });
  if (none) {
    Step([&] { w.txtRule[Index].SetText(""); });
    Step([&] { w.txtRule[Index].SetLocked(true); });
    // The serial row loses its basis, a prefix slot its kind.
    Step([&] {
      if (Index == 3) {
        w.ComboxSerialNumber.SetListIndex(0);
      } else {
        w.comboxPrefix[Index].SetListIndex(0);
      }
    });
  } else {
    Step([&] { w.txtRule[Index].SetLocked(false); });
  }
}
