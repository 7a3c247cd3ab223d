#include "engine/clsBillComponent.h"

#include <mutex>
#include <utility>

#include "engine/ModError.h"
#include "engine/ModGolbal.h"
#include "engine/ModuleState.h"
#include "engine/RuleEditorHost.h"
#include "platform/msgbox/MessageBoxScript.h"

using pqcom::ComError;
using pqcom::ComPtr;
using pqcom::IDispatch;
using pqcom::Variant;

clsBillComponent::clsBillComponent()
    : DispatchObject({IID__clsBillComponent, IID__clsBillComponent_v2, IID__clsBillComponent_v1}) {
  Module().gLogin.reset();
}

// ---- late-bound members: ids 1..9 in interface order, ConnectString's get and put share 1

namespace {

using Table = pqcom::DispatchTable<clsBillComponent>;

void CheckCount(std::span<Variant> args, std::size_t most) {
  if (args.size() > most) throw ComError(pqcom::err::kWrongArgumentCount);
}

const Variant& Required(std::span<Variant> args, std::size_t i) {
  const Variant& v = pqcom::Arg(args, i);
  if (v.IsMissing()) throw ComError(pqcom::err::kWrongArgumentCount);
  return v;
}

// An object argument: a dispatch object, or none for Empty (how a none object travels).
ComPtr<IDispatch> ObjectArg(const Variant& v) {
  if (v.IsEmpty()) return {};
  if (IDispatch* d = v.GetDispatch()) return ComPtr<IDispatch>(d);
  throw ComError(pqcom::err::kTypeMismatch);
}

bool OptionalSave(std::span<Variant> args, std::size_t i) {
  const Variant& v = pqcom::Arg(args, i);
  return v.IsMissing() ? true : v.ToBool();
}

Table MakeMembers() {
  Table t;
  t.Property(
      "ConnectString", 1,
      [](clsBillComponent& c, std::span<Variant> a) {
        CheckCount(a, 0);
        return Variant(c.get_ConnectString());
      },
      [](clsBillComponent& c, const Variant& v, std::span<Variant> index) {
        CheckCount(index, 0);
        c.put_ConnectString(v.ToText());
      });
  t.Method("SetupBill", 2, [](clsBillComponent& c, std::span<Variant> a) {
    CheckCount(a, 1);
    const Variant& name = pqcom::Arg(a, 0);
    return c.SetupBill(name.IsMissing() ? std::string() : name.ToText());
  });
  t.Method("GetBillFormat", 3, [](clsBillComponent& c, std::span<Variant> a) {
    CheckCount(a, 0);
    return Variant(c.GetBillFormat());
  });
  t.Method("InitBill", 4, [](clsBillComponent& c, std::span<Variant> a) {
    CheckCount(a, 2);
    std::string connect = Required(a, 0).ToText();
    std::string billName = Required(a, 1).ToText();
    return Variant(c.InitBill(connect, billName));
  });
  t.Method("GetNumber", 5, [](clsBillComponent& c, std::span<Variant> a) {
    CheckCount(a, 2);
    return Variant(c.GetNumber(Required(a, 0).ToText(), OptionalSave(a, 1)));
  });
  t.Method("GetLastErrorA", 6, [](clsBillComponent& c, std::span<Variant> a) {
    CheckCount(a, 0);
    return Variant(c.GetLastErrorA());
  });
  t.Method("DataSynchronization", 7, [](clsBillComponent& c, std::span<Variant> a) {
    CheckCount(a, 5);
    return Variant(c.DataSynchronization(Required(a, 0).ToText(), Required(a, 1).ToText(),
                                         Required(a, 2).ToText(), Required(a, 3).ToText(),
                                         Required(a, 4).ToText()));
  });
  t.Method("SetAuth", 8, [](clsBillComponent& c, std::span<Variant> a) {
    CheckCount(a, 1);
    ComPtr<IDispatch> login = ObjectArg(Required(a, 0));
    return c.SetAuth(login);
  });
  t.Method("GetNumberWithOutMTS", 9, [](clsBillComponent& c, std::span<Variant> a) {
    CheckCount(a, 2);
    return Variant(c.GetNumberWithOutMTS(Required(a, 0).ToText(), OptionalSave(a, 1)));
  });
  return t;
}

}  // namespace

