// pqbill as a user runs it: the demo twice on one account, and the commands' exit codes
// and error lines on a fresh and on a sample account. Each test works in a folder of its
// own with a registry of its own (PQCOM_REGISTRY), as a user's first run would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/text/width.h"
#include "tests/support/temp_dir.h"

// environ is passed to posix_spawn, so pqbill inherits PQCOM_REGISTRY and any other variables the
// test sets in this process.
extern char** environ;

namespace {

// status stays -1 when the spawn fails or the child does not exit normally.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// When the file cannot be opened, nothing is read and the result is empty.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Pqbill : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static counter gives each test in the process a folder of its own: pqbill-1, pqbill-2
    // and so on. The folders are left in place after the test.
    static int test = 0;
    dir_ = pqtest::ProcessTempDir() + "/pqbill-" + std::to_string(++test);
    std::filesystem::create_directories(dir_);
    // The variable is set in this process so that every spawned pqbill inherits it. TearDown
    // removes it.
    setenv("PQCOM_REGISTRY", (dir_ + "/registry").c_str(), 1);
  }
  void TearDown() override { unsetenv("PQCOM_REGISTRY"); }

  // Runs pqbill with the arguments in the test's folder.
  Outcome Pqb(std::vector<std::string> args) {
    // The program path becomes argv[0], and posix_spawn also runs that path as the file.
    args.insert(args.begin(), PQBILL_PROGRAM);
    std::vector<char*> argv;
    // The a.data() pointers stay valid only because args is not changed again before the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = dir_ + "/stdout", err = dir_ + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input reads from /dev/null, so a child that asks for input sees end of file instead
    // of waiting.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Changing into the test folder makes relative paths given to pqbill, such as "acc" or
    // "broken.xml", resolve inside it.
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    pid_t pid = -1;
    Outcome run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      // The wait is repeated until it reports the child, for example after it is interrupted by a
      // signal.
      while (waitpid(pid, &status, 0) < 0) {
      }
      // A child ended by a signal gives -1, the same as a failed spawn.
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
  }

  // A new account database in the test's folder, with or without the sample account.
  std::string Account(bool sample) {
    // The fresh and the sample account live in separate folders, so one test could create both.
    const std::string folder = dir_ + (sample ? "/sample" : "/fresh");
    std::filesystem::create_directories(folder);
    const std::string db = "sqlite3://db=" + folder + "/PQDATA_001_2026.db";
    std::vector<std::string> args{"init-db", "--db", db};
    if (sample) args.push_back("--sample");
    // The check is an EXPECT and not an ASSERT because this helper returns a value. A failed init
    // is reported, and the test goes on with the connection string.
    EXPECT_EQ(Pqb(args).status, 0);
    return db;
  }

  std::string dir_;
};

// The codes of the demo's table: card -> the "issued" column.
std::map<std::string, std::string> IssuedByCard(const std::string& out) {
  // The table begins after the heading line that starts with "card " and ends at the next empty
  // line. Each row is keyed by its first word. For example, "CM name XS00001 XS00001, XS00002"
  // maps CM to "XS00001, XS00002", the text after the last space before the first comma.
  std::map<std::string, std::string> issued;
  std::istringstream lines(out);
  bool table = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("card ", 0) == 0) {
      table = true;
      continue;
    }
    if (!table || line.empty()) {
      // An empty line turns table off, and a line outside the table leaves it off. Only a new
      // "card " heading turns it on again.
      table = table && !line.empty();
      continue;
    }
    const auto cut = line.find_last_of(' ', line.find(','));
    issued[line.substr(0, line.find(' '))] = line.substr(cut + 1);
  }
  return issued;
}

