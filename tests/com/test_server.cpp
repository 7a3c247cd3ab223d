// libPqBillComponent.so as hosts meet it: its exported entry points, registration into
// the registry, creation by program id in a process that has never seen the library,
// and unregistration.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <set>
#include <sstream>

#include "engine/PqBillComponent.h"
#include "platform/com/create_object.h"
#include "platform/com/registry.h"
#include "platform/com/server.h"
#include "registry_env.h"

using namespace pqcom;

namespace {

// Holds what RunCommand saw. status stays -1 when popen fails or the command does not end with a
// normal exit, and text holds only the command's standard output.
struct Output {
  int status = -1;
  std::string text;
};

// Runs the command through the shell with popen and reads its standard output in 512-byte chunks
// until fread returns 0. pclose then gives the wait status. WEXITSTATUS is taken only when
// WIFEXITED holds, so a command killed by a signal reports -1, the same as a failed popen.
Output RunCommand(const std::string& command) {
  Output out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[512];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.text.append(buf, n);
  int status = pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// realpath gives the absolute, resolved path of the library, or the configured path unchanged if
// it cannot be resolved. The registration test expects the registry to hold exactly this resolved
// form.
std::string LibraryPath() {
  char resolved[PATH_MAX];
  return realpath(PQ_COMPONENT_LIBRARY, resolved) ? resolved : PQ_COMPONENT_LIBRARY;
}

// The library, loaded once into the test process (and never unloaded, as hosts do).
void* Library() {
  // The function-local static makes dlopen run only on the first call. RTLD_NOW resolves every
  // symbol at load time, so a missing dependency fails here and not at a later call. A failed load
  // is cached as nullptr, which is why each test asserts on Library() before using it.
  static void* handle = dlopen(PQ_COMPONENT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  return handle;
}

// Casts whatever dlsym finds to the entry point's function type. Callers check both the library
// and the returned pointer before calling through it.
template <class Fn>
Fn EntryPoint(const char* name) {
  return reinterpret_cast<Fn>(dlsym(Library(), name));
}

TEST(ComponentLibrary, ExportsExactlyTheFourEntryPoints) {
  // nm prints one line per dynamic symbol, as address, type letter and name. --defined-only drops
  // symbols the library only imports.
  Output nm = RunCommand(std::string("nm -D --defined-only '") + PQ_COMPONENT_LIBRARY + "'");
  ASSERT_EQ(nm.status, 0) << nm.text;
  std::set<std::string> names;
  std::istringstream lines(nm.text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string address, type, name;
    // Lines that do not split into three fields are skipped and not counted.
    if (!(fields >> address >> type >> name)) continue;
    // The linker may leave a few local entries in the dynamic symbol table (lower-case
    // types); only global ones (upper case, or u for unique) are visible to other modules.
    if (std::isupper(static_cast<unsigned char>(type[0])) || type == "u") names.insert(name);
  }
  EXPECT_EQ(names, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject",
                                          "DllRegisterServer", "DllUnregisterServer"}));
  ASSERT_NE(Library(), nullptr) << dlerror();
  EXPECT_EQ(dlsym(Library(), "_Z6Modulev"), nullptr);  // Module(), an inner function
}

TEST(ComponentLibrary, FactoriesAndUnloading) {
  ASSERT_NE(Library(), nullptr) << dlerror();
  auto getClassObject = EntryPoint<DllGetClassObjectFn>("DllGetClassObject");
  auto canUnloadNow = EntryPoint<DllCanUnloadNowFn>("DllCanUnloadNow");
  ASSERT_TRUE(getClassObject && canUnloadNow);

  void* out = nullptr;
  // An interface id passed as a class id must be refused. With no objects or locks outstanding,
  // the library reports that it can be unloaded.
  EXPECT_EQ(getClassObject(IID__clsSingle, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(canUnloadNow(), S_OK);

  // For each class: get its factory, create one instance, and check that aggregation is refused.
  // The library must refuse to unload while the instance lives or while the server is locked, and
  // allow it again after the release or unlock.
  for (const CLSID& clsid : {CLSID_clsBillComponent, CLSID_clsBillNumber, CLSID_clsSingle}) {
    SCOPED_TRACE(clsid.ToString());
    ASSERT_EQ(getClassObject(clsid, IID_IClassFactory, &out), S_OK);
    // Attach takes over the reference that DllGetClassObject stored in out, without adding one, so
    // the ComPtr's release balances it.
    auto factory = ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(out));
    ComPtr<IDispatch> outer;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &out), S_OK);
    outer = ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(out));
    EXPECT_EQ(factory->CreateInstance(outer.get(), IID_IDispatch, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    // The factory is still held here, yet S_OK is expected. A live factory alone must not keep the
    // library loaded; only instances and LockServer do.
    outer.reset();
    EXPECT_EQ(canUnloadNow(), S_OK);
    factory->LockServer(true);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    factory->LockServer(false);
    EXPECT_EQ(canUnloadNow(), S_OK);
  }
}

using ComponentRegistration = RegistryEnv;

TEST_F(ComponentRegistration, RegisterCreateInAnotherProcessUnregister) {
  ASSERT_NE(Library(), nullptr) << dlerror();
  // Another library's entries, which must outlive the component's unregistration.
  ServerRegistration other;
  other.libraryPath = "/opt/other/libOther.so";
  // A second server registered first, whose entries later show that unregistering the component
  // removes only its own keys.
  other.classes.push_back({MakeGuid(0x0BADF00D, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}), "Other.clsOther",
                           "clsOther", "Apartment", other.libraryPath, {}});
  ASSERT_EQ(RegisterServer(other), S_OK);