const pqcom::DispatchTable<clsBillComponent>& clsBillComponent::Members() {
  static const Table table = MakeMembers();
  return table;
}

// ---- members --------------------------------------------------------------------------

clsBillNumber& clsBillComponent::Engine() {
  if (!m_BillNumber) throw ComError(pqcom::err::kObjectNotSet);
  return *m_BillNumber;
}

void clsBillComponent::put_ConnectString(const std::string& New_CnnString) {
  m_CnnString = New_CnnString;
}

std::string clsBillComponent::get_ConnectString() { return m_CnnString; }

Variant clsBillComponent::SetupBill(const std::string& strBillName) {
  const pqcom::NoCancelInCall whole;
  // One call at a time in the process: a host without Qt gets a widget application of the
  // component's own for the call, and two threads would each make one, or one would use
  // or destroy the other's. A call made inside the dialog on the same thread (refused as
  // already shown, below) passes.
  static std::recursive_mutex oneAtATime;
  const std::lock_guard<std::recursive_mutex> turn(oneAtATime);
  // A host without Qt: the application made for the dialog also shows the messages below.
  const RuleEditorApplication application;
  // Refused while the editor is shown, before any claim: the running showing holds the
  // task, and a failure here must not give it back.
  PrepareRuleEditor(m_CnnString);

  // Held here, so that a SetAuth while the dialog is open cannot release the object
  // whose task this call has claimed.
  ComPtr<IDispatch> login = Module().gLogin;
  if (!login) {
    const std::string prompt = GetResString("Jx.AA.VCHBILL.025");
    const std::string title = GetResString("Jx.AA.VCHBILL.003");
    PlainMessageBox(prompt, pqui::kMsgCritical, title);
    return {};
  }

  const Variant answer =
      pqcom::CallMethod(login.get(), "TaskExec", {Variant("AS034Q"), Variant(std::int16_t{-1})});
  const bool granted = !answer.IsNull() && answer.ToBool();
  if (!granted) {
    const std::string reason = pqcom::GetProperty(login.get(), "ShareString").ToText();
    const std::string title = GetResString("Jx.AA.VCHBILL.007");
    ShowMsg(reason, pqui::kMsgInformation, title, std::string(), 0);
    return {};
  }

  auto release = [&] {
    pqcom::CallMethod(login.get(), "TaskExec", {Variant("AS034Q"), Variant(std::int16_t{0})});
  };
  try {
    OpenRuleEditor(m_CnnString, strBillName);
  } catch (...) {
    // The dialog failed: give the task back all the same, and report the dialog's error
    // rather than one of the release.
    try {
      release();
    } catch (...) {
    }
    throw;
  }
  release();
  return {};
}

std::string clsBillComponent::GetBillFormat() {
  const pqcom::NoCancelInCall whole;
  return Engine().GetBillFormat();
}

bool clsBillComponent::InitBill(const std::string& strConnect, std::string& strBillName) {
  const pqcom::NoCancelInCall whole;
  m_CnnString = strConnect;
  m_BillName = strBillName;
  m_BillNumber = pqcom::MakeObject<clsBillNumber>();
  return m_BillNumber->Initlize(m_CnnString, m_BillName);
}

std::string clsBillComponent::GetNumber(const std::string& strXML, bool bSaveAndValidate) {
  const pqcom::NoCancelInCall whole;
  Module().gWithOutMTS = false;
  return Engine().GetNumber(strXML, bSaveAndValidate);
}

std::string clsBillComponent::GetNumberWithOutMTS(const std::string& strXML,
                                                  bool bSaveAndValidate) {
  const pqcom::NoCancelInCall whole;
  Module().gWithOutMTS = true;
  return Engine().GetNumber(strXML, bSaveAndValidate);
}

std::int32_t clsBillComponent::GetLastErrorA() { return GetLastErr(); }

bool clsBillComponent::DataSynchronization(const std::string& sTableName,
                                           const std::string& sFieldName,
                                           const std::string& sVoucherCode,
                                           const std::string& sSeed, const std::string& strWhere) {
  const pqcom::NoCancelInCall whole;
  return Engine().DataSynchronizationA(sTableName, sFieldName, sVoucherCode, sSeed, strWhere);
}

Variant clsBillComponent::SetAuth(ComPtr<IDispatch>& oLogin) {
  Module().gLogin = oLogin;
  return {};
}
