/*
 * Locates, registers and drives the billing component for the command-line host. Library paths
 * come from the build-time constants when those files exist, otherwise from the directory of the
 * running program. EnsureRegistered compares each absolute path with the path the registry names
 * for a program id, and it registers only when they differ. The HostSession constructor runs that
 * check before creating the component by program id, then passes the component a login object
 * through the late-bound SetAuth call. ErrorMeaning turns error numbers into texts.
 */
#include "host/pqbill/HostSession.h"

#include <filesystem>

#include "engine/ModError.h"
#include "engine/PqBillComponent.h"
#include "platform/com/create_object.h"
#include "platform/com/registry.h"
#include "platform/db/connection.h"

namespace pqbill {

namespace {

// Resolves file against the directory of the running executable through /proc/self/exe; if that
// link cannot be read, the bare file name is returned unchanged.
std::string BesideProgram(const char* file) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return file;
  return (self.parent_path() / file).string();
}

// The build-time path wins only when a file exists there; otherwise the name is looked up beside
// the executable.
std::string Existing(const char* built, const char* file) {
  if (std::filesystem::exists(built)) return built;
  return BesideProgram(file);
}

}  // namespace

std::string ComponentLibraryPath() {
  return Existing(PQBILL_COMPONENT_LIBRARY, "libPqBillComponent.so");
}

std::string HostServicesLibraryPath() {
  return Existing(PQBILL_HOSTSERVICES_LIBRARY, "libPqHostServices.so");
}

void RegisterLibrary(const std::string& path, bool unregister) {
  const pqcom::HRESULT hr =
      unregister ? pqcom::UnregisterLibrary(path) : pqcom::RegisterLibrary(path);
  // A failed register or unregister call becomes a ComError with kCannotCreateObject and the path,
  // so a registration failure reaches callers as an exception.
  if (pqcom::Failed(hr))
    throw pqcom::ComError(pqcom::err::kCannotCreateObject,
                          std::string(unregister ? "unregistering " : "registering ") + path +
                              " failed");
}

void EnsureRegistered() {
  // Maps a program id to the server library path registered for its class id; an unknown program
  // id or a class with no in-process server gives "", which never equals an absolute path, so
  // registration follows.
  auto registeredPath = [](std::string_view progId) -> std::string {
    auto clsid = pqcom::ClsidFromProgId(progId);
    if (!clsid) return {};
    return pqcom::InprocServerOf(*clsid).value_or("");
  };
  // Paths are made absolute so the text comparison below is against a full path rather than one
  // relative to the current directory.
  const std::string component = std::filesystem::absolute(ComponentLibraryPath()).string();
  if (registeredPath(kProgId_clsBillComponent) != component) RegisterLibrary(component);
  const std::string services = std::filesystem::absolute(HostServicesLibraryPath()).string();
  // The host services library is checked only through its factory's program id; a match there is
  // taken to mean the whole library is registered.
  if (registeredPath("TextLocaleHub.ResourceServiceFactory") != services) RegisterLibrary(services);
}

HostSession::HostSession() {
  // Registration must come before CreateObject, because creation by program id goes through the
  // registry.
  EnsureRegistered();
  component_ = pqcom::CreateObject(kProgId_clsBillComponent);
  login_ = pqcom::MakeObject<pqhost::HostLogin>();
  login_->SetAccId("001");
  login_->SetInstallPath(std::filesystem::current_path().string());
  // The login object is wrapped as an IDispatch variant and passed by reference, as a late-bound
  // host passes it.
  pqcom::Variant login(static_cast<pqcom::IDispatch*>(login_.get()));
  Call("SetAuth", {pqcom::Variant::ByRef(&login)});
}

// args is taken by value, so the span given to CallMethod refers to this call's own copy;
// by-reference variants inside it still point at the caller's variables.
pqcom::Variant HostSession::Call(const std::string& member, std::vector<pqcom::Variant> args) {
  return pqcom::CallMethod(component_.get(), member, std::span<pqcom::Variant>(args));
}

bool HostSession::InitBill(const std::string& connect, const std::string& cardNumber) {
  // The card number sits in a local variant passed by reference so the component may write to it;
  // the value is not read back here.
  pqcom::Variant card(cardNumber);
  return Call("InitBill", {connect, pqcom::Variant::ByRef(&card)}).ToBool();
}

std::int32_t HostSession::LastError() { return Call("GetLastErrorA").ToLong(); }

// Known billing and database error numbers get fixed texts; any other number is passed on to the
// platform's standard error text.
std::string ErrorMeaning(std::int32_t number) {
  switch (number) {
    case billerr::kNoConnectOrBill: return "no connection string or card number";
    case billerr::kNoRule: return "the bill type has no numbering rule";
    case billerr::kNoPrefixValue: return "a prefix of the rule has no value in the document";
    case billerr::kPrefixNotConverted: return "a prefix value has no conversion; the value itself was used";
    case billerr::kNoMaxRow: return "the maximum scan returned no row";
    case billerr::kSerialTooLong: return "the serial is wider than the serial length";
    case billerr::kNoSerial: return "no serial could be issued";
    case billerr::kBasisNotDate: return "the value of the date serial basis is no date";
    case billerr::kLengthTooLarge: return "a length of the rule is too large";
    case pqdb::err::kConnectionFailed: return "the database cannot be opened or the connection failed";
    case pqdb::err::kStatementFailed: return "a statement of the database failed";
    case pqdb::err::kLockTimeout: return "a lock of the database could not be had in time";
    case pqdb::err::kConstraint: return "the database refused the write (a unique key or other constraint)";
    default: return pqcom::StandardErrorText(number);
  }
}

}  // namespace pqbill
