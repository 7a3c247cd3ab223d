#include "platform/xml/parser.h"

#include <libxml/SAX2.h>
#include <libxml/dict.h>
#include <libxml/encoding.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <mutex>

#include "platform/xml/document.h"

namespace pqxml::detail {

namespace {

// xmlInitParser sets up process-wide tables; it must run once before any thread parses.
void InitParserOnce() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

void DiscardError(void*, xmlError*) {}

// A document type declaration is where entities would be declared; refusing it outright
// leaves nothing to expand or fetch, however the rest of the text is built.
void RefuseDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  Refuse(static_cast<xmlParserCtxt*>(ctx));
}

// A text within the bound has no text node the tree builder would cut short, and its
// length fits the parser's int.
static_assert(kMaxTextBytes <= XML_MAX_TEXT_LENGTH && kMaxTextBytes <= INT_MAX);

// Whether the text stays within kMaxTextBytes as the parser reads it. Its first bytes may
// make the parser read it in another encoding (UTF-16 by its mark or by "<?" in it, UCS-4,
// EBCDIC) converted to UTF-8, which may take three bytes for one of the text.
bool LengthWithinBounds(std::string_view text) {
  if (text.size() > kMaxTextBytes) return false;
  const int head = static_cast<int>(std::min<std::size_t>(text.size(), 4));
  const xmlCharEncoding encoding =
      xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(text.data()), head);
  const bool utf8 = encoding == XML_CHAR_ENCODING_NONE || encoding == XML_CHAR_ENCODING_UTF8;
  return utf8 || text.size() <= kMaxTextBytes / 3;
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

// NODICT: a document's names are its own rather than the parser's dictionary's (see
// ThreadParser).
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                              XML_PARSE_IGNORE_ENC | XML_PARSE_NODICT;

// Texts up to this length are handed to the push parser in one piece, longer ones to the
// memory parser. The memory parser asks its buffer to grow at every step near the end of
// the text, which costs more than the parse of a short text and little beside that of a
// long one; the push parser does not.
constexpr std::size_t kMaxPushedText = std::size_t{1} << 20;
// The push parser reads the encoding from the first piece; with these four bytes alone
// it sees a byte order mark as the memory parser does.
constexpr std::size_t kPushedHead = 4;

// The push parser of the calling thread, reset for every text. A new parser context makes
// a dictionary of names, and libxml2 takes one lock of the whole process to make a
// dictionary, and again to let a document hold it and to let either go: threads that
// parse at once would wait for one another four times a text. A context kept per thread
// makes its dictionary once, and documents made without it (XML_PARSE_NODICT) neither hold
// nor release it. Each parse puts its own handler in the context (Install).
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

// Puts the handler (nullptr: the tree builder) in the context's own copy of a handler,
// which every context has and frees.
void Install(xmlParserCtxt* ctxt, const xmlSAXHandler* handler) {
  if (handler)
    *ctxt->sax = *handler;
  else
    xmlSAXVersion(ctxt->sax, 2);
  ctxt->sax->serror = DiscardError;
  ctxt->sax->internalSubset = RefuseDoctype;
}

// Parses the text with the context, which the caller has set up.
bool Parse(xmlParserCtxt* ctxt, std::string_view text, std::size_t head, bool push,
           const xmlSAXHandler* handler, ParseState* state, xmlDoc** doc) {
  Install(ctxt, handler);
  ctxt->_private = state;
  // Texts are UTF-8 whatever their declaration says.
  xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF8);
  xmlCtxtUseOptions(ctxt, kParseOptions);

  if (push)
    xmlParseChunk(ctxt, text.data() + head, static_cast<int>(text.size() - head), 1);
  else
    xmlParseDocument(ctxt);
  xmlDoc* tree = ctxt->myDoc;
  ctxt->myDoc = nullptr;
  ctxt->_private = nullptr;
  // A parser or tree builder that could not get memory stops there without marking the
  // text as not well-formed.
  bool ok = ctxt->wellFormed && !state->refused && ctxt->errNo != XML_ERR_NO_MEMORY;
  if (!handler) {
    ok = ok && tree && xmlDocGetRootElement(tree);
    if (ok) {
      *doc = tree;
      tree = nullptr;
    }
  }
  xmlFreeDoc(tree);
  return ok;
}

}  // namespace

void Refuse(xmlParserCtxt* ctxt) {
  static_cast<ParseState*>(ctxt->_private)->refused = true;
  xmlStopParser(ctxt);
}

bool ParseText(std::string_view text, const xmlSAXHandler* handler, ParseState* state,
               xmlDoc** doc) {
  if (doc) *doc = nullptr;
  if (text.empty() || !LengthWithinBounds(text) || !AttributesWithinBounds(text)) return false;
  InitParserOnce();

  if (text.size() <= kMaxPushedText) {
    thread_local ThreadParser parser;
    const std::size_t head = std::min(text.size(), kPushedHead);
    xmlParserCtxt* ctxt = parser.Start(text.data(), static_cast<int>(head));
    if (!ctxt) return false;
    const bool ok = Parse(ctxt, text, head, true, handler, state, doc);
    parser.Finish();
    return ok;
  }
  xmlParserCtxt* ctxt = xmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size()));
  if (!ctxt) return false;
  const bool ok = Parse(ctxt, text, 0, false, handler, state, doc);
  xmlFreeParserCtxt(ctxt);
  return ok;
}

}  // namespace pqxml::detail
