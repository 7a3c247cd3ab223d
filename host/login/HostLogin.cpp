/*
 * Builds the late-bound member table of the host's login object and keeps the answers a host or
 * test scripts into it. Every member in the table first goes through Received, which logs the call
 * as text and then raises any error set for that member's name, so a failing member still shows in
 * Calls(). Only after that does a member read the scripted state. TaskExec answers claims from the
 * per-task map and falls back to the default answer.
 */
#include "host/login/HostLogin.h"

namespace pqhost {

using pqcom::Variant;

const pqcom::DispatchTable<HostLogin>& HostLogin::Members() {
  static const auto table =
      pqcom::DispatchTable<HostLogin>()
          .Method("TaskExec", 1,
                  [](HostLogin& self, std::span<Variant> args) {
                    const std::string task = pqcom::Arg(args, 0).ToText();
                    // Argument 1 stays a Variant: the log takes its text form, while TaskExec gets
                    // its integer value for the mode check.
                    const Variant& mode = pqcom::Arg(args, 1);
                    self.Received("TaskExec", {task, mode.ToTextOr()});
                    return self.TaskExec(task, mode.ToInteger());
                  })
          .Property(
              "ShareString", 2,
              [](HostLogin& self, std::span<Variant>) {
                self.Received("ShareString");
                return Variant(self.shareString_);
              },
              nullptr)
          .Property(
              "cAcc_Id", 3,
              [](HostLogin& self, std::span<Variant>) {
                self.Received("cAcc_Id");
                return Variant(self.accId_);
              },
              nullptr)
          .Method("GetAccInfo", 4,
                  [](HostLogin& self, std::span<Variant> args) {
                    const Variant& item = pqcom::Arg(args, 0);
                    self.Received("GetAccInfo", {item.ToTextOr()});
                    // The item is looked up by its integer value. An item that was never set
                    // writes an empty string back through the by-reference argument 1 and still
                    // answers True.
                    auto it = self.accInfo_.find(item.ToInteger());
                    pqcom::ArgRef(args, 1) = it == self.accInfo_.end() ? std::string() : it->second;
                    return Variant(true);
                  })
          .Method("GetIstallPath", 5, [](HostLogin& self, std::span<Variant>) {
            self.Received("GetIstallPath");
            return Variant(self.installPath_);
          });
  return table;
}

void HostLogin::SetTaskAnswer(const std::string& task, Variant answer) {
  taskAnswers_[task] = std::move(answer);
}

void HostLogin::SetDefaultTaskAnswer(Variant answer) { defaultTaskAnswer_ = std::move(answer); }

void HostLogin::SetMemberError(const std::string& member, std::int32_t number, std::string text) {
  // Names compare without regard to case, so "taskexec" replaces an error set for "TaskExec"
  // instead of adding a second entry. A name not found is appended.
  for (auto& [name, error] : memberErrors_) {
    if (pqcom::EqualsNoCase(name, member)) {
      error = {number, std::move(text)};
      return;
    }
  }
  memberErrors_.push_back({member, {number, std::move(text)}});
}

void HostLogin::Received(const std::string& member, const std::vector<std::string>& args) {
  std::string call = member;
  for (const std::string& a : args) call += " " + a;
  calls_.push_back(std::move(call));
  // The error is raised only after the call is logged.
  for (const auto& [name, error] : memberErrors_)
    if (pqcom::EqualsNoCase(name, member)) throw pqcom::ComError(error.number, error.text);
}

Variant HostLogin::TaskExec(const std::string& task, std::int16_t mode) {
  // A release (0) always answers True and ignores scripted answers. For a claim, after
  // SetTaskAnswer("AS034Q", false), claiming AS034Q answers False while any other task answers
  // defaultTaskAnswer_.
  if (mode == 0) return Variant(true);
  if (mode != -1)
    throw pqcom::ComError(pqcom::err::kInvalidProcedureCall,
                          "TaskExec takes -1 (claim) or 0 (release)");
  auto it = taskAnswers_.find(task);
  return it == taskAnswers_.end() ? defaultTaskAnswer_ : it->second;
}

}  // namespace pqhost
