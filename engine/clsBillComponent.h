// clsBillComponent: the class a host creates to drive numbering and open the rule editor.
// It keeps the connection string, owns the numbering engine made by the last InitBill
// and forwards to it, sets the thread's transaction setting before each number request,
// hands the login object to the thread, and opens the rule editor under the host's task
// lock. It traps nothing: an error of what it calls reaches the caller as a ComError.
// Each member that reaches the database, the engine or the host runs to its end even
// when the host cancels the calling thread meanwhile (platform/com/call_guard.h).
#pragma once
#include <cstdint>
#include <string>

#include "engine/PqBillComponent.h"
#include "engine/clsBillNumber.h"
#include "platform/com/dispatch_object.h"

class clsBillComponent : public pqcom::DispatchObject<_clsBillComponent, clsBillComponent> {
 public:
  // Clears the thread's login object: a host calls SetAuth after its last creation.
  clsBillComponent();
  static const pqcom::DispatchTable<clsBillComponent>& Members();

  void put_ConnectString(const std::string& New_CnnString) override;
  std::string get_ConnectString() override;
  // Opens the thread's rule editor when the login object grants task "AS034Q"; without
  // login object, or when refused, shows why. Always an empty Variant. Calls of other
  // threads wait for the one under way to end.
  pqcom::Variant SetupBill(const std::string& strBillName = {}) override;
  // The engine's rule description. ComError 91 before the first InitBill.
  std::string GetBillFormat() override;
  // Stores both texts, replaces the engine by a new one and returns its Initlize.
  // strBillName is only read.
  bool InitBill(const std::string& strConnect, std::string& strBillName) override;
  // Number request with (GetNumber) or without (GetNumberWithOutMTS) transaction
  // statements of the engine's own: each first sets the thread's gWithOutMTS, then
  // forwards; ComError 91 before the first InitBill, raised after the setting. After an
  // InitBill that failed, "" with the number InitBill failed with (the engine's
  // CheckLoaded): the engine holds no rule to count by.
  std::string GetNumber(const std::string& strXML, bool bSaveAndValidate = true) override;
  std::string GetNumberWithOutMTS(const std::string& strXML, bool bSaveAndValidate = true) override;
  // The thread's last error number, which is reset to 0.
  std::int32_t GetLastErrorA() override;
  // The engine's DataSynchronizationA; gWithOutMTS stays as it is. ComError 91 before the
  // first InitBill; False with the number InitBill failed with after one that failed.
  bool DataSynchronization(const std::string& sTableName, const std::string& sFieldName,
                           const std::string& sVoucherCode, const std::string& sSeed,
                           const std::string& strWhere) override;
  // Makes oLogin the thread's login object (none clears it); oLogin is only read.
  // Always an empty Variant.
  pqcom::Variant SetAuth(pqcom::ComPtr<pqcom::IDispatch>& oLogin) override;

 private:
  clsBillNumber& Engine();

  std::string m_CnnString;
  std::string m_BillName;
  pqcom::ComPtr<clsBillNumber> m_BillNumber;
};
