// The component class as a host meets it: by name through IDispatch, with the thread's
// module state behind it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/ModError.h"
#include "engine/ModuleState.h"
#include "engine/clsBillComponent.h"
#include "engine/clsSingle.h"
#include "fake_object.h"
#ifdef PQ_TEST_HOOKS
#include "engine/ModGolbalTesting.h"
#include "tests/support/temp_dir.h"
#endif

using namespace pqcom;

namespace {

// Returns the ComError's number, or 0 when the call returns normally; exceptions of other types
// are not caught.
std::int32_t ErrorOf(auto&& call) {
  try {
    call();
  } catch (const ComError& e) {
    return e.number();
  }
  return 0;
}

// Runs f on a new thread and waits for it. As ThreadsDoNotSeeEachOthersModuleState checks, a new
// thread starts with a module state of its own.
template <class F>
void OnFreshThread(F f) {
  std::thread t(f);
  t.join();
}

ComPtr<IDispatch> NewComponent() { return ComPtr<IDispatch>(MakeObject<clsBillComponent>()); }

TEST(clsBillComponent, DispatchIdsFollowTheInterfaceOrder) {
  ComPtr<IDispatch> c = NewComponent();
  const char* members[] = {"ConnectString", "SetupBill",     "GetBillFormat",
                           "InitBill",      "GetNumber",     "GetLastErrorA",
                           "DataSynchronization", "SetAuth", "GetNumberWithOutMTS"};
  // The ids must run 1, 2, 3 and so on in the order the names are listed here.
  for (DISPID expected = 1; const char* name : members) {
    DISPID id = 0;
    ASSERT_EQ(c->GetIDsOfNames(name, &id), S_OK) << name;
    EXPECT_EQ(id, expected++) << name;
  }
  DISPID id = 0;
  // Lookup ignores case: the lower-case spelling still gives GetLastErrorA's id 6.
  EXPECT_EQ(c->GetIDsOfNames("getlasterrora", &id), S_OK);
  EXPECT_EQ(id, 6);
}

TEST(clsBillComponent, ConnectStringIsWhatTheLastPutOrInitBillGave) {
  ComPtr<IDispatch> c = NewComponent();
  EXPECT_EQ(GetProperty(c.get(), "ConnectString").ToText(), "");
  PutProperty(c.get(), "ConnectString", Variant("A"));
  // An empty card number fails the load before any database is touched.
  Variant card("");
  Variant args[] = {Variant("B"), Variant::ByRef(&card)};
  // InitBill stores its connect string even though it fails, which the next line checks.
  EXPECT_FALSE(CallMethod(c.get(), "InitBill", args).ToBool());
  EXPECT_EQ(GetProperty(c.get(), "ConnectString").ToText(), "B");
  EXPECT_EQ(CallMethod(c.get(), "GetLastErrorA").ToLong(), 200);
  PutProperty(c.get(), "ConnectString", Variant("C"));
  EXPECT_EQ(GetProperty(c.get(), "ConnectString").ToText(), "C");

  // The card number passed by reference is only read.
  card = Variant("BILL-01");
  Variant again[] = {Variant(""), Variant::ByRef(&card)};
  EXPECT_FALSE(CallMethod(c.get(), "InitBill", again).ToBool());
  EXPECT_EQ(card, Variant("BILL-01"));
  // An empty connect string given to InitBill replaces the stored one as well.
  EXPECT_EQ(GetProperty(c.get(), "ConnectString").ToText(), "");
  // Takes the thread's last error left by this failed InitBill.
  GetLastErr();
}

TEST(clsBillComponent, CreatingAComponentClearsTheThreadsLoginObject) {
  // Runs on a new thread so that the gLogin it sets and clears is not the main test thread's.
  OnFreshThread([] {
    ComPtr<IDispatch> first = NewComponent();
    ComPtr<FakeObject> login = MakeObject<FakeObject>();
    Variant object(ComPtr<IDispatch>(login.get()));
    Variant args[] = {Variant::ByRef(&object)};
    EXPECT_TRUE(CallMethod(first.get(), "SetAuth", args).IsEmpty());
    EXPECT_EQ(Module().gLogin.get(), login.get());
    EXPECT_EQ(object.GetDispatch(), login.get());  // the argument is only read

    ComPtr<IDispatch> second = NewComponent();
    // Creating a component resets the thread's login object, even though another component set it.
    EXPECT_FALSE(Module().gLogin);

    CallMethod(second.get(), "SetAuth", args);
    EXPECT_EQ(Module().gLogin.get(), login.get());
    Variant none[] = {Variant()};
    CallMethod(second.get(), "SetAuth", none);  // a none object clears it
    EXPECT_FALSE(Module().gLogin);
    Variant text[] = {Variant("login")};
    // A text where an object is expected is a type mismatch.
    EXPECT_EQ(ErrorOf([&] { CallMethod(second.get(), "SetAuth", text); }),
              err::kTypeMismatch);
  });
}

TEST(clsBillComponent, GetLastErrorAGivesTheNumberThenZero) {
  ComPtr<IDispatch> c = NewComponent();
  SetLastErr(2006);
  EXPECT_EQ(CallMethod(c.get(), "GetLastErrorA").ToLong(), 2006);
  EXPECT_EQ(CallMethod(c.get(), "GetLastErrorA").ToLong(), 0);
}

TEST(clsBillComponent, EngineCallsBeforeInitBillFailWith91) {
  struct Case {
    const char* member;
    std::vector<Variant> args;
    // GetNumber sets the flag to false and GetNumberWithOutMTS sets it to true, even when they
    // fail with 91.
    std::optional<bool> setsWithOutMTS;  // nullopt: the setting stays as it was
  } cases[] = {
      {"GetNumber", {Variant("<x/>")}, false},
      {"GetNumberWithOutMTS", {Variant("<x/>"), Variant(false)}, true},
      {"GetBillFormat", {}, std::nullopt},
      {"DataSynchronization", {Variant("t"), Variant("f"), Variant("c"), Variant("s"), Variant("")},
       std::nullopt},
  };
  for (Case& c : cases) {
    // Each case runs from both starting values, so a call that sets the flag can be told apart
    // from one that leaves it.
    for (bool before : {false, true}) {
      SCOPED_TRACE(std::string(c.member) + (before ? " after True" : " after False"));
      ComPtr<IDispatch> component = NewComponent();
      Module().gWithOutMTS = before;
      EXPECT_EQ(ErrorOf([&] { CallMethod(component.get(), c.member, c.args); }),
                err::kObjectNotSet);
      EXPECT_EQ(Module().gWithOutMTS, c.setsWithOutMTS.value_or(before));
    }
  }
  // Restores the default for later tests on this thread.
  Module().gWithOutMTS = false;
}

TEST(clsBillComponent, EngineStaysAfterAFailedInitBill) {
  ComPtr<IDispatch> c = NewComponent();
  Variant card("");
  Variant args[] = {Variant("sqlite3://db=unused.db"), Variant::ByRef(&card)};
  EXPECT_FALSE(CallMethod(c.get(), "InitBill", args).ToBool());
  // Forwarded now: a text that is not XML gives an empty code instead of error 91.
  EXPECT_EQ(CallMethod(c.get(), "GetNumberWithOutMTS", {Variant("not xml")}).ToText(), "");
  EXPECT_TRUE(Module().gWithOutMTS);
  EXPECT_EQ(CallMethod(c.get(), "GetNumber", {Variant("not xml")}).ToText(), "");
  EXPECT_FALSE(Module().gWithOutMTS);
  GetLastErr();
}

TEST(clsBillComponent, EarlierInterfaceIdentifiersAreAnsweredWithTheCurrentInterface) {
  struct Case {
    ComPtr<IDispatch> object;
    std::vector<IID> iids;  // current first
  } cases[] = {
      {NewComponent(), {IID__clsBillComponent, IID__clsBillComponent_v2, IID__clsBillComponent_v1}},
      {ComPtr<IDispatch>(MakeObject<clsBillNumber>()), {IID__clsBillNumber, IID__clsBillNumber_v1}},
      {ComPtr<IDispatch>(MakeObject<clsSingle>()), {IID__clsSingle, IID__clsSingle_v1}},
  };
  for (Case& c : cases) {
    void* current = nullptr;
    ASSERT_EQ(c.object->QueryInterface(c.iids.front(), &current), S_OK);
    for (const IID& iid : c.iids) {
      void* out = nullptr;
      ASSERT_EQ(c.object->QueryInterface(iid, &out), S_OK) << iid.ToString();
      EXPECT_EQ(out, current) << iid.ToString();
      // Each successful QueryInterface adds a reference, which is released again.
      static_cast<IUnknown*>(out)->Release();
    }
    static_cast<IUnknown*>(current)->Release();
  }
}

TEST(clsBillComponent, ThreadsDoNotSeeEachOthersModuleState) {
  ComPtr<FakeObject> mine = MakeObject<FakeObject>();
  Module().gLogin = ComPtr<IDispatch>(mine.get());
  Module().gWithOutMTS = false;
  // The main thread's state is set to non-default values so the new thread's defaults can be told
  // apart from it.
  SetLastErr(7);

  OnFreshThread([] {
    EXPECT_FALSE(Module().gLogin);
    EXPECT_FALSE(Module().gWithOutMTS);
    EXPECT_EQ(GetLastErr(), 0);

    ComPtr<IDispatch> c = NewComponent();
    ComPtr<FakeObject> theirs = MakeObject<FakeObject>();
    ComPtr<IDispatch> login(theirs.get());
    // Calls SetAuth on the class directly instead of through IDispatch.
    static_cast<clsBillComponent*>(c.get())->SetAuth(login);
    ErrorOf([&] { CallMethod(c.get(), "GetNumberWithOutMTS", {Variant("<x/>")}); });
    SetLastErr(2003);
    EXPECT_TRUE(Module().gWithOutMTS);
  });

  EXPECT_EQ(Module().gLogin.get(), mine.get());  // the other thread's new component cleared only its own
  EXPECT_FALSE(Module().gWithOutMTS);
  EXPECT_EQ(GetLastErr(), 7);
  // Drops the login object so it is not held past this test.
  Module().gLogin.reset();
}

#ifdef PQ_TEST_HOOKS

// The rule editor's opening, with stand-ins for the host's language service (every text
// is "T:" and its key) and without the host's message box, so boxes go to the plain one,
// which logs them (PQ_MSGBOX_LOG) instead of showing them.
class SetupBillTest : public ::testing::Test {
 protected:
  // Each test gets its own log file, and no preset answer is left from the environment.
  void SetUp() override {
    std::string pattern = pqtest::ProcessTempDir() + "/msgbox-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    setenv("PQ_MSGBOX_LOG", (dir_ + "/log").c_str(), 1);
    unsetenv("PQ_MSGBOX_ANSWER");

    ComPtr<FakeObject> service = MakeObject<FakeObject>();
    // The language service answers every key with "T:" and the key, so the log shows which texts
    // were looked up.
    service->On("GetString", [](std::span<Variant> a) { return Variant("T:" + a[0].ToText()); });
    ComPtr<FakeObject> locale = MakeObject<FakeObject>();
    locale->Answer("GetLocalID", Variant("zh-cn"));
    ComPtr<FakeObject> factory = MakeObject<FakeObject>();
    factory->Answer("GetResourceService", Variant(ComPtr<IDispatch>(service.get())));
    factory->Answer("GetLocalService", Variant(ComPtr<IDispatch>(locale.get())));
    ComPtr<IDispatch> language(factory.get());
    // Only the language factory's name is served, and only while withLanguage_ is set; any other
    // name gets an empty object.
    SetObjectCreatorForTesting([language, this](std::string_view progId) -> ComPtr<IDispatch> {
      if (progId == "TextLocaleHub.ResourceServiceFactory" && withLanguage_) return language;
      return {};
    });
  }
  void TearDown() override {
    // Removes the hook so later tests create objects normally again.
    SetObjectCreatorForTesting({});
    unsetenv("PQ_MSGBOX_LOG");
    std::filesystem::remove_all(dir_);
  }

