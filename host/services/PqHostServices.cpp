// The four entry points of the host services library: registration of its classes and
// program ids, their class factories, and whether it may be unloaded. Nothing else is
// exported (PqHostServices.map). The library has no type library: its services are
// called late-bound only.
#include "host/services/CService_ResourceFormatter.h"
#include "host/services/HostServices.h"
#include "host/services/ISysStart.h"
#include "host/services/JxMsgBox.h"
#include "host/services/ResourceServiceFactory.h"
#include "host/services/clsTextToPic.h"
#include "platform/com/registry.h"
#include "platform/com/server.h"

// Exported entry points get C linkage and default visibility so they can be looked up in the
// shared library by their plain names.
#define PQ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace pqhost;

pqcom::ServerRegistration Registration() {
  // The path is found from the address of a function inside this library, so registration records
  // the file this code was actually loaded from.
  const std::string path = pqcom::ModulePath(reinterpret_cast<const void*>(&Registration));
  pqcom::ServerRegistration s;
  s.libraryPath = path;
  s.fileVersion = "1.0";
  s.productVersion = "1.0";
  s.selfRegister = true;
  // Each entry ties a class id, program id, class name, threading model and server path to one
  // dual interface; these five classes match the ones served by DllGetClassObject below.
  s.classes = {
      {CLSID_ResourceServiceFactory, kProgId_ResourceServiceFactory, "ResourceServiceFactory",
       "Apartment", path, {{"_ResourceServiceFactory", IID__ResourceServiceFactory, {}}}},
      {CLSID_CService_ResourceFormatter, kProgId_CService_ResourceFormatter,
       "CService_ResourceFormatter", "Apartment", path,
       {{"_CService_ResourceFormatter", IID__CService_ResourceFormatter, {}}}},
      {CLSID_JxMsgBox, kProgId_JxMsgBox, "JxMsgBox", "Apartment", path,
       {{"_JxMsgBox", IID__JxMsgBox, {}}}},
      {CLSID_ISysStart, kProgId_ISysStart, "ISysStart", "Apartment", path,
       {{"_ISysStart", IID__ISysStart, {}}}},
      {CLSID_clsTextToPic, kProgId_clsTextToPic, "clsTextToPic", "Apartment", path,
       {{"_clsTextToPic", IID__clsTextToPic, {}}}},
  };
  return s;
}

}  // namespace

PQ_EXPORT pqcom::HRESULT DllRegisterServer() { return pqcom::RegisterServerEntry(&Registration); }

PQ_EXPORT pqcom::HRESULT DllUnregisterServer() { return pqcom::UnregisterServerEntry(&Registration); }

PQ_EXPORT pqcom::HRESULT DllGetClassObject(const pqcom::CLSID& clsid, const pqcom::IID& iid,
                                           void** out) {
  // Maps class ids to factory functions; ResourceService and LocaleService are not listed, because
  // the factory only hands them out.
  static const pqcom::ServedClass classes[] = {
      {CLSID_ResourceServiceFactory, &pqcom::ClassFactory<ResourceServiceFactory>::Create},
      {CLSID_CService_ResourceFormatter, &pqcom::ClassFactory<CService_ResourceFormatter>::Create},
      {CLSID_JxMsgBox, &pqcom::ClassFactory<JxMsgBox>::Create},
      {CLSID_ISysStart, &pqcom::ClassFactory<ISysStart>::Create},
      {CLSID_clsTextToPic, &pqcom::ClassFactory<clsTextToPic>::Create},
  };
  return pqcom::GetClassObject(classes, clsid, iid, out);
}

PQ_EXPORT pqcom::HRESULT DllCanUnloadNow() { return pqcom::CanUnloadNow(); }
