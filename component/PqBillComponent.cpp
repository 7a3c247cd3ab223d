// The component library: the engine and the rule editor joined behind the four entry
// points (registration of its type library and three classes, their class factories, and
// whether it may be unloaded). Nothing else is exported (PqBillComponent.map).
#include "engine/PqBillComponent.h"

#include "editor/RuleEditor.h"
#include "engine/clsBillComponent.h"
#include "engine/clsBillNumber.h"
#include "engine/clsSingle.h"
#include "platform/com/registry.h"
#include "platform/com/server.h"

#define PQ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The engine reaches the editor through its seam, filled as the library loads.
[[maybe_unused]] const bool kEditorInstalled = (InstallRuleEditor(), true);

pqcom::ServerRegistration Registration() {
  const std::string path = pqcom::ModulePath(reinterpret_cast<const void*>(&Registration));
  pqcom::ServerRegistration s;
  s.libraryPath = path;
  s.typeLibId = LIBID_PqBillComponent;
  s.typeLibName = "PqBillComponent";
  s.typeLibMajor = 8;
  s.typeLibMinor = 3;
  s.typeLibLocale = 1033;
  s.fileVersion = "8.61";
  s.productVersion = "8.61";
  s.selfRegister = true;
  s.classes = {
      {CLSID_clsBillComponent, kProgId_clsBillComponent, "clsBillComponent", "Apartment", path,
       {{"_clsBillComponent", IID__clsBillComponent,
         {IID__clsBillComponent_v2, IID__clsBillComponent_v1}}}},
      {CLSID_clsBillNumber, kProgId_clsBillNumber, "clsBillNumber", "Apartment", path,
       {{"_clsBillNumber", IID__clsBillNumber, {IID__clsBillNumber_v1}}}},
      {CLSID_clsSingle, kProgId_clsSingle, "clsSingle", "Apartment", path,
       {{"_clsSingle", IID__clsSingle, {IID__clsSingle_v1}}}},
  };
  return s;
}

}  // namespace

PQ_EXPORT pqcom::HRESULT DllRegisterServer() { return pqcom::RegisterServerEntry(&Registration); }

PQ_EXPORT pqcom::HRESULT DllUnregisterServer() { return pqcom::UnregisterServerEntry(&Registration); }

PQ_EXPORT pqcom::HRESULT DllGetClassObject(const pqcom::CLSID& clsid, const pqcom::IID& iid,
                                           void** out) {
  static const pqcom::ServedClass classes[] = {
      {CLSID_clsBillComponent, &pqcom::ClassFactory<clsBillComponent>::Create},
      {CLSID_clsBillNumber, &pqcom::ClassFactory<clsBillNumber>::Create},
      {CLSID_clsSingle, &pqcom::ClassFactory<clsSingle>::Create},
  };
  return pqcom::GetClassObject(classes, clsid, iid, out);
}

PQ_EXPORT pqcom::HRESULT DllCanUnloadNow() { return pqcom::CanUnloadNow(); }