  std::string Log() const {
    std::ifstream in(dir_ + "/log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // SetupBill on a thread of its own (a fresh module state), with login as its login
  // object; the error number it failed with, or 0.
  std::int32_t RunSetupBill(ComPtr<FakeObject> login, std::vector<Variant> args = {}) {
    std::int32_t error = 0;
    OnFreshThread([&] {
      ComPtr<IDispatch> c = NewComponent();
      // Set after the component is created, because creating a component clears the thread's login
      // object.
      if (login) Module().gLogin = ComPtr<IDispatch>(login.get());
      error = ErrorOf([&] { EXPECT_TRUE(CallMethod(c.get(), "SetupBill", args).IsEmpty()); });
    });
    return error;
  }

  std::string dir_;
  bool withLanguage_ = true;
};

TEST_F(SetupBillTest, WithoutLoginObjectShowsThePlainMessageBox) {
  EXPECT_EQ(RunSetupBill(nullptr), 0);
  // One tab-separated log line for one message box, whose texts come from the fake language
  // service.
  EXPECT_EQ(Log(), "system\t16\tT:Jx.AA.VCHBILL.003\tT:Jx.AA.VCHBILL.025\n");
}

// Host threads that call SetupBill at once in a process without Qt application: each call
// has the application to itself, and each shows its message.
TEST_F(SetupBillTest, ManyThreadsAtOnceEachShowTheirMessage) {
  // 4 threads of 20 calls each must leave 80 log lines, one per message.
  constexpr int kThreads = 4, kCalls = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kCalls; ++i) {
        ComPtr<IDispatch> c = NewComponent();
        EXPECT_EQ(ErrorOf([&] { CallMethod(c.get(), "SetupBill"); }), 0);
      }
    });
  for (auto& t : threads) t.join();
  const std::string log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), kThreads * kCalls);
}

