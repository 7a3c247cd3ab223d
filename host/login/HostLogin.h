// HostLogin: the host's login object for the logged-in user, as the component calls it
// late-bound (by member name):
//
//   TaskExec(task, mode)     mode -1 claims the task and answers whether it was granted
//                            (True, False or Null, as set); mode 0 releases it and answers
//                            True; any other mode fails with error 5.
//   ShareString              (property get) the text explaining a refused claim.
//   cAcc_Id                  (property get) the account id.
//   GetAccInfo(item, text)   writes the account information item into the text argument
//                            (passed by reference; "" for an item never set) and answers
//                            True. Item 116 is the account kind, "商业" for a trading account.
//   GetIstallPath()          the host's installation folder.
//
// The host (pqbill) or a test sets the answers through the C++ members below and reads
// back the calls the object received. The object belongs to one thread, like every
// object of the component runtime.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/com/dispatch_object.h"

namespace pqhost {

// {E906919A-F0F3-4C10-AE1A-2FD4E6EEB5F5}
inline constexpr pqcom::IID IID_IHostLogin =
    pqcom::MakeGuid(0xE906919A, 0xF0F3, 0x4C10, {0xAE, 0x1A, 0x2F, 0xD4, 0xE6, 0xEE, 0xB5, 0xF5});

class IHostLogin : public pqcom::IDispatch {};

class HostLogin : public pqcom::DispatchObject<IHostLogin, HostLogin> {
 public:
  HostLogin() : DispatchObject({IID_IHostLogin}) {}
  static const pqcom::DispatchTable<HostLogin>& Members();

  // The answer to a claim of this task (task ids compare exactly). A task without an
  // answer of its own gets the default answer, True until SetDefaultTaskAnswer.
  void SetTaskAnswer(const std::string& task, pqcom::Variant answer);
  void SetDefaultTaskAnswer(pqcom::Variant answer);
  void SetShareString(std::string text) { shareString_ = std::move(text); }
  void SetAccId(std::string accId) { accId_ = std::move(accId); }
  void SetAccInfo(std::int16_t item, std::string text) { accInfo_[item] = std::move(text); }
  void SetInstallPath(std::string path) { installPath_ = std::move(path); }
  // From now on the member (name compared without regard to case) fails with this error
  // number and text, as a host member that cannot answer does.
  void SetMemberError(const std::string& member, std::int32_t number, std::string text = {});

  // The calls received, oldest first, each as one text: the member's name followed by
  // its arguments, blank-separated ("TaskExec AS034Q -1", "TaskExec AS034Q 0",
  // "ShareString", "cAcc_Id", "GetAccInfo 116", "GetIstallPath"). A call is recorded
  // also when it fails.
  const std::vector<std::string>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 private:
  struct MemberError {
    std::int32_t number;
    std::string text;
  };

  // Records the call and raises the member's error when one is set.
  void Received(const std::string& member, const std::vector<std::string>& args = {});

  pqcom::Variant TaskExec(const std::string& task, std::int16_t mode);

  std::map<std::string, pqcom::Variant> taskAnswers_;
  pqcom::Variant defaultTaskAnswer_ = true;
  std::string shareString_;
  std::string accId_;
  std::map<std::int16_t, std::string> accInfo_;
  std::string installPath_;
  std::vector<std::pair<std::string, MemberError>> memberErrors_;
  std::vector<std::string> calls_;
};

}  // namespace pqhost
