#include "platform/xml/attributes.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstddef>
#include <cstdint>

#include "platform/xml/parser.h"
#include "platform/xml/scanner.h"

namespace pqxml {

namespace {

std::string_view View(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// Whether prefix:local (local alone when there is no prefix) is `wanted`.
bool QualifiedIs(const xmlChar* prefix, const xmlChar* local, std::string_view wanted) {
  const std::string_view name = View(local);
  if (!prefix) return name == wanted;
  const std::string_view p = View(prefix);
  return wanted.size() == p.size() + 1 + name.size() && wanted.starts_with(p) &&
         wanted[p.size()] == ':' && wanted.ends_with(name);
}

// The parser hands an element's attributes in fives: local name, prefix, namespace,
// value, end of the value.
constexpr int kLocal = 0, kPrefix = 1, kValue = 3, kValueEnd = 4;

// The first attribute called `wanted`, nullptr when there is none.
const xmlChar** FindAttribute(const xmlChar** attributes, int count, std::string_view wanted) {
  for (int i = 0; i < count; ++i) {
    const xmlChar** a = attributes + 5 * i;
    if (QualifiedIs(a[kPrefix], a[kLocal], wanted)) return a;
  }
  return nullptr;
}

// The value as the parser hands it has its references decoded, except that an ampersand
// (written "&amp;" or "&#38;") comes as "&#38;", which the tree builder decodes when it
// makes the attribute's text. So each '&' of it begins "&#38;".
std::string_view RawValue(const xmlChar** a) {
  return {reinterpret_cast<const char*>(a[kValue]),
          static_cast<std::size_t>(a[kValueEnd] - a[kValue])};
}

std::string Decode(std::string_view raw) {
  constexpr std::string_view kAmpersand = "&#38;";
  std::string text;
  text.reserve(raw.size());
  for (std::size_t at; (at = raw.find(kAmpersand)) != std::string_view::npos;) {
    text.append(raw.substr(0, at)) += '&';
    raw.remove_prefix(at + kAmpersand.size());
  }
  return text.append(raw);
}

bool ValueIs(const xmlChar** a, std::string_view wanted) {
  const std::string_view raw = RawValue(a);
  if (raw.find('&') == std::string_view::npos) return raw == wanted;
  return Decode(raw) == wanted;
}

struct Reader : detail::ParseState {
  std::span<AttributeQuery> queries;
  std::size_t open = 0;    // queries not answered yet
  unsigned int depth = 0;  // elements open
  bool root = false;
};

Reader& Of(void* ctx) {
  void* state = static_cast<xmlParserCtxt*>(ctx)->_private;
  return *static_cast<Reader*>(static_cast<detail::ParseState*>(state));
}

void Match(Reader& reader, const xmlChar* local, const xmlChar* prefix, int count,
           const xmlChar** attributes) {
  for (AttributeQuery& q : reader.queries) {
    if (q.found || !QualifiedIs(prefix, local, q.element)) continue;
    const xmlChar** key = FindAttribute(attributes, count, q.key);
    if (!key || !ValueIs(key, q.keyValue)) continue;
    q.found = true;
    --reader.open;
    if (const xmlChar** wanted = FindAttribute(attributes, count, q.wanted))
      q.value = Decode(RawValue(wanted));
  }
}

void StartElement(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar*, int,
                  const xmlChar**, int count, int, const xmlChar** attributes) {
  Reader& reader = Of(ctx);
  reader.root = true;
  // The tree builder refuses an element nested deeper than this (the push parser leaves
  // that check to it).
  if (reader.depth++ > xmlParserMaxDepth) {
    detail::Refuse(static_cast<xmlParserCtxt*>(ctx));
    return;
  }
  if (reader.open == 0) return;
  // No exception may pass through the parser, which is C: a value that cannot be copied
  // refuses the text.
  try {
    Match(reader, local, prefix, count, attributes);
  } catch (...) {
    detail::Refuse(static_cast<xmlParserCtxt*>(ctx));
  }
}

void EndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) { --Of(ctx).depth; }

xmlSAXHandler MakeHandler() {
  xmlSAXHandler handler{};
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = StartElement;
  handler.endElementNs = EndElement;
  return handler;
}

thread_local std::uint64_t scannedTexts = 0;

}  // namespace

namespace detail {

void Clear(std::span<AttributeQuery> queries) {
  for (AttributeQuery& q : queries) {
    q.found = false;
    q.value.reset();
  }
}

bool ParseAttributes(std::string_view text, std::span<AttributeQuery> queries) {
  static const xmlSAXHandler handler = MakeHandler();
  Clear(queries);
  Reader reader;
  reader.queries = queries;
  reader.open = queries.size();
  const bool read = ParseText(text, &handler, &reader, nullptr) && reader.root;
  if (!read) Clear(queries);
  return read;
}

std::uint64_t ScannedTextsOfThisThread() { return scannedTexts; }

}  // namespace detail

bool FindAttributes(std::string_view text, std::span<AttributeQuery> queries) {
  if (detail::ScanAttributes(text, queries)) {
    ++scannedTexts;
    return true;
  }
  return detail::ParseAttributes(text, queries);
}

}  // namespace pqxml