TEST_F(SetupBillTest, WithoutLanguageServiceTheTextLookupFailsWith91) {
  withLanguage_ = false;
  // Without the language service, SetupBill fails before any box is shown, so the log stays empty.
  EXPECT_EQ(RunSetupBill(nullptr), err::kObjectNotSet);
  EXPECT_EQ(Log(), "");
}

TEST_F(SetupBillTest, RefusedTaskShowsTheLoginObjectsReason) {
  // Both false and Null from TaskExec are treated as a refusal.
  for (Variant answer : {Variant(false), Variant::Null()}) {
    SCOPED_TRACE(answer.ToTextOr("Null"));
    ComPtr<FakeObject> login = MakeObject<FakeObject>();
    login->Answer("TaskExec", answer).Answer("ShareString", Variant("in use by admin"));
    EXPECT_EQ(RunSetupBill(login, {Variant("BILL-01")}), 0);
    // The task is checked first with AS034Q and -1; the refusal reason is then read from
    // ShareString.
    EXPECT_EQ(login->calls, (std::vector<std::string>{"TaskExec(AS034Q, -1)", "ShareString()"}));
    EXPECT_EQ(Log(), "system\t64\tT:Jx.AA.VCHBILL.007\tin use by admin\n");
    // Removes the log so the next answer starts from an empty log.
    std::filesystem::remove(dir_ + "/log");
  }
}

TEST_F(SetupBillTest, LoginObjectWithoutTaskExecFailsWith438) {
  ComPtr<FakeObject> login = MakeObject<FakeObject>();
  // FakeObject answers the unknown name TaskExec with DISP_E_UNKNOWNNAME, and SetupBill then fails
  // with 438.
  EXPECT_EQ(RunSetupBill(login), err::kMemberNotFound);
  EXPECT_EQ(Log(), "");
}

#endif  // PQ_TEST_HOOKS

}  // namespace
