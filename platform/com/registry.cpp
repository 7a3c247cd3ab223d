/*
 * Keeps the registry as a text file of [key] headers and name = value lines. Parse and Serialize
 * convert between text and keys, keeping comments and unrecognised lines verbatim so a rewrite
 * preserves them; Get, Set and Remove match keys and names without regard to case, an empty name
 * meaning the default value "@". Load and Write read and replace the file, and RegistryUpdate
 * holds an exclusive lock on a companion .lock file from load to its end. RegisterServer and
 * UnregisterServer compute the keys a server owns and apply them through Registry::Update; the
 * lookups read the current file to go from program id to class to library path.
 */
#include "platform/com/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/com/dispatch_object.h"
#include "platform/text/blanks.h"

namespace pqcom {

// ---- where the file is ----------------------------------------------------------------

namespace {

std::string EnvOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// HOME first, then the password database, then the root folder, so a path can be built even with
// neither.
std::string HomeDirectory() {
  std::string home = EnvOr("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

}  // namespace

// Precedence: PQCOM_REGISTRY as a whole path, then an absolute XDG_CONFIG_HOME plus
// "/pqcom/registry", then "~/.config/pqcom/registry".
std::string RegistryPath() {
  if (std::string p = EnvOr("PQCOM_REGISTRY"); !p.empty()) return p;
  // A relative XDG_CONFIG_HOME is invalid and to be ignored.
  if (std::string x = EnvOr("XDG_CONFIG_HOME"); !x.empty() && x.front() == '/')
    return x + "/pqcom/registry";
  return HomeDirectory() + "/.config/pqcom/registry";
}

// ---- text form ------------------------------------------------------------------------

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// What lines, names and values are trimmed of: spaces and tabs, and a carriage return a
// line end left. The writer escapes every one of these that belongs to a name or value.
constexpr std::string_view kLineBlanks = " \t\r";

void AppendHex(std::string& out, unsigned char c) {
  static const char digits[] = "0123456789ABCDEF";
  out += '%';
  out += digits[c >> 4];
  out += digits[c & 15];
}

// Escapes percent, brackets, equals, CR and LF anywhere, and a space or tab only as first or last
// character, since Parse trims those; " a=b" becomes "%20a%3Db".
std::string Escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool atEnd = i == 0 || i + 1 == s.size();
    if (c == '%' || c == '[' || c == ']' || c == '=' || c == '\r' || c == '\n' ||
        (atEnd && IsBlank(c)))
      AppendHex(out, static_cast<unsigned char>(c));
    else
      out += c;
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A percent not followed by two hex digits is kept literally; digits of either case are decoded.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// An empty name stands for the default value, so Set(key, "", v) and Get(key, "@") reach the same
// line.
std::string_view DefaultName(std::string_view name) { return name.empty() ? "@" : name; }

}  // namespace

// Splits on LF. A trimmed line wrapped in brackets opens a key; a line with an equals sign, a
// non-blank name and no leading '#' or ';' is a value; anything else is kept as a raw line.
Registry Registry::Parse(std::string_view text) {
  Registry r;
  Key* current = nullptr;  // a key named twice collects the lines of both headers
  while (!text.empty()) {
    std::size_t eol = text.find('\n');
    std::string_view raw = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    // The CR of a CRLF ending goes before trimming, so a raw line keeps no stray CR either.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    std::string_view line = pqtext::TrimBlanks(raw, kLineBlanks);
    if (line.empty()) continue;  // the writer puts its own blank lines between keys
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      std::string name = Unescape(line.substr(1, line.size() - 2));
      // Keys match without regard to case, so a later "[clsid\x]" adds to an earlier "[CLSID\x]"
      // rather than making a second key.
      current = r.FindKey(name);
      if (!current) {
        r.keys_.push_back({std::move(name), {}});
        current = &r.keys_.back();
      }
      continue;
    }
    const std::size_t eq = line.find('=');
    // "=v", with nothing before the equals sign, is not a value and stays raw.
    const bool isValue = line.front() != '#' && line.front() != ';' && eq != std::string_view::npos &&
                         !pqtext::TrimBlanks(line.substr(0, eq), kLineBlanks).empty();
    Line item;
    if (isValue) {
      item.name = Unescape(pqtext::TrimBlanks(line.substr(0, eq), kLineBlanks));
      item.value = Unescape(pqtext::TrimBlanks(line.substr(eq + 1), kLineBlanks));
    } else {
      item.raw = true;
      // Raw lines keep their untrimmed text, so Serialize writes them back exactly as read.
      item.value = std::string(raw);
    }
    if (!current) {
      // Before the first key only comments mean something; a value there has no key.
      r.headLines_.push_back(std::string(raw));
      continue;
    }
    Key& key = *current;
    Line* same = nullptr;
    // Raw lines have no name and are never matched.
    if (!item.raw)
      for (Line& l : key.lines)
        if (!l.raw && EqualsNoCase(l.name, item.name)) same = &l;
    if (same)
      same->value = std::move(item.value);  // a value named twice: the later line wins
    else
      key.lines.push_back(std::move(item));
  }
  return r;
}

// Head lines come first, then each key, preceded by a blank line unless nothing has been written
// yet. Names and values are escaped and written as "name = value", so Parse's trimming and
// unescaping give them back unchanged.
std::string Registry::Serialize() const {
  std::string out;
  for (const std::string& l : headLines_) out += l + "\n";
  for (const Key& k : keys_) {
    if (!out.empty()) out += "\n";
    out += "[" + Escape(k.name) + "]\n";
    for (const Line& l : k.lines) {
      if (l.raw)
        out += l.value + "\n";
      else
        out += Escape(l.name) + " = " + Escape(l.value) + "\n";
    }
  }
  return out;
}

// ---- keys and values ------------------------------------------------------------------

Registry::Key* Registry::FindKey(std::string_view key) {
  for (Key& k : keys_)
    if (EqualsNoCase(k.name, key)) return &k;
  return nullptr;
}

const Registry::Key* Registry::FindKey(std::string_view key) const {
  for (const Key& k : keys_)
    if (EqualsNoCase(k.name, key)) return &k;
  return nullptr;
}

std::optional<std::string> Registry::Get(std::string_view key, std::string_view name) const {
  name = DefaultName(name);
  if (const Key* k = FindKey(key))
    for (const Line& l : k->lines)
      if (!l.raw && EqualsNoCase(l.name, name)) return l.value;
  return std::nullopt;
}

bool Registry::HasKey(std::string_view key) const { return FindKey(key) != nullptr; }

std::vector<std::string> Registry::ValueNames(std::string_view key) const {
  std::vector<std::string> names;
  if (const Key* k = FindKey(key))
    for (const Line& l : k->lines)
      if (!l.raw) names.push_back(l.name);
  return names;
}

// Creates a missing key at the end; an existing value is replaced in place, keeping its position
// and the spelling of its name; a new name is appended.
void Registry::Set(std::string_view key, std::string_view name, std::string_view value) {
  name = DefaultName(name);
  Key* k = FindKey(key);
  if (!k) {
    keys_.push_back({std::string(key), {}});
    k = &keys_.back();
  }
  for (Line& l : k->lines) {
    if (!l.raw && EqualsNoCase(l.name, name)) {
      l.value = std::string(value);
      return;
    }
  }
  k->lines.push_back({std::string(name), std::string(value), false});
}

// Parse and Set keep at most one line per name, so removing the first match removes the value;
// returns whether one was found.
bool Registry::Remove(std::string_view key, std::string_view name) {
  name = DefaultName(name);
  Key* k = FindKey(key);
  if (!k) return false;
  for (auto it = k->lines.begin(); it != k->lines.end(); ++it) {
    if (!it->raw && EqualsNoCase(it->name, name)) {
      k->lines.erase(it);
      return true;
    }
  }
  return false;
}

// Removes every key of that name, raw lines included.
void Registry::RemoveKey(std::string_view key) {
  std::erase_if(keys_, [&](const Key& k) { return EqualsNoCase(k.name, key); });
}

// ---- the file -------------------------------------------------------------------------

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void WriteAll(int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot write " + path);
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

// A missing file reads as an empty registry; any other failure to open or read throws
// system_error, and interrupted reads are retried.
Registry Registry::Load(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Registry();
    ThrowErrno("cannot open " + path);
  }
  std::string text;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close may overwrite errno, so the read's error is saved for the exception.
      int saved = errno;
      ::close(fd);
      errno = saved;
      ThrowErrno("cannot read " + path);
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return Parse(text);
}

// Writes to "<path>.tmp.<pid>", syncs, closes and renames it over path, so a reader sees either
// the old file or the new one whole. On any failure the temporary file is removed and the old file
// is left untouched.
void Registry::Write(const std::string& path, const Registry& registry) {
  const std::string temp = path + ".tmp." + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ThrowErrno("cannot create " + temp);
  try {
    WriteAll(fd, registry.Serialize(), temp);
    if (::fsync(fd) != 0) ThrowErrno("cannot write " + temp);
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  if (::close(fd) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    ThrowErrno("cannot write " + temp);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    ThrowErrno("cannot replace " + path);
  }
  // The rename lasts through a crash only once the folder itself is on disk.
  std::string folder = std::filesystem::path(path).parent_path().string();
  // Failing to open or sync the folder is ignored: the file has already been replaced.
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Creates the folders, opens "<path>.lock" and waits for an exclusive flock before loading, so
// processes that use this class run their load, change and commit one after another. If loading
// throws, the constructor closes the descriptor itself, since the destructor will not run.
RegistryUpdate::RegistryUpdate(const std::string& path) : path_(path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) throw std::system_error(ec, "cannot create " + parent.string());
  }
  const std::string lockPath = path + ".lock";
  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd_ < 0) ThrowErrno("cannot open " + lockPath);
  // flock blocks until the holder lets go; a wait cut short by a signal is retried.
  while (::flock(lockFd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int saved = errno;
    ::close(lockFd_);
    errno = saved;
    ThrowErrno("cannot lock " + lockPath);
  }
  try {
    registry_ = Registry::Load(path_);
  } catch (...) {
    ::close(lockFd_);
    throw;
  }
}

RegistryUpdate::~RegistryUpdate() {
  if (lockFd_ >= 0) ::close(lockFd_);  // closing the descriptor drops the lock
}

// Writing does not release the lock; that happens only when the object is destroyed.
void RegistryUpdate::Commit() { Registry::Write(path_, registry_); }

// ---- servers --------------------------------------------------------------------------

namespace {

struct KeyEntries {
  std::string key;
  std::vector<std::pair<std::string, std::string>> values;
  const ClassRegistration* owner = nullptr;  // the class whose keys these are, if any
};

// Major 1, minor 0 gives "1.0".
std::string VersionText(const ServerRegistration& s) {
  return std::to_string(s.typeLibMajor) + "." + std::to_string(s.typeLibMinor);
}

// Each entry is a key and the values the server writes there. TypeLib keys and links appear only
// when typeLibName is set; the Server key only when it has at least one value. Each class adds its
// CLSID, InprocServer32, ProgID keys when progId is set, and one Interface key per current and
// earlier IID, an earlier one pointing through Current to the current IID. owner marks class
// entries so unregistering can skip a class another library has taken.
std::vector<KeyEntries> EntriesOf(const ServerRegistration& s) {
  std::vector<KeyEntries> out;
  const bool withTypeLib = !s.typeLibName.empty();
  const std::string libid = s.typeLibId.ToString();
  if (withTypeLib) {
    out.push_back({"TypeLib\\" + libid + "\\" + VersionText(s),
                   {{"@", s.typeLibName},
                    {"Locale", std::to_string(s.typeLibLocale)},
                    {"Path", s.libraryPath}},
                   nullptr});
  }
  KeyEntries server{"Server\\" + s.libraryPath, {}, nullptr};
  if (withTypeLib) server.values.push_back({"@", s.typeLibName});
  if (!s.fileVersion.empty()) server.values.push_back({"FileVersion", s.fileVersion});
  if (!s.productVersion.empty()) server.values.push_back({"ProductVersion", s.productVersion});
  if (s.selfRegister) server.values.push_back({"OLESelfRegister", "True"});
  if (!server.values.empty()) out.push_back(std::move(server));

  for (const ClassRegistration& c : s.classes) {
    const std::string clsKey = "CLSID\\" + c.clsid.ToString();
    out.push_back({clsKey, {{"@", c.name}}, &c});
    out.push_back({clsKey + "\\InprocServer32",
                   {{"@", c.libraryPath}, {"ThreadingModel", c.threadingModel}},
                   &c});
    if (!c.progId.empty()) {
      out.push_back({clsKey + "\\ProgID", {{"@", c.progId}}, &c});
      out.push_back({c.progId, {{"@", c.name}}, &c});
      out.push_back({c.progId + "\\CLSID", {{"@", c.clsid.ToString()}}, &c});
    }
    if (withTypeLib) out.push_back({clsKey + "\\TypeLib", {{"@", libid}}, &c});
    for (const InterfaceRegistration& i : c.interfaces) {
      auto add = [&](const IID& iid, bool earlier) {
        const std::string key = "Interface\\" + iid.ToString();
        KeyEntries e{key, {{"@", i.name}}, &c};
        if (earlier) e.values.push_back({"Current", i.iid.ToString()});
        out.push_back(std::move(e));
        if (withTypeLib)
          out.push_back({key + "\\TypeLib", {{"@", libid}, {"Version", VersionText(s)}}, &c});
      };
      add(i.iid, false);
      for (const IID& old : i.earlier) add(old, true);
    }
  }
  return out;
}

// A class whose InprocServer32 names another library now belongs to that library.
bool TakenOver(const Registry& r, const ClassRegistration& c) {
  // A class with no InprocServer32 value is not taken over.
  auto path = r.Get("CLSID\\" + c.clsid.ToString() + "\\InprocServer32");
  return path && *path != c.libraryPath;
}

}  // namespace

// For each key, names this server no longer writes are removed first and then its values are set,
// so re-registering drops stale values and leaves other keys and raw lines alone. Any
// std::exception becomes SELFREG_E_CLASS.
HRESULT RegisterServer(const ServerRegistration& server) {
  try {
    const std::vector<KeyEntries> entries = EntriesOf(server);
    Registry::Update(RegistryPath(), [&](Registry& r) {
      for (const KeyEntries& e : entries) {
        // ValueNames returns a copy, so Remove can change the key's lines during this loop.
        for (const std::string& name : r.ValueNames(e.key)) {
          bool keep = false;
          for (const auto& value : e.values) keep = keep || EqualsNoCase(value.first, name);
          if (!keep) r.Remove(e.key, name);
        }
        for (const auto& [name, value] : e.values) r.Set(e.key, name, value);
      }
    });
    return S_OK;
  } catch (const std::exception&) {
    return SELFREG_E_CLASS;
  }
}

// Classes taken over by another library are found first, and every key they own is skipped.
// Elsewhere a value is removed only while it still equals what this server would write, and a key
// left with no values is then deleted; if a class's InprocServer32 now names another library, all
// of that class's keys stay.
HRESULT UnregisterServer(const ServerRegistration& server) {
  try {
    const std::vector<KeyEntries> entries = EntriesOf(server);
    Registry::Update(RegistryPath(), [&](Registry& r) {
      std::vector<const ClassRegistration*> skipped;
      for (const ClassRegistration& c : server.classes)
        if (TakenOver(r, c)) skipped.push_back(&c);
      for (const KeyEntries& e : entries) {
        if (e.owner && std::find(skipped.begin(), skipped.end(), e.owner) != skipped.end())
          continue;
        for (const auto& [name, value] : e.values)
          if (r.Get(e.key, name) == value) r.Remove(e.key, name);
        // A key holding only raw lines counts as empty and is deleted with them.
        if (r.HasKey(e.key) && r.ValueNames(e.key).empty()) r.RemoveKey(e.key);
      }
    });
    return S_OK;
  } catch (const std::exception&) {
    return SELFREG_E_CLASS;
  }
}

// ---- lookups --------------------------------------------------------------------------

namespace {

// Only an unreadable file is absorbed, so a lookup reports "not registered"; other exceptions
// still propagate.
std::optional<Registry> LoadCurrent() {
  try {
    return Registry::Load(RegistryPath());
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

}  // namespace

// The default value of "<progId>\CLSID" is parsed as a GUID; an empty id, a missing key or text
// that does not parse all give nullopt.
std::optional<CLSID> ClsidFromProgId(std::string_view progId) {
  if (progId.empty()) return std::nullopt;
  auto r = LoadCurrent();
  if (!r) return std::nullopt;
  auto text = r->Get(std::string(progId) + "\\CLSID");
  if (!text) return std::nullopt;
  return GUID::Parse(*text);
}

std::optional<std::string> InprocServerOf(const CLSID& clsid) {
  auto r = LoadCurrent();
  if (!r) return std::nullopt;
  auto path = r->Get("CLSID\\" + clsid.ToString() + "\\InprocServer32");
  // An empty library path counts as not registered.
  if (!path || path->empty()) return std::nullopt;
  return path;
}

}  // namespace pqcom
