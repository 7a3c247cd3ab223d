// The per-thread module state of the component. Every thread (apartment) that uses the
// library has its own copy, made when the thread first touches it; nothing in it is
// shared between threads or locked.
//
// Besides it, the process holds these once, and nothing else. None holds a host's login,
// a rule or a document; each is safe for any number of threads:
//  - the pool of idle database sessions (platform/db/pool.h): a session costs a server
//    process or a file open, so threads and objects reuse one another's; locked.
//  - the counter keys of several rows (engine/SerialCounter.cpp): keys the counter
//    step's statement for a key of one row did not serve, so that each costs that
//    statement's failure once per process rather than at every step; a hint, locked,
//    that holds their connection strings and key values (from documents) alone.
//  - the seam to the rule editor (engine/RuleEditorHost.h): filled while the library
//    loads, before any thread uses the engine, and only read afterwards.
//  - the component runtime's loaded libraries and its object and lock counts
//    (platform/com): a library and the objects it made outlive any one thread, and
//    DllCanUnloadNow answers for the whole library; locked or atomic.
//  - libxml2's parser tables (platform/xml), set up once before the first parse.
//  - the message-box log's lock (platform/msgbox), so that lines of two threads do not mix.
//  - the turn of SetupBill (engine/clsBillComponent.cpp): one call at a time in the
//    process, since a host without Qt gets one widget application for the call.
//  - in the builds the tests link, and only there, their hooks (the system beep's
//    replacement, the statement observer, the counter step's pause, the creators of host
//    objects); a test sets them while nothing else runs.
// The ANSI code-page converter and libxml2's parser context (platform/xml) are per thread,
// like this state, made at a thread's first use and gone with the thread.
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
  // Account id and year of the periods, read once per thread for each account: a thread
  // that serves a request of another account reads them again from that account.
  std::string gAccID, gYear;
  // The connection string they were read through; empty while they were not read.
  std::string gAccConnect;
  // The thread's dialog objects, created on first use and kept.
  std::shared_ptr<frmSetup> setupDialog;
  std::shared_ptr<frmSeed> seedDialog;
};

// The calling thread's module state.
ModuleState& Module();
