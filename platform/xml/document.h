// A read-only XML DOM over libxml2: load a text, find elements, read attributes.
// Loading is strict XML 1.0 and safe for untrusted text: no DTD is loaded, no entity
// is substituted or fetched, nothing touches the network, and an input that is not
// well-formed gives no document at all. Refused before it is parsed: a text longer than
// kMaxTextBytes (a third of that when its first bytes make the parser read it in an
// encoding other than UTF-8), and one with more attributes than kMaxAttributesPerElement
// on one element or kMaxAttributes in all (the parser checks each attribute against the
// others of its element, so its work grows with the square of their number).
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pqxml {

constexpr std::size_t kMaxAttributesPerElement = 256;
constexpr std::size_t kMaxAttributes = 10000;
// libxml2's tree builder stops at a text node longer than 10 MB without marking the text
// as not well-formed, which would give a document cut short there (whatever follows
// unread, faults included); no description comes near this length. A text read in another
// encoding is held to a third of it, since its UTF-8 form may take three bytes for one.
constexpr std::size_t kMaxTextBytes = 10'000'000;

class Element {
 public:
  Element() = default;
  explicit Element(void* node) : node_(node) {}
  explicit operator bool() const { return node_ != nullptr; }

  std::string Name() const;
  // The attribute's value, or nothing when the element has no such attribute.
  std::optional<std::string> GetAttribute(std::string_view name) const;

 private:
  void* node_ = nullptr;  // xmlNode*
};

class Document {
 public:
  // nullptr when the text is not a well-formed XML document.
  static std::unique_ptr<Document> Load(std::string_view text);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  Element DocumentElement() const;
  // The first element in document order, at any depth, called `name` whose attribute
  // `attr` equals `value` exactly (letter case included); an empty Element when none.
  Element FindElement(std::string_view name, std::string_view attr, std::string_view value) const;

 private:
  explicit Document(void* doc) : doc_(doc) {}
  void* doc_;  // xmlDoc*
};

}  // namespace pqxml
