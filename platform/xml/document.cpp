/*
 * Loads a text through the shared parse with libxml2's tree builder, then answers lookups over the
 * tree it built. Element and Document hold libxml2 nodes as untyped pointers, and Document owns
 * the xmlDoc and frees it in its destructor, so an Element must not outlive the Document it came
 * from. Names are compared by the prefix the text spells, not by namespace URI.
 */
#include "platform/xml/document.h"

#include <libxml/tree.h>

#include <string_view>

#include "platform/xml/parser.h"

namespace pqxml {

namespace {

xmlNode* AsNode(void* p) { return static_cast<xmlNode*>(p); }
xmlDoc* AsDoc(void* p) { return static_cast<xmlDoc*>(p); }
const char* Chars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// The qualified name of an element or attribute, as the text spells it.
std::string QualifiedName(const xmlChar* name, const xmlNs* ns) {
  std::string result;
  if (ns && ns->prefix) {
    result = Chars(ns->prefix);
    result += ':';
  }
  result += name ? Chars(name) : "";
  return result;
}

// An unprefixed name is compared in place; only a prefixed one builds the qualified string.
bool NameIs(const xmlChar* name, const xmlNs* ns, std::string_view wanted) {
  if (!ns || !ns->prefix) return name && std::string_view(Chars(name)) == wanted;
  return QualifiedName(name, ns) == wanted;
}

xmlAttr* FindAttribute(xmlNode* node, std::string_view name) {
  for (xmlAttr* a = node->properties; a; a = a->next)
    if (NameIs(a->name, a->ns, name)) return a;
  return nullptr;
}

std::optional<std::string> AttributeValue(xmlAttr* attr) {
  // xmlNodeGetContent gives an allocated copy of the attribute's text with references decoded; it
  // is copied into a std::string before being freed.
  xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr));
  std::string text = value ? Chars(value) : "";
  xmlFree(value);
  return text;
}

}  // namespace

std::string Element::Name() const {
  if (!node_) return {};
  return QualifiedName(AsNode(node_)->name, AsNode(node_)->ns);
}

std::optional<std::string> Element::GetAttribute(std::string_view name) const {
  if (!node_) return std::nullopt;
  xmlAttr* attr = FindAttribute(AsNode(node_), name);
  if (!attr) return std::nullopt;
  return AttributeValue(attr);
}

std::unique_ptr<Document> Document::Load(std::string_view text) {
  detail::ParseState state;
  xmlDoc* doc = nullptr;
  // A null handler selects the tree builder; doc is set only when the text is accepted and has a
  // root element.
  if (!detail::ParseText(text, nullptr, &state, &doc)) return nullptr;
  return std::unique_ptr<Document>(new Document(doc));
}

Document::~Document() { xmlFreeDoc(AsDoc(doc_)); }

Element Document::DocumentElement() const { return Element(xmlDocGetRootElement(AsDoc(doc_))); }

Element Document::FindElement(std::string_view name, std::string_view attr,
                              std::string_view value) const {
  // Document order without recursion, so a deeply nested text cannot exhaust the stack.
  xmlNode* node = xmlDocGetRootElement(AsDoc(doc_));
  while (node) {
    if (node->type == XML_ELEMENT_NODE && NameIs(node->name, node->ns, name)) {
      // Only the first attribute with that name is compared, by its decoded value.
      if (xmlAttr* a = FindAttribute(node, attr); a && AttributeValue(a) == value)
        return Element(node);
    }
    // Descends only into elements' children. Otherwise it climbs until a node has a next sibling.
    // For <a><b/></a>, the walk goes a, then b; b has no sibling, so it climbs to a, then to the
    // document, which ends it.
    if (node->children && node->type == XML_ELEMENT_NODE) {
      node = node->children;
      continue;
    }
    while (node && !node->next) {
      node = node->parent;
      if (node && node->type != XML_ELEMENT_NODE) node = nullptr;  // back at the document
    }
    if (node) node = node->next;
  }
  return {};
}

}  // namespace pqxml
