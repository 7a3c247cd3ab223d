/*
 * Drives the bill component through late-bound calls by member name, as a host program would. A
 * HostBill creates the object by program id, then calls InitBill with the bill type. It then
 * fetches the rule description with GetBillFormat and has FillDocument write each prefix's seed
 * value into it. The result is kept as the document that every later GetNumber call sends.
 * RequestClients and SyncClients wrap one HostBill per client into the factory shape RunClients
 * takes, so creation and InitBill happen before the timed loop starts.
 */
#include "bench/host_clients.h"

#include <memory>
#include <stdexcept>

#include "bench/native.h"
#include "engine/PqBillComponent.h"
#include "platform/com/create_object.h"

namespace pqbench {

namespace {

// Escapes the five XML-special characters, so any value fits inside a quoted attribute.
std::string EscapeAttribute(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The value of attribute `name` (written name='…') inside [from, to) of text, as the
// offsets of its first and one-past-last character; false when it is not there.
bool FindAttribute(const std::string& text, size_t from, size_t to, const std::string& name,
                   size_t* begin, size_t* end) {
  // The leading blank prevents a match inside a longer attribute name that ends in `name`, and
  // only single-quoted values are found.
  const std::string opening = " " + name + "='";
  const size_t at = text.find(opening, from);
  // A match at or past `to` belongs to a later element.
  if (at == std::string::npos || at >= to) return false;
  *begin = at + opening.size();
  *end = text.find('\'', *begin);
  // The closing quote must also lie inside the element.
  return *end != std::string::npos && *end < to;
}

}  // namespace

const std::map<std::string, std::string>& DocumentValues() {
  // Built once on first use and shared by all callers.
  static const std::map<std::string, std::string> values{{"dDate", "2026-12-16T10:30:00"},
                                                         {"cCusCode", "C001"}};
  return values;
}

std::string FillDocument(const std::string& ruleDescription,
                         const std::map<std::string, std::string>& values) {
  std::string text = ruleDescription;
  const std::string element = "<前缀 ";
  for (size_t at = text.find(element); at != std::string::npos; at = text.find(element, at)) {
    const size_t close = text.find("/>", at);
    size_t kindBegin, kindEnd, seedBegin, seedEnd;
    // Both attributes must lie between the element's start and its first "/>".
    if (close == std::string::npos ||
        !FindAttribute(text, at, close, "对象名称", &kindBegin, &kindEnd) ||
        !FindAttribute(text, at, close, "种子", &seedBegin, &seedEnd))
      throw std::runtime_error("a prefix element without 对象名称 or 种子");
    const std::string kind = text.substr(kindBegin, kindEnd - kindBegin);
    const auto value = values.find(kind);
    if (value == values.end()) throw std::runtime_error("no document value for " + kind);
    // Only the seed's characters change, so the offset `at` stays valid, while later offsets
    // shift.
    text.replace(seedBegin, seedEnd - seedBegin, EscapeAttribute(value->second));
    // "/>" is searched again because the replacement changed the text's length. The next search
    // starts after it.
    at = text.find("/>", at) + 2;
  }
  return text;
}

HostBill::HostBill(const std::string& connect, const std::string& card)
    : bill_(pqcom::CreateObject(kProgId_clsBillComponent)) {
  pqcom::Variant name(card);
  // The bill type is passed by reference, so it must be a named Variant that outlives the call.
  if (!pqcom::CallMethod(bill_.get(), "InitBill", {connect, pqcom::Variant::ByRef(&name)}).ToBool())
    throw std::runtime_error("InitBill failed for bill type " + card);
  // Built once per HostBill and reused unchanged by every request.
  document_ =
      FillDocument(pqcom::CallMethod(bill_.get(), "GetBillFormat").ToText(), DocumentValues());
}

std::string HostBill::Number(bool save) {
  std::vector<pqcom::Variant> args{document_, save};
  return pqcom::CallMethod(bill_.get(), "GetNumber", std::span<pqcom::Variant>(args)).ToText();
}

bool HostBill::Synchronize(const std::string& table, const std::string& field,
                           const std::string& code, const std::string& seed) {
  return pqcom::CallMethod(bill_.get(), "DataSynchronization",
                           {table, field, code, seed, std::string()})
      .ToBool();
}

ClientFactory RequestClients(std::string connect, std::string cardPrefix, bool distinct,
                             bool save) {
  // Captures by value, so the factory can be called for any number of clients. Each call builds
  // its own HostBill in the client's thread.
  return [=](int client) -> Request {
    auto bill = std::make_shared<HostBill>(connect, ClientCard(cardPrefix, distinct, client));
    // A preview counts as successful when it returns any non-empty code.
    if (!save) return [bill] { return !bill->Number(false).empty(); };
    // Codes of one key have one width, so each saving request of a client must give a
    // code above its last one: a request that issued nothing new counts as failed.
    auto last = std::make_shared<std::string>();
    return [bill, last] {
      std::string code = bill->Number(true);
      // The comparison is on strings, which is valid only because codes of one key have one width.
      // `last` starts empty, so the first non-empty code passes.
      if (code.empty() || code <= *last) return false;
      *last = std::move(code);
      return true;
    };
  };
}

ClientFactory SyncClients(std::string connect, std::string card, std::string table,
                          std::string field, std::string code, std::string seed) {
  return [=](int) -> Request {
    auto bill = std::make_shared<HostBill>(connect, card);
    // The request holds the shared HostBill, keeping the component alive as long as the request
    // exists.
    return [=] { return bill->Synchronize(table, field, code, seed); };
  };
}

}  // namespace pqbench
