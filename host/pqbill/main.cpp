// pqbill: the suite's host on the command line. It drives the component exactly as a
// host does (created by program id, called by member name) and adds what an
// administrator needs around it: a sample account, codes, previews, synchronisation and
// the rule editor.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "host/pqbill/Commands.h"
#include "platform/com/error.h"

namespace {

// Printed to stdout for an explicit help request, to stderr when no command is given, and after
// the message of a usage error.
const char* const kUsage = R"(usage: pqbill COMMAND [OPTIONS]

Commands:
  demo [--dir DIR]          create a sample SQLite account in DIR (default ./pqbill-demo)
                            unless it is there, and issue codes of its bill types
  init-db --db CONNECTION [--sample]
                            create an account database and its system database
  format --db CONNECTION --bill CARD
                            print the rule description of a bill type
  number --db CONNECTION --bill CARD (--xml FILE | --value KIND=VALUE ...)
         [--preview] [--without-mts]
                            issue (or preview) the next code for a document
  sync --db CONNECTION --bill CARD --table T --field F --code CODE [--seed VALUE]
       [--where CONDITION]  raise the counter to the highest code used in a table;
                            --seed, the document's serial basis value, is required
                            when the bill type's rule has a serial basis
  setup --db CONNECTION [--bill CARD] [--refuse TEXT]
                            open the rule editor (--refuse: the login object refuses
                            the editor's task with TEXT as its reason)
  register | unregister     register or unregister the component and host services

CONNECTION is sqlite3://db=PATH or postgresql://dbname=... host=... port=...
The registry file is $PQCOM_REGISTRY (default ~/.config/pqcom/registry).
)";

}  // namespace

// Exit codes: 0 for help, otherwise what RunCommand returns; 2 for a missing command or a usage
// error; 1 for a component error or any other standard exception.
int main(int argc, char** argv) {
  // Help is recognised only as the first argument; "--help" placed after a command goes to option
  // parsing instead.
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") ||
      !std::strcmp(argv[1], "help")) {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  try {
    // The command is argv[1], and Options parses only the arguments after it; RunCommand also
    // receives the full argc and argv.
    pqbill::Options options(argc - 2, argv + 2);
    return pqbill::RunCommand(argv[1], options, argc, argv);
  } catch (const pqbill::UsageError& e) {
    std::fprintf(stderr, "pqbill: %s\n\n%s", e.what(), kUsage);
    return 2;
  } catch (const pqcom::ComError& e) {
    // The error number is always printed; the colon and text follow only when the component
    // supplied a text, as in "pqbill: error 5" versus "pqbill: error 5: reason".
    std::fprintf(stderr, "pqbill: error %d%s%s\n", e.number(), e.text().empty() ? "" : ": ",
                 e.text().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pqbill: %s\n", e.what());
    return 1;
  }
}
