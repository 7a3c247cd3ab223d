// The per-thread module state of the component. Every thread (apartment) that uses the
// library has its own copy, made when the thread first touches it; nothing in it is
// shared between threads or locked. No other global state exists.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/dispatch.h"

class frmSetup;
class frmSeed;

struct ModuleState {
  // The host's login object: set by SetAuth, cleared by every new clsBillComponent.
  pqcom::ComPtr<pqcom::IDispatch> gLogin;
  // Counter steps run without transaction statements of their own when set
  // (GetNumberWithOutMTS sets it, GetNumber clears it).
  bool gWithOutMTS = false;
  // The last error number (SetLastErr / GetLastErr).
  std::int32_t gLastError = 0;
  // Locale id of the language service, refreshed on every localized lookup.
  std::string gLocaleID;
  pqcom::ComPtr<pqcom::IDispatch> gResFactory, gResService, gResFormatter;
  bool gLangReady = false;
  // The host's message box object, created at the first message.
  pqcom::ComPtr<pqcom::IDispatch> gMsgBox;
  // Account id and year of the periods, read once per thread.
  std::string gAccID, gYear;
  // The thread's dialog objects, created on first use and kept.
  std::shared_ptr<frmSetup> setupDialog;
  std::shared_ptr<frmSeed> seedDialog;
};

// The calling thread's module state.
ModuleState& Module();
