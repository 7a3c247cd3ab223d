/*
 * Exercises HostLogin only through IDispatch, the way the component reaches it. Values the test
 * sets through the object's C++ setters come back from late-bound property reads and method calls.
 * TaskExec answers each claim with the answer set for that task id, or with a default that can be
 * changed, and it answers every release with true. Every dispatched call is logged as a line of
 * text, errors included. The fixture creates a new object for each test, and Claim and Release
 * differ only in their 16-bit mode argument.
 */
#include "host/login/HostLogin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using pqcom::ComError;
using pqcom::ComPtr;
using pqcom::IDispatch;
using pqcom::Variant;
using pqhost::HostLogin;
using ::testing::ElementsAre;

class HostLoginTest : public ::testing::Test {
 protected:
  ComPtr<HostLogin> login = pqcom::MakeObject<HostLogin>();
  // The component sees only IDispatch.
  IDispatch* dispatch() { return login.get(); }

  Variant Claim(const char* task) {
    // Mode -1 claims and mode 0 releases. Any other mode, such as 1, raises kInvalidProcedureCall
    // (see AnUnknownModeOrMemberFails).
    return pqcom::CallMethod(dispatch(), "TaskExec", {Variant(task), Variant(std::int16_t{-1})});
  }
  Variant Release(const char* task) {
    return pqcom::CallMethod(dispatch(), "TaskExec", {Variant(task), Variant(std::int16_t{0})});
  }
};

TEST_F(HostLoginTest, AnswersWhatTheHostSet) {
  login->SetAccId("001");
  login->SetAccInfo(116, "商业");
  login->SetInstallPath("/opt/host");
  login->SetShareString("AS034Q is in use by another user");

  EXPECT_EQ(pqcom::GetProperty(dispatch(), "cAcc_Id").ToText(), "001");
  EXPECT_EQ(pqcom::GetProperty(dispatch(), "ShareString").ToText(),
            "AS034Q is in use by another user");
  EXPECT_EQ(pqcom::CallMethod(dispatch(), "GetIstallPath").ToText(), "/opt/host");

  Variant kind;
  // GetAccInfo writes its text into its second argument, so that argument is passed by reference
  // to kind. The value the call returns is ignored.
  Variant args[] = {Variant(std::int16_t{116}), Variant::ByRef(&kind)};
  pqcom::CallMethod(dispatch(), "GetAccInfo", args);
  EXPECT_EQ(kind.ToText(), "商业");
}

TEST_F(HostLoginTest, AnItemNeverSetFillsTheEmptyText) {
  // The argument starts non-empty to show that GetAccInfo overwrites it with "" for an item that
  // was never set, instead of leaving it unchanged.
  Variant text = "left over";
  Variant args[] = {Variant(std::int16_t{116}), Variant::ByRef(&text)};
  pqcom::CallMethod(dispatch(), "GetAccInfo", args);
  EXPECT_EQ(text.ToText(), "");
}

TEST_F(HostLoginTest, ClaimsAreAnsweredPerTaskAndReleasesAlwaysTrue) {
  login->SetTaskAnswer("AS034M", false);
  // A Null answer is returned as it is, so a claim can give true, false or Null.
  login->SetTaskAnswer("AS099X", Variant::Null());

  EXPECT_EQ(Claim("AS034Q"), Variant(true));  // the default answer
  EXPECT_EQ(Claim("AS034M"), Variant(false));
  EXPECT_TRUE(Claim("AS099X").IsNull());
  EXPECT_EQ(Release("AS034M"), Variant(true));

  login->SetDefaultTaskAnswer(false);
  EXPECT_EQ(Claim("AS034Q"), Variant(false));
  EXPECT_EQ(Claim("as034m"), Variant(false));  // task ids compare exactly: the default
}

TEST_F(HostLoginTest, RecordsEveryCallInOrder) {
  login->SetTaskAnswer("AS034M", false);
  Claim("AS034Q");
  Claim("AS034M");
  pqcom::GetProperty(dispatch(), "ShareString");
  pqcom::GetProperty(dispatch(), "cAcc_Id");
  Variant text;
  Variant args[] = {Variant(std::int16_t{116}), Variant::ByRef(&text)};
  pqcom::CallMethod(dispatch(), "GetAccInfo", args);
  pqcom::CallMethod(dispatch(), "GetIstallPath");
  Release("AS034Q");

  // A method's entry is its name followed by its arguments as text. A property read logs only the
  // name, and a release is logged like a claim but with mode 0.
  EXPECT_THAT(login->Calls(),
              ElementsAre("TaskExec AS034Q -1", "TaskExec AS034M -1", "ShareString", "cAcc_Id",
                          "GetAccInfo 116", "GetIstallPath", "TaskExec AS034Q 0"));
  login->ClearCalls();
  EXPECT_TRUE(login->Calls().empty());
}

TEST_F(HostLoginTest, MembersAreFoundWithoutRegardToCase) {
  login->SetInstallPath("/opt/host");
  EXPECT_EQ(pqcom::CallMethod(dispatch(), "getistallpath").ToText(), "/opt/host");
}

TEST_F(HostLoginTest, AMemberSetToFailRaisesItsErrorAndIsStillRecorded) {
  // Once this is set, every call to the member raises ComError with number 70 and this text, and
  // the call is still logged.
  login->SetMemberError("GetIstallPath", 70, "Permission denied");
  try {
    pqcom::CallMethod(dispatch(), "GetIstallPath");
    FAIL() << "GetIstallPath answered";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), 70);
    EXPECT_EQ(e.text(), "Permission denied");
  }
  EXPECT_THAT(login->Calls(), ElementsAre("GetIstallPath"));
}

TEST_F(HostLoginTest, AnUnknownModeOrMemberFails) {
  try {
    pqcom::CallMethod(dispatch(), "TaskExec", {Variant("AS034Q"), Variant(std::int16_t{1})});
    FAIL() << "mode 1 was accepted";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), pqcom::err::kInvalidProcedureCall);
  }
  try {
    pqcom::CallMethod(dispatch(), "GetInstallPath");  // the host spells it GetIstallPath
    FAIL() << "an unknown member answered";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), pqcom::err::kMemberNotFound);
  }
}

TEST_F(HostLoginTest, PropertiesAreReadOnly) {
  // The properties have no setter, so a put through IDispatch raises ComError.
  EXPECT_THROW(pqcom::PutProperty(dispatch(), "cAcc_Id", Variant("999")), ComError);
}

}  // namespace
