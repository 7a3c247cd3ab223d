/*
 * Shared helpers that turn database values into text or numbers without failing, and that reach
 * host services stored per thread in ModuleState. The conversions answer any failure with a
 * default ("" or 0) instead of raising. GetResString and GetResStringFmt first run InitResService,
 * which makes the factory, then the service from that factory, then the formatter, once per
 * thread, and refreshes gLocaleID on every call. ShowMsg makes the host's message box on first
 * need and uses PlainMessageBox while there is none. Every host object is made through Create,
 * which in test builds hands the request to the creator SetObjectCreatorForTesting stores.
 */
#include "engine/ModGolbal.h"

#include <functional>

#include "engine/ModGolbalTesting.h"
#include "engine/ModuleState.h"
#include "engine/RuleEditorHost.h"
#include "platform/com/create_object.h"
#include "platform/text/ansi.h"

using pqcom::ComError;
using pqcom::ComPtr;
using pqcom::IDispatch;
using pqcom::Variant;

namespace {

#ifdef PQ_TEST_HOOKS
// A function-local static, so the creator exists before its first use and is one for all threads;
// it stays empty until a test sets it.
std::function<ComPtr<IDispatch>(std::string_view)>& TestCreator() {
  static std::function<ComPtr<IDispatch>(std::string_view)> creator;
  return creator;
}
#endif

// Raises like CreateObject when the class cannot be made.
ComPtr<IDispatch> Create(std::string_view progId) {
#ifdef PQ_TEST_HOOKS
  // An empty std::function tests false, so with no creator set the request goes on to
  // pqcom::CreateObject.
  if (const auto& creator = TestCreator()) return creator(progId);
#endif
  return pqcom::CreateObject(progId);
}

// Runs one step of a routine that skips what fails.
template <class Step>
void Guarded(Step step) {
  // Every exception is swallowed, so a failed step leaves the fields it would have set as they
  // were, and the steps after it still run.
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

#ifdef PQ_TEST_HOOKS
void SetObjectCreatorForTesting(std::function<ComPtr<IDispatch>(std::string_view)> creator) {
  TestCreator() = std::move(creator);
}
#endif

std::string NullToStr(const Variant& value) { return value.ToTextOr(); }

std::int32_t NullToLng(const Variant& value) {
  try {
    // Any conversion failure ends in the catch below and gives 0, never an exception.
    return value.ToLong();
  } catch (...) {
    return 0;
  }
}

// Wraps the text in a Variant so the text follows exactly the conversion and fallback rules of
// NullToLng.
std::int32_t StrToLng(const std::string& text) { return NullToLng(Variant(text)); }

std::string GetRdFlagName(std::int32_t flag) {
  switch (flag) {
    case 1: return "收";
    case 2: return "发";
    default: return "无";
  }
}

std::string GetDateFormat(const std::string& rule) {
  if (rule == "年") return "YYYY";
  if (rule == "年月" || rule == "月") return "YYYYMM";
  if (rule == "年月日" || rule == "日") return "YYYYMMDD";
  return rule;
}

std::string GetXmlAttribute(const pqxml::Element& element, const std::string& name) {
  if (!element) throw ComError(pqcom::err::kObjectNotSet);
  return element.GetAttribute(name).value_or(std::string());
}

std::string ZeroPadLeft(const std::string& text, std::int32_t width) {
  // Counts characters, not bytes, then pads one '0' per missing character: "42" at width 5 gives
  // "00042", while "123456" at width 5 gives "" instead of a shortened text.
  if (text.empty() || width <= 0) return {};
  const std::size_t chars = pqtext::CharCount(text);
  const auto wanted = static_cast<std::size_t>(width);
  if (chars > wanted) return {};
  return std::string(wanted - chars, '0') + text;
}

std::string GetHostInstallPath() {
  try {
    // Without a login object set on this thread the path is "", and any failure of the call below
    // is caught and also gives "".
    ComPtr<IDispatch> login = Module().gLogin;
    if (!login) return {};
    return pqcom::CallMethod(login.get(), "GetIstallPath").ToText();
  } catch (...) {
    return {};
  }
}

std::int32_t GetByteLen(const std::string& text) {
  try {
    // A text AnsiByteLength cannot measure gives no value, turned into 0 here; an exception gives
    // 0 as well.
    return pqtext::AnsiByteLength(text).value_or(0);
  } catch (...) {
    return 0;
  }
}

void InitResService() {
  ModuleState& m = Module();
  if (!m.gLangReady) {
    Guarded([&] { m.gResFactory = Create("TextLocaleHub.ResourceServiceFactory"); });
    // Depends on the factory from the step above; when the factory was not made, this step's
    // failure is swallowed like any other and gResService stays empty.
    Guarded([&] {
      Variant service = pqcom::CallMethod(m.gResFactory.get(), "GetResourceService");
      m.gResService = ComPtr<IDispatch>(service.GetDispatch());
    });
    Guarded([&] { m.gResFormatter = Create("TextLocaleHub.CService_ResourceFormatter"); });
    // Set also when creation failed: a thread without the service does not retry.
    m.gLangReady = true;
  }
  // Every lookup refreshes the locale, so a change of the host's language shows at once.
  Guarded([&] {
    // Runs on every call, even after the objects are made; when it fails, gLocaleID keeps its
    // previous value.
    Variant local = pqcom::CallMethod(m.gResFactory.get(), "GetLocalService");
    m.gLocaleID = pqcom::CallMethod(local.GetDispatch(), "GetLocalID").ToText();
  });
}

std::string GetResString(const std::string& key) {
  InitResService();
  // Still empty here only when creation failed earlier on this thread, which is not retried since
  // gLangReady is already set.
  ComPtr<IDispatch> service = Module().gResService;
  if (!service) throw ComError(pqcom::err::kObjectNotSet);
  Variant keyArg(key);
  Variant args[] = {Variant::ByRef(&keyArg)};
  return pqcom::CallMethod(service.get(), "GetString", args).ToText();
}

std::string GetResStringFmt(const std::string& key, const std::vector<Variant>& args) {
  InitResService();
  ComPtr<IDispatch> formatter = Module().gResFormatter;
  if (!formatter) throw ComError(pqcom::err::kObjectNotSet);
  Variant keyArg(key);
  // The arguments travel as one array Variant, passed by reference next to the key to the
  // formatter's GetString.
  Variant argsArg = Variant::Array(args);
  Variant callArgs[] = {Variant::ByRef(&keyArg), Variant::ByRef(&argsArg)};
  return pqcom::CallMethod(formatter.get(), "GetString", callArgs).ToText();
}

std::int32_t ShowMsg(const std::string& prompt, std::int32_t buttons, const std::string& title,
                     const std::string& helpFile, std::int32_t context) {
  ModuleState& m = Module();
  // Unlike the language objects, creation is tried again on every call while gMsgBox is still
  // empty.
  if (!m.gMsgBox) Guarded([&] { m.gMsgBox = Create("JxMsgBoxHost.JxMsgBox"); });
  // Held locally: the box may run code that replaces the thread's object while it is shown.
  if (ComPtr<IDispatch> box = m.gMsgBox) {
    Variant p(prompt), b(buttons), t(title), h(helpFile), c(context);
    Variant args[] = {Variant::ByRef(&p), Variant::ByRef(&b), Variant::ByRef(&t),
                      Variant::ByRef(&h), Variant::ByRef(&c)};
    return pqcom::CallMethod(box.get(), "ShowMsgBox", args).ToLong();
  }
  // Reached only while the host's box could not be made, so the caller still gets a button number.
  return PlainMessageBox(prompt, buttons, title, helpFile, context);
}
