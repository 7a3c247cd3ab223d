// The parse both readers of this folder run (document.h builds a tree, attributes.h reads
// as it goes): one set of bounds, options and refusals, so that they take and refuse the
// same texts. Internal to platform/xml.
//
// A text is refused when it is empty, longer than the bounds of document.h allow or has
// more attributes than they allow, is not well-formed XML 1.0, or has a document type
// declaration (refused outright: no entity can then be declared, expanded or fetched), or
// when the parser could not get the memory it asked for. Nothing touches the network and
// nothing is printed. A text is UTF-8 whatever its declaration says (a UTF-16 byte order
// mark is still read as one).
#pragma once
#include <libxml/parser.h>

#include <string_view>

namespace pqxml::detail {

// What a parse's handlers share with ParseText, as the context's _private. A handler that
// finds the text unacceptable sets `refused` and stops the parser (Refuse()).
struct ParseState {
  bool refused = false;
};

void Refuse(xmlParserCtxt* ctxt);

// Parses the text with the handler (nullptr: libxml2's tree builder), its handlers reaching
// `state` through ctxt->_private. The handler's internalSubset and serror are replaced
// (a document type refuses the text; errors are dropped). True when the text is well-formed,
// has a root element, and nothing refused it. With the tree builder, *doc receives the
// document (nullptr when the text is refused); doc is nullptr for any other handler.
bool ParseText(std::string_view text, const xmlSAXHandler* handler, ParseState* state,
               xmlDoc** doc);

}  // namespace pqxml::detail
