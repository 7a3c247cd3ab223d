// The serial-number dialog: loading, its captions, and the checks of its OK button.
#include "editor/frmSeed.h"
#include "editor/CounterNumberInput.h"
#include "editor/EditorSteps.h"
#include "editor/HelpFileMissing.h"

#include <QDialog>

#include "editor/frmSeedWindow.h"
#include "engine/ModGolbal.h"
#include "platform/controls/MessageBox.h"

namespace {

constexpr std::int32_t kHelpContext = 90100077;
constexpr std::int16_t kKeyEscape = 27;

}  // namespace

frmSeed::frmSeed() = default;

frmSeed::~frmSeed() {
  loaded_ = false;
  window_.reset();
}

// ---- loading and showing ----

void frmSeed::Load() {
  window_.reset();
  window_ = std::make_unique<frmSeedWindow>();
  loaded_ = true;
  Wire();
  Form_Load();
}

frmSeedWindow& frmSeed::Loaded() {
  if (!IsLoaded()) Load();
  return *window_;
}

void frmSeed::ShowModal() {
  Loaded();
  bOK = false;
  window_->SelectNumber();
  window_->ShowModal();
  // Closed by its close box: the window has unloaded itself and can go now.
  if (!loaded_) window_.reset();
}

void frmSeed::Show() {
  Loaded();
  bOK = false;
  window_->SelectNumber();
  window_->Show();
}

void frmSeed::Unload() {
  loaded_ = false;
  window_.reset();
}

void frmSeed::Hide() {
  // Hiding ends a modal showing; the window stays loaded, so its number can be read.
  if (loaded_) window_->dialog()->hide();
}

void frmSeed::Wire() {
  frmSeedWindow& w = *window_;
  w.Unloaded = [this] { loaded_ = false; };
  w.Command1.Click = [this] { Command1_Click(); };
  w.Command2.Click = [this] { Command2_Click(); };
  w.KeyDown = [this](std::int16_t& keyCode, std::int16_t shift) { Form_KeyDown(keyCode, shift); };
  w.HelpFileMissing = [] { ShowHelpFileMissing(); };
}

// ---- event handlers ----

void frmSeed::Form_Load() {
  window_->SetHelpContextID(kHelpContext);
  InitCaptions();
}

void frmSeed::InitCaptions() {
  frmSeedWindow& w = *window_;
  // A text that cannot be looked up leaves the design text.
  Step([&] { w.PqFrmCaptionMgr.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.36")); });
  Step([&] { w.Label1.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.37")); });
  Step([&] { w.Command1.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.38")); });
  Step([&] { w.Command2.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.39")); });
}

void frmSeed::Command1_Click() {
  frmSeedWindow& w = *window_;
  const std::string text = w.txtSeed.Text();
  // The box is as long as the counter's serial: the widest number it takes.
  if (const NumberRefusal refusal = CounterNumberRefusal(text, w.txtSeed.MaxLength())) {
    Step([&] { ShowNumberRefusal(refusal); });
    return;
  }
  // The number as the counter reads it: a minus zero is stored as the zero.
  const std::string stored = CounterNumberToStore(text);
  if (stored != text) w.txtSeed.SetText(stored);
  bOK = true;
  Hide();
}

void frmSeed::Command2_Click() {
  bOK = false;
  Hide();
}

void frmSeed::Form_KeyDown(std::int16_t& KeyCode, std::int16_t /*Shift*/) {
  if (KeyCode != kKeyEscape) return;
  Command2_Click();
  KeyCode = 0;
}
