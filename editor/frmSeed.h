// frmSeed: the serial-number dialog, in which the administrator edits the last number a
// serial counter issued. The rule editor's number history puts the counter's number into
// txtSeed, shows the dialog modally, reads txtSeed back when bOK is True and unloads it.
//
// One object per thread, kept in the module state (Module().seedDialog). Its window is
// made when the dialog loads (Form_Load runs then) and destroyed when it unloads; bOK
// outlives the window.
//
// OK accepts only a number the serial counter can go on from (CounterNumberInput.h): an
// empty text, a text that is no whole number, a number below zero and one wider than the
// box's maximum length are refused, each with its message, and the dialog stays open.
// Whoever puts a counter's number into txtSeed gives the box the counter's serial length
// as its maximum length (kMaxCounterDigits until then). The dialog shows with the number
// selected, so typing replaces it. OK is the default button (Enter), Esc cancels.
#pragma once
#include <cstdint>
#include <memory>

class frmSeedWindow;

class frmSeed {
 public:
  frmSeed();
  ~frmSeed();
  frmSeed(const frmSeed&) = delete;
  frmSeed& operator=(const frmSeed&) = delete;

  // True when the showing that has just ended was closed by an OK that passed its checks;
  // False otherwise, and while the dialog is shown.
  bool bOK = false;

  // ---- loading and showing ----
  // The loaded window's controls; loads the dialog first when it is not loaded.
  frmSeedWindow& Loaded();
  bool IsLoaded() const { return window_ != nullptr && loaded_; }
  // The loaded window, or nullptr.
  frmSeedWindow* window() const { return loaded_ ? window_.get() : nullptr; }
  // Loads the dialog when needed and shows it modally; returns when OK or Cancel has
  // hidden it, or when it was closed (and so unloaded) by its close box.
  void ShowModal();
  // Loads the dialog when needed and shows it without waiting.
  void Show();
  // Unloads the dialog: the window goes, bOK stays. Nothing happens when it is not
  // loaded. Not to be called from the window's own events.
  void Unload();

 private:
  void Load();
  void Wire();
  void Hide();
  void Form_Load();
  void InitCaptions();
  void Command1_Click();
  void Command2_Click();
  void Form_KeyDown(std::int16_t& KeyCode, std::int16_t Shift);

  std::unique_ptr<frmSeedWindow> window_;
  bool loaded_ = false;
};
