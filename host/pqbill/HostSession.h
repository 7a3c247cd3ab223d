// What pqbill does as the suite's host: make sure the component and the host services
// are registered, create the component by program id, hand it a login object, and call
// it by member name, as a late-bound host does.
#pragma once
#include <string>
#include <vector>

#include "host/login/HostLogin.h"
#include "platform/com/dispatch.h"

namespace pqbill {

class HostSession {
 public:
  // Registers the libraries when the registry does not name them yet, then creates
  // PqBillComponent.clsBillComponent and hands it the login object. Throws ComError.
  HostSession();

  pqcom::IDispatch* component() const { return component_.get(); }
  pqhost::HostLogin& login() { return *login_; }

  // Late-bound calls on the component.
  pqcom::Variant Call(const std::string& member, std::vector<pqcom::Variant> args = {});
  bool InitBill(const std::string& connect, const std::string& cardNumber);
  std::int32_t LastError();

 private:
  pqcom::ComPtr<pqcom::IDispatch> component_;
  pqcom::ComPtr<pqhost::HostLogin> login_;
};

// Registers the server library at path (its DllRegisterServer), or unregisters it.
void RegisterLibrary(const std::string& path, bool unregister = false);
// The paths of the two libraries this pqbill was built with (or found beside it).
std::string ComponentLibraryPath();
std::string HostServicesLibraryPath();
// Registers both when the registry does not name these very files yet.
void EnsureRegistered();

// The meaning of an error number the component records; "" for a number it does not know.
std::string ErrorMeaning(std::int32_t number);

}  // namespace pqbill
