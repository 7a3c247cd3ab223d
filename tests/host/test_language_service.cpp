// The language service as the component reaches it: created by program id from the
// registry and called late-bound, with its arguments passed by reference.
#include <gtest/gtest.h>

#include "HostServicesRegistry.h"
#include "platform/com/create_object.h"

namespace {

using pqcom::ComError;
using pqcom::ComPtr;
using pqcom::IDispatch;
using pqcom::Variant;

// Deriving from RegisteredHostServices gives each test a registry of its own, with the host
// services registered before the test body runs. Each helper creates a new object by program id on
// every call.
class LanguageService : public pqtest::RegisteredHostServices {
 protected:
  std::string GetString(const std::string& key) {
    ComPtr<IDispatch> factory = pqcom::CreateObject("TextLocaleHub.ResourceServiceFactory");
    // The factory returns the service as a Variant holding an IDispatch, which GetDispatch reads.
    Variant service = pqcom::CallMethod(factory.get(), "GetResourceService");
    Variant keyArg = key;
    // The key is passed by reference, as the component passes it, so it must be a named Variant
    // that outlives the call.
    Variant args[] = {Variant::ByRef(&keyArg)};
    return pqcom::CallMethod(service.GetDispatch(), "GetString", args).ToText();
  }
  std::string GetLocalID() {
    ComPtr<IDispatch> factory = pqcom::CreateObject("TextLocaleHub.ResourceServiceFactory");
    Variant local = pqcom::CallMethod(factory.get(), "GetLocalService");
    return pqcom::CallMethod(local.GetDispatch(), "GetLocalID").ToText();
  }
  std::string Format(const std::string& key, Variant argsValue) {
    ComPtr<IDispatch> formatter = pqcom::CreateObject("TextLocaleHub.CService_ResourceFormatter");
    Variant keyArg = key;
    // argsValue may be an array of values or a single value. Both the key and the arguments go by
    // reference.
    Variant args[] = {Variant::ByRef(&keyArg), Variant::ByRef(&argsValue)};
    return pqcom::CallMethod(formatter.get(), "GetString", args).ToText();
  }
};

TEST_F(LanguageService, LooksUpKeysInTheBaseLanguage) {
  // Removing PQ_LOCALE makes the lookup use the base language, whatever the test process
  // inherited.
  pqtest::ScopedEnv locale("PQ_LOCALE", std::nullopt);
  EXPECT_EQ(GetString("Jx.AA.VCHBILL.025"), "没有设置Login对象!");
  EXPECT_EQ(GetString("Jx.AA.VCHBILL.MUI.33"), "编号设置");
  // A key the table lacks comes back as the key itself.
  EXPECT_EQ(GetString("Jx.AA.VCHBILL.999"), "Jx.AA.VCHBILL.999");
}

TEST_F(LanguageService, TheLocaleIsASettingWithTheBaseLanguageAsDefault) {
  {
    pqtest::ScopedEnv locale("PQ_LOCALE", std::nullopt);
    EXPECT_EQ(GetLocalID(), "zh-cn");
  }
  {
    // An empty PQ_LOCALE counts as unset, so the locale is still zh-cn.
    pqtest::ScopedEnv locale("PQ_LOCALE", "");
    EXPECT_EQ(GetLocalID(), "zh-cn");
  }
  pqtest::ScopedEnv locale("PQ_LOCALE", "en-us");
  EXPECT_EQ(GetLocalID(), "en-us");
  // No table of its own: the texts stay those of the base language.
  EXPECT_EQ(GetString("Jx.AA.VCHBILL.003"), "错误");
}

TEST_F(LanguageService, TheFormatterPlacesItsArguments) {
  // The text of key 017 takes the two array items in order at its {0} and {1} places.
  EXPECT_EQ(Format("Jx.AA.VCHBILL.017", Variant::Array({Variant("001"), Variant("999")})),
            "流水依据的长度太小！流水号只能从001到999\r\n\r\n是否保存?");
  EXPECT_EQ(Format("Jx.AA.VCHBILL.019", Variant::Array({Variant("采购订单")})),
            "由于你修改了前缀位长,导致 \"采购订单\" 的单据编码总长超过30位\n请您修改长度再保存!");
  // Numbers and single values are arguments too.
  EXPECT_EQ(Format("Jx.AA.VCHBILL.008", Variant::Array({Variant(std::int32_t{2})})),
            "按第2级编码");
  EXPECT_EQ(Format("Jx.AA.VCHBILL.010", Variant("3")), "前缀3长度和输入的长度不符!请核查后再试");
  // Too few arguments leave their places empty; a key the table lacks is itself.
  EXPECT_EQ(Format("Jx.AA.VCHBILL.006", Variant::Array({})), "对照码\"\"已经存在，是否保存?");
  EXPECT_EQ(Format("Jx.AA.VCHBILL.999", Variant::Array({Variant("x")})), "Jx.AA.VCHBILL.999");
}

TEST_F(LanguageService, EachFactoryCallHandsOutAWorkingService) {
  ComPtr<IDispatch> factory = pqcom::CreateObject("TextLocaleHub.ResourceServiceFactory");
  Variant first = pqcom::CallMethod(factory.get(), "GetResourceService");
  Variant second = pqcom::CallMethod(factory.get(), "GetResourceService");
  ASSERT_NE(first.GetDispatch(), nullptr);
  ASSERT_NE(second.GetDispatch(), nullptr);
  // The second service gets a plain argument, not a reference, and still answers, so GetString
  // accepts the key either way.
  EXPECT_EQ(pqcom::CallMethod(second.GetDispatch(), "GetString", {Variant("Jx.AA.VCHBILL.007")})
                .ToText(),
            "提示");
}

// Returns the ComError number that creating progId raises, or 0 when creation succeeds. Any
// created object is dropped at once.
int CreateError(const char* progId) {
  try {
    pqcom::CreateObject(progId);
  } catch (const ComError& e) {
    return e.number();
  }
  return 0;
}

TEST(HostServicesRegistration, WithoutRegistrationNoServiceCanBeCreated) {
  // A fresh registry that was never registered into must refuse all five program ids with
  // kCannotCreateObject.
  pqtest::TempRegistry registry;
  for (const char* progId :
       {"TextLocaleHub.ResourceServiceFactory", "TextLocaleHub.CService_ResourceFormatter",
        "JxMsgBoxHost.JxMsgBox", "JxPSysStart.ISysStart", "PqTextToPic.clsTextToPic"})
    EXPECT_EQ(CreateError(progId), pqcom::err::kCannotCreateObject) << progId;
}

TEST(HostServicesRegistration, RegisterMakesEveryServiceCreatableAndUnregisterUndoesIt) {
  pqtest::TempRegistry registry;
  ASSERT_EQ(pqtest::RegisterHostServices(), 0);
  for (const char* progId :
       {"TextLocaleHub.ResourceServiceFactory", "TextLocaleHub.CService_ResourceFormatter",
        "JxMsgBoxHost.JxMsgBox", "JxPSysStart.ISysStart", "PqTextToPic.clsTextToPic"})
    EXPECT_EQ(CreateError(progId), 0) << progId;

  ASSERT_EQ(pqtest::UnregisterHostServices(), 0);
  // After unregistering, two of the five program ids are checked to be refused again.
  EXPECT_EQ(CreateError("TextLocaleHub.ResourceServiceFactory"), pqcom::err::kCannotCreateObject);
  EXPECT_EQ(CreateError("JxMsgBoxHost.JxMsgBox"), pqcom::err::kCannotCreateObject);
}

}  // namespace
