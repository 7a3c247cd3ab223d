/*
 * Parses pqbill's "--" options and runs each command against the component through a HostSession.
 * Most commands first initialise the chosen bill type, then call component members by name. A
 * result that signals failure goes to ReportFailure, which prints the component's last error
 * number and its meaning on standard error. sync reads the VoucherHistory counters before and
 * after DataSynchronization so it can report which ones moved. setup scripts the login object
 * before calling SetupBill.
 */
#include "host/pqbill/Commands.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/pqbill/DocumentFiller.h"
#include "host/pqbill/HostSession.h"
#include "platform/db/connection.h"
#include "schema/account_database.h"

namespace pqbill {

// ---- options -------------------------------------------------------------------------

namespace {
// Switches take no value. Given twice, they still hold the single value "1", so Get returns "1"
// and Has sees them.
const char* const kSwitches[] = {"sample", "preview", "without-mts"};

bool IsSwitch(const std::string& name) {
  for (const char* s : kSwitches)
    if (name == s) return true;
  return false;
}
}  // namespace

Options::Options(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    // Any argument not starting with "--" is refused, wherever it appears.
    if (arg.rfind("--", 0) != 0) throw UsageError("unexpected argument '" + arg + "'");
    std::string name = arg.substr(2);
    if (IsSwitch(name)) {
      values_[name].assign(1, "1");
      continue;
    }
    // This check comes before the duplicate check, so a trailing "--db" reports the missing value
    // even when --db was given earlier.
    if (i + 1 >= argc) throw UsageError("option --" + name + " needs a value");
    // Only --value may repeat; each occurrence is appended in the order given.
    if (name != "value" && values_.count(name))
      throw UsageError("option --" + name + " is given twice");
    values_[name].push_back(argv[++i]);
  }
}

std::string Options::Get(const std::string& name, bool required) const {
  auto it = values_.find(name);
  if (it == values_.end()) {
    if (required) throw UsageError("option --" + name + " is required");
    return {};
  }
  // For the repeatable --value this is the last one given; All returns every occurrence.
  return it->second.back();
}

bool Options::Has(const std::string& name) const { return values_.count(name) != 0; }

const std::vector<std::string>& Options::All(const std::string& name) const {
  // The static empty vector lets All return a reference for an absent option without inserting
  // into values_.
  static const std::vector<std::string> none;
  auto it = values_.find(name);
  return it == values_.end() ? none : it->second;
}

// ---- commands ------------------------------------------------------------------------

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Prints the component's last error and returns the failure status. ownNumber, when the
// component recorded it, means ownMeaning for this command rather than its general meaning.
int ReportFailure(HostSession& host, const std::string& what, std::int32_t ownNumber = 0,
                  const std::string& ownMeaning = {}) {
  const std::int32_t number = host.LastError();
  // A number of 0 means nothing was recorded. Because of this early return, the default ownNumber
  // of 0 can never match below.
  if (number == 0) {
    std::fprintf(stderr, "pqbill: %s: no error number was recorded\n", what.c_str());
    return 1;
  }
  // The command's own meaning is used only when the numbers match. For example, Number passes
  // kInvalidProcedureCall with "the document description did not load"; any other number gets
  // ErrorMeaning's general text.
  const std::string meaning = number == ownNumber ? ownMeaning : ErrorMeaning(number);
  std::fprintf(stderr, "pqbill: %s: error %d%s%s\n", what.c_str(), number,
               meaning.empty() ? "" : ": ", meaning.c_str());
  return 1;
}

int InitBillOrFail(HostSession& host, const std::string& db, const std::string& card) {
  if (host.InitBill(db, card)) return 0;
  return ReportFailure(host, "bill type " + card);
}

int InitDb(const Options& o) {
  pqschema::CreateAccountDatabase(o.Get("db"), o.Has("sample"));
  // The name, not the connection string: that may hold a password.
  const std::string name = pqdb::Connection::Open(o.Get("db"))->DatabaseName();
  std::printf("created the account database %s%s\n", name.c_str(),
              o.Has("sample") ? " with the sample account" : "");
  return 0;
}

int Format(const Options& o) {
  HostSession host;
  if (int rc = InitBillOrFail(host, o.Get("db"), o.Get("bill"))) return rc;
  std::printf("%s\n", host.Call("GetBillFormat").ToText().c_str());
  return 0;
}

std::string IssueCode(HostSession& host, const std::string& document, bool preview,
                      bool withoutMts) {
  // The member name is chosen by --without-mts. The second argument is the negated --preview
  // switch, so a preview passes false.
  return host.Call(withoutMts ? "GetNumberWithOutMTS" : "GetNumber", {document, !preview}).ToText();
}

// The --value options as kind -> value; a kind named twice is refused.
std::map<std::string, std::string> DocumentValues(const Options& o) {
  std::map<std::string, std::string> values;
  for (const std::string& kv : o.All("value")) {
    auto eq = kv.find('=');
    if (eq == std::string::npos) throw UsageError("--value takes KIND=VALUE");
    const std::string kind = kv.substr(0, eq);
    // emplace fails on an existing key, so "--value A=1 --value A=2" is refused rather than
    // letting the last one win. Only the first '=' splits: "A=x=y" gives kind A and value "x=y".
    if (!values.emplace(kind, kv.substr(eq + 1)).second)
      throw UsageError("--value names the kind " + kind + " twice");
  }
  return values;
}

