// The bare counter step through the engines' own client libraries (SQLite's C API,
// libpq), with every statement prepared once per connection: the strongest honest
// reference for what the component's requests cost. The counter row is a bill type's
// row without serial basis (CardNumber = card, cContent Null), the row rule (a) counts in.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "bench/measure.h"

namespace pqbench {

// The card number of a client: prefix + client number, or prefix + "0" for all clients
// when they share one key.
std::string ClientCard(const std::string& prefix, bool distinct, int client);

// begin (BEGIN IMMEDIATE on SQLite); read the counter row with the update lock; update it
// by compare-and-set; commit. SQLite: `file` is the database file, opened with the same
// library defaults and busy time-out as the component's connections. PostgreSQL: `conninfo`
// is a libpq connection string.
ClientFactory SqliteTransactionClients(std::string file, std::string cardPrefix, bool distinct);
ClientFactory PgTransactionClients(std::string conninfo, std::string cardPrefix, bool distinct);
// One statement, outside any explicit transaction: UPDATE … RETURNING, advancing a row
// that holds a whole decimal number.
ClientFactory PgSingleStatementClients(std::string conninfo, std::string cardPrefix, bool distinct);

// Holds the lock a saving request takes on every counter row of the cards, inside an open
// transaction that has written them, until it is destroyed (then rolls back).
class CounterLockHolder {
 public:
  virtual ~CounterLockHolder() = default;
  static std::unique_ptr<CounterLockHolder> Sqlite(const std::string& file,
                                                   const std::vector<std::string>& cards);
  static std::unique_ptr<CounterLockHolder> Pg(const std::string& conninfo,
                                               const std::vector<std::string>& cards);
};

// SQLite's `PRAGMA synchronous` as a fresh connection of the library sees it.
int SqliteSynchronous(const std::string& file);

}  // namespace pqbench
