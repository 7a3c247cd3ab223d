// The registry: which library serves which class, under which program id.
//
// It is one plain text file, shared by every library and host of the user. Its path is
// the environment variable PQCOM_REGISTRY, else $XDG_CONFIG_HOME/pqcom/registry, else
// ~/.config/pqcom/registry.
//
// File format, one item a line:
//   # comment
//   [CLSID\{09A8ADF2-5614-448B-8919-342116B8EFC3}\InprocServer32]
//   @ = /usr/lib/libPqBillComponent.so
//   ThreadingModel = Apartment
// A "[key]" line opens a key (its parts separated by backslashes); the "name = value"
// lines below it are the key's values, "@" being the key's default value. Keys and value
// names compare without regard to ASCII letter case. In keys, names and values the
// characters % [ ] = CR LF are written as %25 %5B %5D %3D %0D %0A, and so are blanks
// and tabs at either end (%20 %09); everything else, UTF-8 included, stands as it is.
// Lines that fit none of these forms are kept as they are but carry no meaning.
//
// Writing rewrites the whole file into a temporary file beside it and renames that over
// the old one, so a reader sees either the old or the new file, never a part. Writers
// hold an exclusive flock on "<path>.lock" from reading to renaming, so two processes
// registering at the same time do not lose each other's entries.
//
// What a server registers (see RegisterServer):
//   [TypeLib\{libid}\<major>.<minor>]          @ = type library name; Locale; Path
//   [Server\<library path>]                    @ = type library name; FileVersion;
//                                              ProductVersion; OLESelfRegister
//   [CLSID\{clsid}]                            @ = class name
//   [CLSID\{clsid}\InprocServer32]             @ = library path; ThreadingModel
//   [CLSID\{clsid}\ProgID]                     @ = program id
//   [CLSID\{clsid}\TypeLib]                    @ = {libid}
//   [<program id>]                             @ = class name
//   [<program id>\CLSID]                       @ = {clsid}
//   [Interface\{iid}]                          @ = interface name
//   [Interface\{iid}\TypeLib]                  @ = {libid}; Version
// An earlier identifier of an interface is registered like the current one, under the
// same interface name, with "Current = {iid of the current identifier}".
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/guid.h"
#include "platform/com/result.h"

namespace pqcom {

// The registry file this process uses.
std::string RegistryPath();

// One interface of a class: its name, its current identifier and the identifiers of its
// earlier versions, answered with the current interface.
struct InterfaceRegistration {
  std::string name;
  IID iid;
  std::vector<IID> earlier;
};

struct ClassRegistration {
  CLSID clsid;
  std::string progId;
  std::string name;
  std::string threadingModel = "Apartment";
  std::string libraryPath;  // absolute path of the library that serves the class
  std::vector<InterfaceRegistration> interfaces;
};

// A library that registers itself: its type library (left out when typeLibName is
// empty), its version and its classes.
struct ServerRegistration {
  std::string libraryPath;
  GUID typeLibId;
  std::string typeLibName;
  std::uint16_t typeLibMajor = 1;
  std::uint16_t typeLibMinor = 0;
  std::uint32_t typeLibLocale = 0;
  std::string fileVersion;
  std::string productVersion;
  bool selfRegister = true;
  std::vector<ClassRegistration> classes;
};

// Writes the server's keys (replacing keys of the same name) and keeps every other key.
// S_OK, or SELFREG_E_CLASS when the registry cannot be read or written.
HRESULT RegisterServer(const ServerRegistration& server);

// Removes the values RegisterServer writes for this server, each only where the registry
// still holds exactly that value, and then the keys left empty. The keys of a class whose
// InprocServer32 names another library are left alone altogether, so entries that another
// library wrote over this one's stay. S_OK also when nothing was registered;
// SELFREG_E_CLASS when the registry cannot be read or written.
HRESULT UnregisterServer(const ServerRegistration& server);

// Lookups for hosts; nullopt when the registry (or the file) does not have the entry.
std::optional<CLSID> ClsidFromProgId(std::string_view progId);
std::optional<std::string> InprocServerOf(const CLSID& clsid);

// A registry file in memory. Most callers need only the functions above.
class Registry {
 public:
  // The file's content; an empty registry when the file does not exist. Throws
  // std::system_error when it exists but cannot be read.
  static Registry Load(const std::string& path);
  // Reads the file under the exclusive lock, lets edit change it, and writes it back
  // atomically before the lock is released. Throws std::system_error on an I/O failure.
  template <class Edit>
  static void Update(const std::string& path, Edit edit);

  // A value of a key ("@" or "" for the default value); nullopt when it is not there.
  std::optional<std::string> Get(std::string_view key, std::string_view name = "@") const;
  bool HasKey(std::string_view key) const;
  // The names of the key's values, in file order.
  std::vector<std::string> ValueNames(std::string_view key) const;
  // Sets a value, creating the key at the end when needed.
  void Set(std::string_view key, std::string_view name, std::string_view value);
  // Removes a value; true when it was there.
  bool Remove(std::string_view key, std::string_view name);
  // Removes a key with all its values (not the keys below it).
  void RemoveKey(std::string_view key);

  std::string Serialize() const;
  static Registry Parse(std::string_view text);

 private:
  // A line below a key: a value, or (raw) a comment or unreadable line kept as it stood.
  struct Line {
    std::string name;
    std::string value;
    bool raw = false;
  };
  struct Key {
    std::string name;
    std::vector<Line> lines;
  };
  Key* FindKey(std::string_view key);
  const Key* FindKey(std::string_view key) const;

  std::vector<std::string> headLines_;  // comments and blank lines before the first key
  std::vector<Key> keys_;

  static void Write(const std::string& path, const Registry& registry);
  friend class RegistryUpdate;
};

// The locked read-modify-write behind Registry::Update.
class RegistryUpdate {
 public:
  explicit RegistryUpdate(const std::string& path);
  ~RegistryUpdate();
  RegistryUpdate(const RegistryUpdate&) = delete;
  RegistryUpdate& operator=(const RegistryUpdate&) = delete;
  Registry& registry() { return registry_; }
  void Commit();

 private:
  std::string path_;
  int lockFd_ = -1;
  Registry registry_;
};

template <class Edit>
void Registry::Update(const std::string& path, Edit edit) {
  RegistryUpdate update(path);
  edit(update.registry());
  update.Commit();
}

}  // namespace pqcom
