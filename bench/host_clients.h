// The component as a host uses it: created by program id, called by member name, with
// the document description made from the rule description the component itself returns
// (GetBillFormat), each prefix value filled in.
#pragma once
#include <map>
#include <string>

#include "bench/measure.h"
#include "platform/com/dispatch.h"

namespace pqbench {

// The document's value for each prefix kind the benchmark's rules use ("dDate",
// "cCusCode"), as a host fills them in.
const std::map<std::string, std::string>& DocumentValues();

// The rule description with the attribute 种子 of every prefix element set to the value
// of its kind (对象名称). Throws std::runtime_error for a kind without a value: a request
// without it would fail with 2003 and measure nothing.
std::string FillDocument(const std::string& ruleDescription,
                         const std::map<std::string, std::string>& values);

// Creates the component, loads the bill type (InitBill) and builds its document.
class HostBill {
 public:
  HostBill(const std::string& connect, const std::string& card);

  // GetNumber by name; the code, "" when the request failed.
  std::string Number(bool save);
  // DataSynchronization by name; its result.
  bool Synchronize(const std::string& table, const std::string& field, const std::string& code,
                   const std::string& seed);
  const std::string& document() const { return document_; }

 private:
  pqcom::ComPtr<pqcom::IDispatch> bill_;
  std::string document_;
};

// Clients that call GetNumber, saving or previewing, each on a bill type of its own
// (cardPrefix + client number) or all on cardPrefix + "0". A saving request fails unless
// its code is above the client's previous one.
ClientFactory RequestClients(std::string connect, std::string cardPrefix, bool distinct, bool save);

// A client that calls DataSynchronization over the table's code column.
ClientFactory SyncClients(std::string connect, std::string card, std::string table,
                          std::string field, std::string code, std::string seed);

}  // namespace pqbench