  // A path with no library behind it fails with CO_E_ERRORINDLL.
  EXPECT_EQ(RegisterLibrary(dir_ + "/missing.so"), CO_E_ERRORINDLL);
  ASSERT_EQ(RegisterLibrary(PQ_COMPONENT_LIBRARY), S_OK);

  const std::string path = LibraryPath();
  // Each class lists every interface id it answers to, including older versions. All of them must
  // name the same interface and the same type library version.
  struct Class {
    const char* progId;
    CLSID clsid;
    const char* interfaceName;
    std::vector<IID> iids;
  } classes[] = {
      {kProgId_clsBillComponent, CLSID_clsBillComponent, "_clsBillComponent",
       {IID__clsBillComponent, IID__clsBillComponent_v2, IID__clsBillComponent_v1}},
      {kProgId_clsBillNumber, CLSID_clsBillNumber, "_clsBillNumber",
       {IID__clsBillNumber, IID__clsBillNumber_v1}},
      {kProgId_clsSingle, CLSID_clsSingle, "_clsSingle", {IID__clsSingle, IID__clsSingle_v1}},
  };
  // Snapshot of the registry file taken after registration. The reads below go to this copy, not
  // to the live registry functions.
  Registry r = Registry::Load(path_);
  for (const Class& c : classes) {
    SCOPED_TRACE(c.progId);
    EXPECT_EQ(ClsidFromProgId(c.progId), c.clsid);
    EXPECT_EQ(InprocServerOf(c.clsid), path);
    const std::string key = "CLSID\\" + c.clsid.ToString();
    EXPECT_EQ(r.Get(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(r.Get(key + "\\TypeLib"), LIBID_PqBillComponent.ToString());
    for (const IID& iid : c.iids) {
      EXPECT_EQ(r.Get("Interface\\" + iid.ToString()), c.interfaceName);
      EXPECT_EQ(r.Get("Interface\\" + iid.ToString() + "\\TypeLib", "Version"), "8.3");
    }
  }
  const std::string typeLib = "TypeLib\\" + LIBID_PqBillComponent.ToString() + "\\8.3";
  EXPECT_EQ(r.Get(typeLib), "PqBillComponent");
  EXPECT_EQ(r.Get(typeLib, "Locale"), "1033");
  EXPECT_EQ(r.Get("Server\\" + path, "FileVersion"), "8.61");
  EXPECT_EQ(r.Get("Server\\" + path, "ProductVersion"), "8.61");
  EXPECT_EQ(r.Get("Server\\" + path, "OLESelfRegister"), "True");

  // The host path is single-quoted for the shell. The host is a separate process that has never
  // loaded the library, so it can only reach the component through the registry entries written
  // above.
  const std::string host = std::string("'") + PQCOM_TEST_HOST + "' " + kProgId_clsBillComponent;
  Output created = RunCommand(host);
  EXPECT_EQ(created.status, 0) << created.text;
  EXPECT_EQ(created.text, "ConnectString=sqlite3://db=demo.db\nGetNumber=91\n");

  // After unregistering, the component's program ids resolve to nothing, and its name is gone from
  // the whole registry file. The other server's program id and path must still be there.
  ASSERT_EQ(UnregisterLibrary(PQ_COMPONENT_LIBRARY), S_OK);
  for (const Class& c : classes) EXPECT_FALSE(ClsidFromProgId(c.progId)) << c.progId;
  EXPECT_EQ(FileText().find("PqBillComponent"), std::string::npos) << FileText();
  EXPECT_EQ(ClsidFromProgId("Other.clsOther"), other.classes[0].clsid);
  EXPECT_EQ(InprocServerOf(other.classes[0].clsid), other.libraryPath);

  // The same host run now has to fail with exit status 3 and report the class as not registered.
  Output refused = RunCommand(host);
  EXPECT_EQ(refused.status, 3) << refused.text;
  EXPECT_NE(refused.text.find("error 429 "), std::string::npos) << refused.text;
  EXPECT_NE(refused.text.find("Class not registered"), std::string::npos) << refused.text;
}

}  // namespace
