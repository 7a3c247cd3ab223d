#include "platform/xml/document.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/dict.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <string_view>

namespace pqxml {

namespace {

xmlNode* AsNode(void* p) { return static_cast<xmlNode*>(p); }
xmlDoc* AsDoc(void* p) { return static_cast<xmlDoc*>(p); }
const char* Chars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// xmlInitParser sets up process-wide tables; it must run once before any thread parses.
void InitParserOnce() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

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
  xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr));
  std::string text = value ? Chars(value) : "";
  xmlFree(value);
  return text;
}

void DiscardError(void*, xmlError*) {}

// A document type declaration is where entities would be declared; refusing it outright
// leaves nothing to expand or fetch, however the rest of the text is built.
struct ParseGuard {
  bool refused = false;
};

void RefuseDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  static_cast<ParseGuard*>(ctxt->_private)->refused = true;
  xmlStopParser(ctxt);
}

// Whether the text stays within the attribute bounds, counted the way a start tag reads:
// each "=" outside a quoted value within "<...>" is one attribute; comments, CDATA
// sections and processing instructions are passed over. One linear pass. In a text that
// is not well-formed the count may be off, but the parser then stops at the same spot.
bool AttributesWithinBounds(std::string_view text) {
  std::size_t total = 0;
  std::size_t i = 0;
  auto skipPast = [&](std::string_view end) {
    const std::size_t at = text.find(end, i);
    i = at == std::string_view::npos ? text.size() : at + end.size();
  };
  while ((i = text.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) {
      i += 4;
      skipPast("-->");
    } else if (rest.starts_with("<![CDATA[")) {
      i += 9;
      skipPast("]]>");
    } else if (rest.starts_with("<?")) {
      i += 2;
      skipPast("?>");
    } else if (rest.starts_with("<!") || rest.starts_with("</")) {
      i += 2;
    } else {
      std::size_t inTag = 0;
      char quote = 0;
      for (++i; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
          quote = c;
        } else if (c == '=') {
          if (++inTag > kMaxAttributesPerElement || ++total > kMaxAttributes) return false;
        } else if (c == '>' || c == '<') {
          break;
        }
      }
    }
  }
  return true;
}

// NODICT: the document's names are its own rather than the parser's dictionary's (see
// ThreadParser).
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                              XML_PARSE_IGNORE_ENC | XML_PARSE_NODICT;

// Texts up to this length are handed to the push parser in one piece. The memory parser
// asks its buffer to grow at every step near the end of the text, which costs more than
// the parse of a short one; the push parser does not, but refuses more than 10 MB of
// text not yet parsed, which the memory parser takes. A longer text goes to the memory
// parser, so that both take what the memory parser alone took.
constexpr std::size_t kMaxPushedText = std::size_t{1} << 20;
// The push parser reads the encoding from the first piece; with these four bytes alone
// it sees a byte order mark as the memory parser does.
constexpr std::size_t kPushedHead = 4;

// The push parser of the calling thread, reset for every text. A new parser context makes
// a dictionary of names, and libxml2 takes one lock of the whole process to make a
// dictionary, and again to let a document hold it and to let either go: threads that
// parse at once would wait for one another four times a text. A context kept per thread
// makes its dictionary once, and documents made without it (XML_PARSE_NODICT) neither hold
// nor release it.
class ThreadParser {
 public:
  ThreadParser() = default;
  ThreadParser(const ThreadParser&) = delete;
  ThreadParser& operator=(const ThreadParser&) = delete;
  ~ThreadParser() { Drop(); }

  // The context, ready for a text that begins with the size bytes at head; nullptr when
  // none can be had. Finish() after the parse.
  xmlParserCtxt* Start(const char* head, int size) {
    // The dictionary keeps every name it met: a context that met many (a text of many
    // distinct names) is made anew rather than kept that large.
    if (ctxt_ && xmlDictSize(ctxt_->dict) > kMostNamesKept) Drop();
    if (ctxt_ && xmlCtxtResetPush(ctxt_, head, size, nullptr, nullptr) != 0) Drop();
    if (!ctxt_) ctxt_ = xmlCreatePushParserCtxt(nullptr, nullptr, head, size, nullptr);
    return ctxt_;
  }
  // Lets go of the text the context read (its copy of the input), keeping the context.
  void Finish() { xmlCtxtReset(ctxt_); }

 private:
  static constexpr int kMostNamesKept = 4096;

  void Drop() {
    if (ctxt_) xmlFreeParserCtxt(ctxt_);
    ctxt_ = nullptr;
  }
  xmlParserCtxt* ctxt_ = nullptr;
};

// Parses the text with the context, which the caller has set up; the document, nullptr
// when the text is not a well-formed document or names a document type. The document
// is taken from the context.
xmlDoc* Parse(xmlParserCtxt* ctxt, std::string_view text, std::size_t head, bool push) {
  ParseGuard guard;
  ctxt->_private = &guard;
  ctxt->sax->serror = DiscardError;
  ctxt->sax->internalSubset = RefuseDoctype;
  // Texts are UTF-8 whatever their declaration says.
  xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF8);
  xmlCtxtUseOptions(ctxt, kParseOptions);

  if (push)
    xmlParseChunk(ctxt, text.data() + head, static_cast<int>(text.size() - head), 1);
  else
    xmlParseDocument(ctxt);
  xmlDoc* doc = ctxt->myDoc;
  ctxt->myDoc = nullptr;
  ctxt->_private = nullptr;
  const bool ok = ctxt->wellFormed && !guard.refused && doc && xmlDocGetRootElement(doc);
  if (!ok) {
    xmlFreeDoc(doc);
    return nullptr;
  }
  return doc;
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
  if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  if (!AttributesWithinBounds(text)) return nullptr;
  InitParserOnce();

  xmlDoc* doc = nullptr;
  if (text.size() <= kMaxPushedText) {
    thread_local ThreadParser parser;
    const std::size_t head = std::min(text.size(), kPushedHead);
    if (xmlParserCtxt* ctxt = parser.Start(text.data(), static_cast<int>(head))) {
      doc = Parse(ctxt, text, head, true);
      parser.Finish();
    }
  } else if (xmlParserCtxt* ctxt =
                 xmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size()))) {
    doc = Parse(ctxt, text, 0, false);
    xmlFreeParserCtxt(ctxt);
  }
  if (!doc) return nullptr;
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
      if (xmlAttr* a = FindAttribute(node, attr); a && AttributeValue(a) == value)
        return Element(node);
    }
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
