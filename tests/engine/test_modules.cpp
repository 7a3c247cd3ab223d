/*
 * Tests the engine's module-level helpers: value conversions, the code-page byte length read from
 * PQ_ANSI_CODEPAGE, the per-thread last-error number, XML attribute reading and the host services
 * reached through late-bound objects. FakeObject builds such objects from a map of names to
 * lambdas. Under PQ_TEST_HOOKS the HostServices fixture installs an object creator that counts
 * every class asked for and throws 429 for unknown ones. That lets the tests check how often the
 * language service and the message box are created per thread, and that their errors reach the
 * caller. Scenarios that need untouched module state run through OnFreshThread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "engine/ModError.h"
#include "engine/ModGolbal.h"
#include "engine/ModGolbalTesting.h"
#include "engine/ModuleState.h"
#include "platform/com/dispatch_object.h"
#include "tests/support/temp_dir.h"

using pqcom::ComError;
using pqcom::ComPtr;
using pqcom::IDispatch;
using pqcom::Variant;

namespace {

// Module state is per thread: each scenario that depends on a fresh state runs on a
// thread of its own.
void OnFreshThread(const std::function<void()>& body) {
  // Joining before returning keeps the by-reference capture of body valid for the whole run of the
  // thread.
  std::thread t([&] { body(); });
  t.join();
}

// Sets an environment variable for the life of the object, restoring the previous value.
class ScopedEnv {
 public:
  // The old value is copied into old_ before setenv, because the pointer getenv returned may not
  // survive a later setenv. A nullopt value unsets the variable. name_ keeps only the pointer, so
  // name must outlive the object; string literals do.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  // A variable that was absent before is unset again rather than left with the test's value.
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A failed conversion is recorded as a test failure; the returned date is then not meaningful.
Variant DateVariant(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  double v = 0;
  EXPECT_TRUE(pqcom::DateFromParts({y, mo, d, h, mi, s}, &v));
  return Variant::Date(v);
}

}  // namespace

// ---- conversions ----------------------------------------------------------------------

struct LngCase {
  const char* label;
  Variant value;
  std::int32_t expected;
};

// Halves round to even, so 12.5 gives 12 and 13.5 gives 14. Anything outside 32 bits gives 0
// rather than wrapping. True gives -1. Currency(25000) is 2.5, which rounds to even and gives 2.
TEST(ModGolbal, NullToLngNeverRaises) {
  const LngCase cases[] = {
      {"Null", Variant::Null(), 0},
      {"Empty", Variant(), 0},
      {"empty text", Variant(""), 0},
      {"abc", Variant("abc"), 0},
      {"12.5 rounds to even", Variant("12.5"), 12},
      {"13.5 rounds to even", Variant("13.5"), 14},
      {"-2.5 rounds to even", Variant("-2.5"), -2},
      {"12.6", Variant("12.6"), 13},
      {"blanks around", Variant(" 42 "), 42},
      {"True", Variant(true), -1},
      {"False", Variant(false), 0},
      {"text beyond 32 bits", Variant("3000000000"), 0},
      {"double at the top", Variant(2147483647.0), 2147483647},
      {"double past the top", Variant(2147483647.5), 0},
      {"bottom", Variant("-2147483648"), -2147483647 - 1},
      {"64-bit beyond range", Variant(std::int64_t{1} << 40), 0},
      {"currency 2.5", Variant::Currency(25000), 2},
      {"array", Variant::Array({Variant(1)}), 0},
      {"missing", Variant::Missing(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(NullToLng(c.value), c.expected) << c.label;
}

// A by-reference value is read through to its target, so "7" behind the reference converts to 7.
TEST(ModGolbal, NullToLngReadsThroughReference) {
  Variant target("7");
  EXPECT_EQ(NullToLng(Variant::ByRef(&target)), 7);
}

// Halves round to even here too (-3.5 gives -4). Exponent notation is accepted (1e3 gives 1000).
// Trailing characters, "nan" and out-of-range text all give 0.
TEST(ModGolbal, StrToLng) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"", 0},      {"7", 7},       {"abc", 0},          {"12.5", 12},  {"-3.5", -4},
      {"1e3", 1000}, {"99999999999", 0}, {"2147483647", 2147483647}, {"7x", 0}, {"nan", 0},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(StrToLng(text), expected) << text;
}

// Doubles print in their shortest form, so 0.1 + 0.2 prints as "0.3" and 100000.0 as "100000". A
// date prints its time only when the time is not midnight. NaN, arrays and Missing give "".
TEST(ModGolbal, NullToStr) {
  const std::pair<Variant, const char*> cases[] = {
      {Variant::Null(), ""},
      {Variant(), ""},
      {Variant(12), "12"},
      {Variant(1.5), "1.5"},
      {Variant(100000.0), "100000"},
      {Variant(0.1 + 0.2), "0.3"},
      {Variant(std::numeric_limits<double>::quiet_NaN()), ""},
      {Variant("abc"), "abc"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {DateVariant(2024, 3, 5), "2024-03-05"},
      {DateVariant(2024, 3, 5, 14, 30, 0), "2024-03-05 14:30:00"},
      {Variant::Array({Variant(1)}), ""},
      {Variant::Missing(), ""},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(NullToStr(value), expected) << expected;
}

// Width counts characters, not bytes: "七" is three UTF-8 bytes but one character, so width 3 gives
// "00七". Text longer than the width, empty text and a width of zero or less all give "".
TEST(ModGolbal, ZeroPadLeftCountsCharacters) {
  const struct {
    const char* text;
    std::int32_t width;
    const char* expected;
  } cases[] = {
      {"7", 3, "007"},        {"123", 3, "123"},     {"1234", 3, ""},
      {"", 3, ""},            {"7", 0, ""},          {"7", -1, ""},
      {"七", 3, "00七"},       {"中文字", 3, "中文字"}, {"中文字x", 3, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZeroPadLeft(c.text, c.width), c.expected) << c.text << " / " << c.width;
}

// Only whole rules made of 年, 月 and 日 are mapped, each to a format running from the year down to
// the finest unit named: "月" alone still gives "YYYYMM". Any other text, such as "月日" or " 年" with
// a leading blank, comes back unchanged.
TEST(ModGolbal, GetDateFormat) {
  const std::pair<const char*, const char*> cases[] = {
      {"年", "YYYY"},       {"年月", "YYYYMM"}, {"月", "YYYYMM"},      {"年月日", "YYYYMMDD"},
      {"日", "YYYYMMDD"},   {"MM", "MM"},       {"YYYY-MM", "YYYY-MM"}, {"", ""},
      {"月日", "月日"},     {" 年", " 年"},
  };
  for (const auto& [rule, expected] : cases) EXPECT_EQ(GetDateFormat(rule), expected) << rule;
}

// Only flags 1 and 2 have their own names; 0, 3, -1 and any other value give "无".
TEST(ModGolbal, GetRdFlagName) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {1, "收"}, {2, "发"}, {0, "无"}, {3, "无"}, {-1, "无"},
  };
  for (const auto& [flag, expected] : cases) EXPECT_EQ(GetRdFlagName(flag), expected) << flag;
}

// The ScopedEnv inside the loop restores the variable after each case. An unset variable behaves
// as 936. Worked case "中™文😀x" in 936: 2 + 1 + 2 + 1 + 1 = 7, where ™ and 😀 each count as one
// replacement byte. Invalid UTF-8 anywhere in the text, or an unknown code page, makes the whole
// result 0.
TEST(ModGolbal, GetByteLenInTheConfiguredCodePage) {
  const struct {
    std::optional<std::string> codePage;
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {std::nullopt, "AB", 2},
      {std::nullopt, "中文", 4},  // 936 is the default
      {"936", "中文", 4},
      {"936", "", 0},
      {"936", "A中B", 4},
      {"936", "\xff\xfe", 0},    // not UTF-8
      // A character the code page lacks is one replacement byte; the rest still counts.
      {"936", "a😀", 2},
      {"936", "™", 1},
      {"936", "中™文😀x", 7},
      {"1252", "中文", 2},
      {"1252", "é", 1},
      // What is no UTF-8 at all still counts nothing, also beside such a character.
      {"936", "😀\xff", 0},
      {"936", "a\xed\xa0\x80", 0},  // an encoded surrogate
      {"936", "a\xc0\xaf", 0},      // an overlong form
      {"936", "a\xe4\xb8", 0},      // the first two bytes of 中: cut at the end
      {"NO-SUCH-CODEPAGE", "AB", 0},
  };
  for (const auto& c : cases) {
    ScopedEnv env("PQ_ANSI_CODEPAGE", c.codePage);
    EXPECT_EQ(GetByteLen(c.text), c.expected) << c.codePage.value_or("default") << " " << c.text;
  }
}

// Reading the number clears it, so the second read gives 0.
TEST(ModError, LastErrorIsReadOnce) {
  SetLastErr(2003);
  EXPECT_EQ(GetLastErr(), 2003);
  EXPECT_EQ(GetLastErr(), 0);
}

// Setting 0 overwrites the stored number like any other value; it is not ignored.
TEST(ModError, ZeroReplacesLikeAnyNumber) {
  SetLastErr(201);
  SetLastErr(0);
  EXPECT_EQ(GetLastErr(), 0);
}

// The fresh thread starts at 0, and its own SetLastErr leaves the main thread's 200 untouched.
TEST(ModError, EachThreadHasItsOwnNumber) {
  SetLastErr(200);
  OnFreshThread([] {
    EXPECT_EQ(GetLastErr(), 0);
    SetLastErr(2005);
  });
  EXPECT_EQ(GetLastErr(), 200);
}

// Attribute names are case-sensitive ("X" finds nothing), and a missing attribute reads as "", the
// same as an empty one. Only a null element raises, with ComError 91.
TEST(ModGolbal, GetXmlAttribute) {
  auto doc = pqxml::Document::Load("<a x='1' empty=''/>");
  ASSERT_TRUE(doc);
  pqxml::Element a = doc->DocumentElement();
  EXPECT_EQ(GetXmlAttribute(a, "x"), "1");
  EXPECT_EQ(GetXmlAttribute(a, "empty"), "");
  EXPECT_EQ(GetXmlAttribute(a, "missing"), "");
  EXPECT_EQ(GetXmlAttribute(a, "X"), "");
  try {
    GetXmlAttribute(pqxml::Element(), "x");
    ADD_FAILURE() << "no error for a missing element";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), 91);
  }
}

// ---- host objects ---------------------------------------------------------------------

namespace {

// A late-bound object whose members are lambdas, enough to play any host service.
class FakeObject : public IDispatch {
 public:
  using Member = std::function<Variant(std::span<Variant>)>;
  // Each member's DISPID is its index in this vector, which follows the sorted key order of the
  // map.
  explicit FakeObject(std::map<std::string, Member> members) {
    for (auto& [name, call] : members) members_.push_back({name, std::move(call)});
  }

  // A successful query takes a reference the caller must release; other interfaces get
  // E_NOINTERFACE and leave out unwritten.
  pqcom::HRESULT QueryInterface(const pqcom::IID& iid, void** out) override {
    if (iid != pqcom::IID_IUnknown && iid != pqcom::IID_IDispatch) return pqcom::E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return pqcom::S_OK;
  }
  // The count starts at 0, and Release deletes the object when the count drops back to 0.
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  // Names match without regard to case; with two names differing only in case, the one earlier in
  // sorted order wins.
  pqcom::HRESULT GetIDsOfNames(std::string_view name, pqcom::DISPID* id) override {
    for (std::size_t i = 0; i < members_.size(); ++i) {
      if (pqcom::EqualsNoCase(members_[i].first, name)) {
        *id = static_cast<pqcom::DISPID>(i);
        return pqcom::S_OK;
      }
    }
    return pqcom::DISP_E_UNKNOWNNAME;
  }
  // A ComError thrown by a member is turned into DISP_E_EXCEPTION, with its number, text and
  // source in excep. Any other exception propagates, including std::out_of_range from at() for an
  // id beyond the members.
  pqcom::HRESULT Invoke(pqcom::DISPID id, pqcom::DispatchKind, std::span<Variant> args, Variant* result,
                 pqcom::ExcepInfo* excep) override {
    try {
      *result = members_.at(static_cast<std::size_t>(id)).second(args);
      return pqcom::S_OK;
    } catch (const ComError& e) {
      *excep = {e.number(), e.text(), e.source()};
      return pqcom::DISP_E_EXCEPTION;
    }
  }

 private:
  std::vector<std::pair<std::string, Member>> members_;
  std::atomic<std::uint32_t> refs_{0};
};

// The object starts at zero references and is owned from here on by the returned ComPtr.
ComPtr<IDispatch> Fake(std::map<std::string, FakeObject::Member> members) {
  return ComPtr<IDispatch>(new FakeObject(std::move(members)));
}

bool IsByRef(const Variant& v) { return v.type() == pqcom::VarType::ByRef; }

}  // namespace

// The install path comes from the login object's GetIstallPath. It is "" when there is no login
// object, when it lacks the member, when the member raises, or when it returns Null.
TEST(ModGolbal, GetHostInstallPath) {
  OnFreshThread([] {
    EXPECT_EQ(GetHostInstallPath(), "");  // no login object

    Module().gLogin = Fake({{"GetIstallPath", [](auto) { return Variant("/opt/host"); }}});
    EXPECT_EQ(GetHostInstallPath(), "/opt/host");

    Module().gLogin = Fake({{"TaskExec", [](auto) { return Variant(true); }}});
    EXPECT_EQ(GetHostInstallPath(), "");  // no such member

    Module().gLogin = Fake({{"GetIstallPath", [](auto) -> Variant { throw ComError(5); }}});
    EXPECT_EQ(GetHostInstallPath(), "");

    Module().gLogin = Fake({{"GetIstallPath", [](auto) { return Variant::Null(); }}});
    EXPECT_EQ(GetHostInstallPath(), "");
  });
}

#ifdef PQ_TEST_HOOKS

namespace {

// Plays the host's registered classes: counts every creation asked for and makes only
// the classes it was given.
class HostServices : public ::testing::Test {
 protected:
  // The count is raised before the lookup, so failed creation attempts are counted as well.
  void SetUp() override {
    SetObjectCreatorForTesting([this](std::string_view progId) -> ComPtr<IDispatch> {
      std::string id(progId);
      ++created[id];
      auto it = classes.find(id);
      if (it == classes.end()) throw ComError(429);
      return it->second();
    });
  }
  // Clearing the creator keeps this fixture's classes from leaking into later tests.
  void TearDown() override { SetObjectCreatorForTesting({}); }

  // The language service: resource texts are "res:<key>", the locale is `locale` (an
  // empty value makes GetLocalID fail).
  void InstallLanguageService() {
    // GetResourceService must be called without arguments, and its GetString expects one
    // by-reference key. Each GetLocalService call is counted, and GetLocalID raises 5 while locale
    // is empty.
    classes["TextLocaleHub.ResourceServiceFactory"] = [this] {
      return Fake({
          {"GetResourceService",
           [](std::span<Variant> args) {
             EXPECT_TRUE(args.empty());
             return Variant(Fake({{"GetString", [](std::span<Variant> a) {
                                     EXPECT_TRUE(a.size() == 1 && IsByRef(a[0]));
                                     return Variant("res:" + a[0].ToText());
                                   }}}));
           }},
          {"GetLocalService",
           [this](auto) {
             ++localeReads;
             return Variant(Fake({{"GetLocalID", [this](auto) -> Variant {
                                     if (locale.empty()) throw ComError(5);
                                     return Variant(locale);
                                   }}}));
           }},
      });
    };
    // The formatter's GetString expects a by-reference key and a by-reference array. It joins the
    // array items after the key with "|", so ("K3", {"a", 5}) gives "fmt:K3|a|5".
    classes["TextLocaleHub.CService_ResourceFormatter"] = [] {
      return Fake({{"GetString", [](std::span<Variant> a) {
                      EXPECT_TRUE(a.size() == 2 && IsByRef(a[0]) && IsByRef(a[1]));
                      std::string text = "fmt:" + a[0].ToText();
                      const auto* items = a[1].GetArray();
                      EXPECT_NE(items, nullptr);
                      if (items)
                        for (const auto& item : *items) text += "|" + item.ToText();
                      return Variant(text);
                    }}});
    };
  }

  // Makers keyed by class id; a class missing here makes the creator throw 429.
  std::map<std::string, std::function<ComPtr<IDispatch>()>> classes;
  std::map<std::string, int> created;
  std::string locale = "zh-cn";
  int localeReads = 0;
};

// Returns 0 when the call raises nothing; exceptions other than ComError propagate.
std::int32_t ErrorNumberOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ComError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace

// Within one thread, three lookups create each language class once; a second thread creates its
// own copies, raising both counts to 2.
TEST_F(HostServices, LanguageObjectsAreCreatedOncePerThread) {
  InstallLanguageService();
  auto lookups = [] {
    EXPECT_EQ(GetResString("K1"), "res:K1");
    EXPECT_EQ(GetResString("K2"), "res:K2");
    EXPECT_EQ(GetResStringFmt("K3", {Variant("a"), Variant(5)}), "fmt:K3|a|5");
  };
  OnFreshThread(lookups);
  EXPECT_EQ(created["TextLocaleHub.ResourceServiceFactory"], 1);
  EXPECT_EQ(created["TextLocaleHub.CService_ResourceFormatter"], 1);

  OnFreshThread(lookups);  // another thread makes its own
  EXPECT_EQ(created["TextLocaleHub.ResourceServiceFactory"], 2);
  EXPECT_EQ(created["TextLocaleHub.CService_ResourceFormatter"], 2);
}

// Each lookup asks the locale service again, so three lookups give three reads. When GetLocalID
// fails, the previous id is kept.
TEST_F(HostServices, EveryLookupRefreshesTheLocale) {
  InstallLanguageService();
  OnFreshThread([this] {
    EXPECT_EQ(Module().gLocaleID, "");
    GetResString("K");
    EXPECT_EQ(Module().gLocaleID, "zh-cn");
    EXPECT_EQ(localeReads, 1);  // one locale call per lookup, the first one included

    locale = "en-us";
    GetResStringFmt("K", {});
    EXPECT_EQ(Module().gLocaleID, "en-us");

    locale.clear();  // the locale service fails: the last id stays
    GetResString("K");
    EXPECT_EQ(Module().gLocaleID, "en-us");
    EXPECT_EQ(localeReads, 3);
  });
}

// The failed creation is not retried on later lookups: each class is asked for once, and every
// lookup then raises 91. InitResService still marks the service ready, with an empty locale id.
TEST_F(HostServices, WithoutLanguageServiceEveryLookupFailsWith91) {
  OnFreshThread([this] {
    EXPECT_EQ(ErrorNumberOf([] { GetResString("K"); }), 91);
    EXPECT_EQ(ErrorNumberOf([] { GetResString("K"); }), 91);
    EXPECT_EQ(ErrorNumberOf([] { GetResStringFmt("K", {Variant(1)}); }), 91);
    EXPECT_NO_THROW(InitResService());
    EXPECT_TRUE(Module().gLangReady);
    EXPECT_EQ(Module().gLocaleID, "");
  });
  EXPECT_EQ(created["TextLocaleHub.ResourceServiceFactory"], 1);  // tried once only
  EXPECT_EQ(created["TextLocaleHub.CService_ResourceFormatter"], 1);
}

// The two classes are independent: without the formatter only GetResStringFmt raises 91.
TEST_F(HostServices, FormatterMissingLeavesPlainLookupsWorking) {
  InstallLanguageService();
  classes.erase("TextLocaleHub.CService_ResourceFormatter");
  OnFreshThread([] {
    EXPECT_EQ(GetResString("K"), "res:K");
    EXPECT_EQ(ErrorNumberOf([] { GetResStringFmt("K", {}); }), 91);
  });
}

// The service's own error number 5 reaches the caller unchanged.
TEST_F(HostServices, AnErrorOfTheServiceReachesTheCaller) {
  classes["TextLocaleHub.ResourceServiceFactory"] = [] {
    return Fake({{"GetResourceService", [](auto) {
                    return Variant(Fake({{"GetString", [](auto) -> Variant {
                                            throw ComError(5, "no such key");
                                          }}}));
                  }}});
  };
  OnFreshThread([] { EXPECT_EQ(ErrorNumberOf([] { GetResString("K"); }), 5); });
}

// The log is removed both before and after each test, so Log sees only this test's lines. A
// missing file reads as "".
class MessageBoxes : public HostServices {
 protected:
  void SetUp() override {
    HostServices::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    logPath = pqtest::ProcessTempDir() + "/msgbox-modules.log";
    std::remove(logPath.c_str());
  }
  void TearDown() override {
    std::remove(logPath.c_str());
    HostServices::TearDown();
  }
  std::string Log() const {
    std::ifstream in(logPath);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string logPath;
};

// With no host box class, each message falls back to the system box. The answer comes from
// PQ_MSGBOX_ANSWER, and each message logs a tab-separated line of kind, style, title and text.
// Creation is attempted again for every message, so the count reaches 2.
TEST_F(MessageBoxes, PlainSystemBoxWhileTheHostBoxCannotBeCreated) {
  ScopedEnv answer("PQ_MSGBOX_ANSWER", "7");
  ScopedEnv log("PQ_MSGBOX_LOG", logPath);
  OnFreshThread([] {
    EXPECT_EQ(ShowMsg("Delete the rule?", 36, "Jx.AA.VCHBILL.007"), 7);
    EXPECT_EQ(ShowMsg("Saved", 64, "Jx.AA.VCHBILL.007"), 7);
  });
  EXPECT_EQ(Log(),
            "system\t36\tJx.AA.VCHBILL.007\tDelete the rule?\n"
            "system\t64\tJx.AA.VCHBILL.007\tSaved\n");
  EXPECT_EQ(created["JxMsgBoxHost.JxMsgBox"], 2);  // tried again at each message
}

// The host box is created once per thread and reused. Its five by-reference arguments are text,
// style, title, help file and help id, the last two defaulting to "" and 0. Its answer of 6 is
// returned as is.
TEST_F(MessageBoxes, HostBoxGetsTheFiveArgumentsByReference) {
  std::vector<std::vector<Variant>> shown;
  classes["JxMsgBoxHost.JxMsgBox"] = [&shown] {
    return Fake({{"ShowMsgBox", [&shown](std::span<Variant> a) {
                    std::vector<Variant> values;
                    for (auto& v : a) {
                      EXPECT_TRUE(IsByRef(v));
                      values.push_back(v.Deref());
                    }
                    shown.push_back(values);
                    return Variant(std::int16_t{6});
                  }}});
  };
  ScopedEnv log("PQ_MSGBOX_LOG", logPath);
  OnFreshThread([] {
    EXPECT_EQ(ShowMsg("Go on?", 68, "Jx.AA.VCHBILL.007"), 6);
    EXPECT_EQ(ShowMsg("Done", 0, "Jx.AA.VCHBILL.003", "help.chm", 9), 6);
  });
  EXPECT_EQ(created["JxMsgBoxHost.JxMsgBox"], 1);
  ASSERT_EQ(shown.size(), 2u);
  const std::vector<Variant> first = {Variant("Go on?"), Variant(68), Variant("Jx.AA.VCHBILL.007"),
                                      Variant(""), Variant(0)};
  EXPECT_EQ(shown[0], first);
  EXPECT_EQ(shown[1][3], Variant("help.chm"));
  EXPECT_EQ(shown[1][4], Variant(9));
  EXPECT_EQ(Log(), "");  // the plain box never showed
}

// A failure of ShowMsgBox comes out as the box's own number 440, not as a fallback to the system
// box.
TEST_F(MessageBoxes, AnErrorOfTheHostBoxReachesTheCaller) {
  classes["JxMsgBoxHost.JxMsgBox"] = [] {
    return Fake({{"ShowMsgBox", [](auto) -> Variant { throw ComError(440, "box failed"); }}});
  };
  OnFreshThread([] { EXPECT_EQ(ErrorNumberOf([] { ShowMsg("x", 0, "t"); }), 440); });
}

#endif  // PQ_TEST_HOOKS
