/*
 * Parses a rule description with libxml2 and finds every 前缀 element at any depth. It either reads
 * those elements' attributes into PrefixSlots, or writes document values into their 种子 attribute
 * and serialises the tree as UTF-8. Each call parses the text afresh. Text that does not parse
 * raises std::runtime_error.
 */
#include "host/pqbill/DocumentFiller.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <stdexcept>

namespace pqbill {

namespace {

// libxml2 takes its strings as unsigned xmlChar.
const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

DocPtr Parse(const std::string& text) {
  // XML_PARSE_NONET stops the parser from fetching anything over the network. NOERROR and
  // NOWARNING silence libxml's messages, so a failure shows only as the null result.
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) throw std::runtime_error("the rule description is not well-formed XML");
  return DocPtr(doc);
}

std::string Attribute(xmlNode* node, const char* name) {
  xmlChar* v = xmlGetProp(node, X(name));
  // A missing attribute reads as empty, the same as an empty one.
  if (!v) return {};
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

template <class Visit>
void ForEachPrefix(xmlNode* node, Visit visit) {
  // Walks the node and its siblings, recursing into children after each visit. Prefixes nested
  // inside other elements, or inside prefixes, are therefore found in document order.
  for (; node; node = node->next) {
    if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, X("前缀"))) visit(node);
    ForEachPrefix(node->children, visit);
  }
}

}  // namespace

std::vector<PrefixSlot> ReadPrefixSlots(const std::string& ruleDescription) {
  DocPtr doc = Parse(ruleDescription);
  std::vector<PrefixSlot> slots;
  ForEachPrefix(xmlDocGetRootElement(doc.get()), [&](xmlNode* n) {
    PrefixSlot s;
    s.kind = Attribute(n, "对象名称");
    // atoi turns a missing or non-numeric 对象类型 into 0.
    s.kindType = std::atoi(Attribute(n, "对象类型").c_str());
    s.value = Attribute(n, "种子");
    s.archName = Attribute(n, "档案表名");
    s.archField = Attribute(n, "档案表字段名");
    slots.push_back(std::move(s));
  });
  return slots;
}

std::string ReadSerialBasis(const std::string& ruleDescription) {
  DocPtr doc = Parse(ruleDescription);
  const std::string basis = Attribute(xmlDocGetRootElement(doc.get()), "流水依据");
  const auto blank = basis.find(' ');
  // Only the text after the first blank is the kind: "by K1" gives "K1". A value with no blank
  // gives "", even when the attribute is set.
  return blank == std::string::npos ? std::string() : basis.substr(blank + 1);
}

std::string FillDocument(const std::string& ruleDescription,
                         const std::map<std::string, std::string>& values) {
  DocPtr doc = Parse(ruleDescription);
  ForEachPrefix(xmlDocGetRootElement(doc.get()), [&](xmlNode* n) {
    auto it = values.find(Attribute(n, "对象名称"));
    // Elements whose kind has no entry keep their 种子; keys matching no element are ignored.
    if (it != values.end()) xmlSetProp(n, X("种子"), X(it->second.c_str()));
  });
  xmlChar* out = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc.get(), &out, &size, "UTF-8");
  // Exactly size bytes are copied before libxml's buffer is freed.
  std::string text(reinterpret_cast<const char*>(out), static_cast<std::size_t>(size));
  xmlFree(out);
  return text;
}

}  // namespace pqbill
