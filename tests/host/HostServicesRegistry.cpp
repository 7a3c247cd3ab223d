/*
 * Gives each test a registry and environment variables of its own, and calls the registration
 * entry points of the host services library. TempRegistry makes a unique folder under the process
 * temp folder and points PQCOM_REGISTRY at a file in it through a ScopedEnv. Its destructor
 * restores that variable and then deletes the folder. ScopedEnv keeps the variable's earlier
 * value, or the fact that it was unset, and puts it back on destruction.
 */
#include "HostServicesRegistry.h"
#include "tests/support/temp_dir.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace pqtest {

namespace {

int CallEntryPoint(const char* name) {
  // RTLD_NOW resolves every symbol at load time, so a library with an unresolved dependency fails
  // here with dlerror's text instead of failing later inside a call.
  void* lib = dlopen(PQ_HOST_SERVICES_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!lib) throw std::runtime_error(dlerror());
  auto fn = reinterpret_cast<int (*)()>(dlsym(lib, name));
  if (!fn) throw std::runtime_error(std::string("no entry point ") + name);
  // Left loaded, as CreateObject leaves every library it loads.
  return fn();
}

}  // namespace

TempRegistry::TempRegistry() {
  std::string templ = pqtest::ProcessTempDir() + "/registry-XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX of templ in place, which is why it is given templ.data().
  // If it fails, no TempRegistry is ever left without its folder.
  if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary folder");
  dir_ = templ;
  path_ = dir_ + "/registry";
  env_.emplace("PQCOM_REGISTRY", path_);
}

TempRegistry::~TempRegistry() {
  // The variable is restored before the folder it names is removed.
  env_.reset();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ec);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // An unset variable leaves old_ empty, so the destructor removes the variable again. A variable
  // that was set to an empty text is put back as empty.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

// RegisteredHostServices::SetUp requires a result of 0.
int RegisterHostServices() { return CallEntryPoint("DllRegisterServer"); }
int UnregisterHostServices() { return CallEntryPoint("DllUnregisterServer"); }

}  // namespace pqtest