TEST_F(Pqbill, DemoTwiceOnOneAccountGoesOnWithTheCounters) {
  // The path "acc" is relative to the test folder, so both runs use the same account.
  const Outcome first = Pqb({"demo", "--dir", "acc"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("Created the sample account"), std::string::npos);
  const Outcome second = Pqb({"demo", "--dir", "acc"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("Using the sample account"), std::string::npos);
  // Any "(error" in the output marks a step of the demo that failed even though the exit status
  // was 0.
  EXPECT_EQ(first.out.find("(error"), std::string::npos) << first.out;
  EXPECT_EQ(second.out.find("(error"), std::string::npos) << second.out;

  // The columns line up on the screen: the preview and the first code issued start, in
  // every row, at the display column of their heading, whatever the bill type's name.
  {
    std::istringstream lines(first.out);
    std::string line;
    while (std::getline(lines, line) && line.rfind("card ", 0) != 0) {
    }
    // The positions are measured in display width, not bytes, because bill type names may hold
    // wide characters that take several bytes.
    const std::size_t previewAt = pqtext::DisplayWidth(line.substr(0, line.find("preview")));
    const std::size_t issuedAt = pqtext::DisplayWidth(line.substr(0, line.find("issued")));
    int rows = 0;
    for (; std::getline(lines, line) && !line.empty(); ++rows) {
      SCOPED_TRACE(line);
      const std::size_t comma = line.find(',');
      // The issued code starts after the last space before the comma. The same code followed by a
      // space, searched backwards from just before that point, is the preview.
      const std::size_t issued = line.find_last_of(' ', comma) + 1;
      const std::string code = line.substr(issued, comma - issued);  // previewed, then issued
      const std::size_t preview = line.rfind(code + " ", issued - 1);
      ASSERT_NE(preview, std::string::npos);
      EXPECT_EQ(pqtext::DisplayWidth(line.substr(0, preview)), previewAt);
      EXPECT_EQ(pqtext::DisplayWidth(line.substr(0, issued)), issuedAt);
    }
    EXPECT_GE(rows, 5);
  }

  // Each run's table is parsed separately, so the second run is compared with the first card by
  // card.
  const auto before = IssuedByCard(first.out), after = IssuedByCard(second.out);
  ASSERT_GE(before.size(), 5u) << first.out;
  ASSERT_EQ(before.size(), after.size());
  for (const auto& [card, codes] : before) {
    SCOPED_TRACE(card);
    // "X0003, X0004" then "X0005, X0006": the same prefix, higher serials, no code again.
    const std::string last = codes.substr(codes.find(", ") + 2);
    const std::string next = after.at(card).substr(0, after.at(card).find(','));
    // Equal lengths make the string comparison follow the serial. The last four characters, read
    // as numbers, must then differ by exactly one, so no serial is skipped or repeated.
    ASSERT_EQ(last.size(), next.size());
    EXPECT_LT(last, next);
    EXPECT_EQ(std::stoll(next.substr(next.size() - 4)), std::stoll(last.substr(last.size() - 4)) + 1);
  }
}

struct Case {
  const char* what;
  std::vector<std::string> args;  // "DB" stands for the account's connection string
  int status;
  const char* err;                // a line standard error holds ("" for none)
  const char* out = "";           // a text standard output holds
};

void Check(const Case& c, const Outcome& run) {
  SCOPED_TRACE(c.what);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  // An empty err means standard error must be empty.
  if (*c.err) {
    // Because the newline is required, the expected text must end a line of standard error. It may
    // still begin in the middle of one.
    EXPECT_NE(run.err.find(std::string(c.err) + "\n"), std::string::npos) << run.err;
  } else {
    EXPECT_EQ(run.err, "");
  }
  // The default empty out is found in any output, so a case that does not set out does not check
  // standard output.
  EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
}

// Each argument that is exactly "DB" is replaced. The arguments are taken by value, so the case's
// own vector is left unchanged.
std::vector<std::string> WithDb(std::vector<std::string> args, const std::string& db) {
  for (std::string& a : args)
    if (a == "DB") a = db;
  return args;
}

TEST_F(Pqbill, CommandsOnAFreshAccountFailWithTheirNumberAndMeaning) {
  const std::string db = Account(false);
  // On a fresh account, bill type 01 has no numbering rule, so every command that reaches it fails
  // with error 201 and exit status 1.
  const std::string noRule = "pqbill: bill type 01: error 201: the bill type has no numbering rule";
  const Case cases[] = {
      {"format", {"format", "--db", "DB", "--bill", "01"}, 1, noRule.c_str()},
      {"number", {"number", "--db", "DB", "--bill", "01", "--value", "cDept=1"}, 1, noRule.c_str()},
      {"preview", {"number", "--db", "DB", "--bill", "01", "--preview"}, 1, noRule.c_str()},
      {"sync",
       {"sync", "--db", "DB", "--bill", "01", "--table", "T", "--field", "F", "--code", "C"},
       1, noRule.c_str()},
      {"no database",
       {"format", "--db", "sqlite3://db=" + dir_ + "/none/PQDATA_001_2026.db", "--bill", "01"},
       1,
       "pqbill: bill type 01: error -2147467259: the database cannot be opened or the "
       "connection failed"},
      {"missing option", {"number", "--db", "DB"}, 2, "pqbill: option --bill is required"},
      {"option twice", {"format", "--db", "DB", "--bill", "01", "--bill", "02"}, 2,
       "pqbill: option --bill is given twice"},
      {"kind twice", {"number", "--db", "DB", "--bill", "01", "--value", "a=1", "--value", "a=2"},
       2, "pqbill: --value names the kind a twice"},
      {"value without kind", {"number", "--db", "DB", "--bill", "01", "--value", "1"}, 2,
       "pqbill: --value takes KIND=VALUE"},
      {"unknown command", {"renumber"}, 2, "pqbill: unknown command 'renumber'"},
  };
  // The cases run in order on the same account. Usage errors exit with 2, and failures of the work
  // exit with 1.
  for (const Case& c : cases) Check(c, Pqb(WithDb(c.args, db)));
}

TEST_F(Pqbill, CommandsOnTheSampleAccount) {
  const std::string db = Account(true);
  // Codes already used in a business table, beyond the contract counter.
  {
    // The connection lives only in this block, so it is closed before pqbill opens the database.
    auto conn = pqdb::Connection::Open(db);
    conn->Execute("CREATE TABLE Contracts (cCode TEXT)");
    conn->Execute("INSERT INTO Contracts VALUES ('XS00057'), ('XS00012')");
  }
  // The file is cut off in the middle of a tag. It is written in the test folder, which is the
  // child's working folder, so the plain name "broken.xml" finds it.
  std::ofstream(dir_ + "/broken.xml") << "<单据编号><前缀";
  // The order of the cases matters. The preview issues XS00001 without moving the counter, so the
  // issue gives XS00001 again and the next issue gives XS00002. The sync then raises the counter
  // from 2 to 57, the highest code in Contracts, which outranks XS00012. A second sync finds
  // nothing to raise, and the next issue is XS00058.
  const Case cases[] = {
      {"format", {"format", "--db", "DB", "--bill", "CM"}, 0, "", "对象名称='cCMType'"},
      {"preview", {"number", "--db", "DB", "--bill", "CM", "--value", "cCMType=01", "--preview"},
       0, "", "XS00001\n"},
      {"issue", {"number", "--db", "DB", "--bill", "CM", "--value", "cCMType=01"}, 0, "",
       "XS00001\n"},
      {"issue again", {"number", "--db", "DB", "--bill", "CM", "--value", "cCMType=01"}, 0, "",
       "XS00002\n"},
      {"no value for a prefix", {"number", "--db", "DB", "--bill", "CM"}, 1,
       "pqbill: no code: error 2003: a prefix of the rule has no value in the document"},
      {"description does not load", {"number", "--db", "DB", "--bill", "CM", "--xml", "broken.xml"},
       1, "pqbill: no code: error 5: the document description did not load"},
      {"sync without the serial basis value",
       {"sync", "--db", "DB", "--bill", "01", "--table", "Contracts", "--field", "cCode",
        "--code", "XS00001"},
       2, "pqbill: bill type 01 counts by cCCCode: give the document's value with --seed"},
      {"sync of a table that is not there",
       {"sync", "--db", "DB", "--bill", "CM", "--table", "Nowhere", "--field", "cCode", "--code",
        "XS00001"},
       1, "pqbill: synchronisation failed: error -2147217900: a statement of the database failed"},
      {"sync of a name that is not plain",
       {"sync", "--db", "DB", "--bill", "CM", "--table", "Contracts;", "--field", "cCode",
        "--code", "XS00001"},
       1,
       "pqbill: synchronisation failed: error 5: a table or column name is not a plain name, or "
       "the condition is not one condition"},
      {"sync", {"sync", "--db", "DB", "--bill", "CM", "--table", "Contracts", "--field", "cCode",
                "--code", "XS00001"},
       0, "", "counter moved from 2 to 57 during the synchronisation"},
      {"sync again", {"sync", "--db", "DB", "--bill", "CM", "--table", "Contracts", "--field",
                      "cCode", "--code", "XS00001"},
       0, "", "counter not raised"},
      {"issue after sync", {"number", "--db", "DB", "--bill", "CM", "--value", "cCMType=01"}, 0,
       "", "XS00058\n"},
  };
  for (const Case& c : cases) Check(c, Pqb(WithDb(c.args, db)));
}

// A counter table made elsewhere whose AutoId has no default: the rows the component
// makes hold none, and the report still tells the counter that moved from the others.
TEST_F(Pqbill, SyncTellsTheCounterThatMovedInATableWithoutAutoIds) {
  const std::string db = Account(true);
  {
    auto conn = pqdb::Connection::Open(db);
    conn->Execute("DROP TABLE VoucherHistory");
    conn->Execute(
        "CREATE TABLE VoucherHistory (AutoId INTEGER, CardNumber TEXT, iRdFlagSeed INTEGER,"
        " cContent TEXT, cContentRule TEXT, cSeed TEXT, cNumber TEXT)");
    conn->Execute("CREATE TABLE Contracts (cCode TEXT)");
    conn->Execute("INSERT INTO Contracts VALUES ('XS00057')");
  }
  // The second bill type adds another counter row, so the sync has to tell the CM counter apart
  // from it. The counter moves from 1 because only one CM code was issued.
  const Case cases[] = {
      {"issue", {"number", "--db", "DB", "--bill", "CM", "--value", "cCMType=01"}, 0, "",
       "XS00001\n"},
      {"another bill type", {"number", "--db", "DB", "--bill", "0301"}, 0, "", "000001\n"},
      {"sync", {"sync", "--db", "DB", "--bill", "CM", "--table", "Contracts", "--field", "cCode",
                "--code", "XS00001"},
       0, "", "counter moved from 1 to 57 during the synchronisation"},
      {"issue after sync", {"number", "--db", "DB", "--bill", "CM", "--value", "cCMType=01"}, 0,
       "", "XS00058\n"},
  };
  for (const Case& c : cases) Check(c, Pqb(WithDb(c.args, db)));
}

}  // namespace
