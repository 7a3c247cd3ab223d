// Reading a few attributes of an XML text in one pass, without building a document: what
// Document::Load followed by FindElement and GetAttribute answers, at a fraction of the
// cost (no node, no copy of a name or value beyond those asked for).
//
// The text is taken or refused as Document::Load takes or refuses it (the same parser,
// options and bounds: document.h, and the tree builder's bound on nesting), and it is read
// to its end, so a fault anywhere refuses it. Plain texts such as the component writes are
// read by a small scanner of this folder instead of the parser, with the same answers;
// whatever the scanner is not certain of goes to the parser (scanner.h).
//
// Names match as Document's do: elements and attributes by their qualified names as the
// text spells them ("p:a", whether p is declared or not; "a" in a default namespace).
// Values are the attributes' texts with their references decoded and their white space
// normalised, as XML reads them.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pqxml {

// A question and its answer. The element is the first in document order, at any depth,
// called `element` whose attribute `key` equals `keyValue` exactly (letter case included):
// the element Document::FindElement(element, key, keyValue) gives. Of it, the attribute
// `wanted`.
struct AttributeQuery {
  std::string_view element;
  std::string_view key;
  std::string_view keyValue;
  std::string_view wanted;

  bool found = false;                // an element matched
  std::optional<std::string> value;  // its attribute `wanted`, when it has one
};

// Answers the queries from the text: false when the text is refused (the answers are
// then unset). Threads may read at once; each parses with its own parser.
bool FindAttributes(std::string_view text, std::span<AttributeQuery> queries);

}  // namespace pqxml