int Number(const Options& o) {
  // The values are parsed before the session starts, so a malformed --value fails as a usage error
  // before the database is touched.
  const std::map<std::string, std::string> values = DocumentValues(o);
  HostSession host;
  if (int rc = InitBillOrFail(host, o.Get("db"), o.Get("bill"))) return rc;
  std::string document;
  // --xml supplies a finished document description and its text is used as read, ignoring --value.
  // Otherwise the rule from GetBillFormat is filled with the values.
  if (o.Has("xml")) {
    document = ReadFile(o.Get("xml"));
  } else {
    document = FillDocument(host.Call("GetBillFormat").ToText(), values);
  }
  const std::string code = IssueCode(host, document, o.Has("preview"), o.Has("without-mts"));
  // An empty code is the failure signal here.
  if (code.empty())
    return ReportFailure(host, "no code", pqcom::err::kInvalidProcedureCall,
                         "the document description did not load");
  std::printf("%s\n", code.c_str());
  return 0;
}

// Every counter row by its identity and key, to tell what a synchronisation changed. The
// key tells rows apart where AutoId does not: a table made elsewhere may have an AutoId
// without default, left Null in the rows the component makes.
std::map<std::string, std::string> CounterRows(const std::string& db) {
  auto conn = pqdb::Connection::Open(db);
  pqdb::Recordset rs = conn->Query(
      "SELECT AutoId, CardNumber, iRdFlagSeed, cContent, cSeed, cNumber FROM VoucherHistory");
  std::map<std::string, std::string> rows;
  for (; !rs.IsEOF(); rs.MoveNext()) {
    std::string id;
    // A Null column becomes "\x1e" and every column ends with "\x1f". This keeps a Null apart from
    // an empty text, and ("ab","c") apart from ("a","bc").
    for (const char* column : {"AutoId", "CardNumber", "iRdFlagSeed", "cContent", "cSeed"}) {
      const pqcom::Variant value = rs.Field(column);
      (id += value.IsNull() ? "\x1e" : value.ToTextOr()) += '\x1f';
    }
    rows[id] = rs.Field("cNumber").ToTextOr();
  }
  return rows;
}

int Sync(const Options& o) {
  HostSession host;
  const std::string db = o.Get("db"), card = o.Get("bill");
  if (int rc = InitBillOrFail(host, db, card)) return rc;
  // Without the value the counter of the empty key would be compared, not the document's.
  const std::string basis = ReadSerialBasis(host.Call("GetBillFormat").ToText());
  if (!basis.empty() && !o.Has("seed"))
    throw UsageError("bill type " + card + " counts by " + basis +
                     ": give the document's value with --seed");
  // The snapshot is taken just before the call, so only changes made around it can show up.
  const auto before = CounterRows(db);
  // --seed and --where are optional and are passed as empty strings when absent.
  const bool ok = host.Call("DataSynchronization", {o.Get("table"), o.Get("field"), o.Get("code"),
                                                    o.Get("seed", false), o.Get("where", false)})
                      .ToBool();
  if (!ok)
    return ReportFailure(host, "synchronisation failed", pqcom::err::kInvalidProcedureCall,
                         "a table or column name is not a plain name, or the condition is not "
                         "one condition");
  // A counter that did not move was not raised: counters only go up. One that moved was
  // raised by this call or advanced by requests of other processes meanwhile, or both;
  // the component answers True either way, so the report says what moved, not who.
  bool moved = false;
  for (const auto& [id, number] : CounterRows(db)) {
    auto old = before.find(id);
    // Rows with an unchanged number are skipped. Only rows present after the call are walked, so a
    // row that disappeared is not reported.
    if (old != before.end() && old->second == number) continue;
    if (old == before.end())
      std::printf("new counter row at %s", number.c_str());
    else
      std::printf("counter moved from %s to %s", old->second.c_str(), number.c_str());
    std::printf(" during the synchronisation (raised by it, or by requests meanwhile)\n");
    moved = true;
  }
  if (!moved) std::printf("counter not raised: it is already at or above the codes in use\n");
  return 0;
}

int Setup(const Options& o) {
  HostSession host;
  if (o.Has("refuse")) {
    // With --refuse, any claim of task AS034Q answers False, and ShareString returns the given
    // text.
    host.login().SetTaskAnswer("AS034Q", false);
    host.login().SetShareString(o.Get("refuse"));
  }
  // ConnectString is set before SetupBill, whose --bill is optional and passed as empty when
  // absent.
  pqcom::PutProperty(host.component(), "ConnectString", o.Get("db"));
  host.Call("SetupBill", {o.Get("bill", false)});
  return 0;
}

int Register(bool unregister) {
  // Both libraries are registered by absolute path; the message prints the paths as configured.
  RegisterLibrary(std::filesystem::absolute(ComponentLibraryPath()).string(), unregister);
  RegisterLibrary(std::filesystem::absolute(HostServicesLibraryPath()).string(), unregister);
  std::printf("%s %s and %s\n", unregister ? "unregistered" : "registered",
              ComponentLibraryPath().c_str(), HostServicesLibraryPath().c_str());
  return 0;
}

}  // namespace

int RunDemo(const Options& o);

int RunCommand(const std::string& command, const Options& options, int, char**) {
  if (command == "demo") return RunDemo(options);
  if (command == "init-db") return InitDb(options);
  if (command == "format") return Format(options);
  if (command == "number") return Number(options);
  if (command == "sync") return Sync(options);
  if (command == "setup") return Setup(options);
  if (command == "register") return Register(false);
  if (command == "unregister") return Register(true);
  // An unknown command throws UsageError instead of returning a status.
  throw UsageError("unknown command '" + command + "'");
}

}  // namespace pqbill
