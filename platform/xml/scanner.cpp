// The scanner of plain texts (scanner.h). It reads a strict subset of XML 1.0:
//
//   text        ::= ('<?xml' S 'version' Eq '1.0' (S 'encoding' Eq ('utf-8' | 'UTF-8'))?
//                    (S 'standalone' Eq ('yes' | 'no'))? S? '?>')? S? element S?
//   element     ::= '<' Name (S Name Eq Value)* S? ('/>' | '>' content '</' Name S? '>')
//   content     ::= (chars | element)*
//
// each value between ' or " as XML writes it, Eq and S as XML has them. Everything else
// makes it give up, the text going to the parser:
// - a byte order mark, any other declaration, DOCTYPE, comments, processing instructions,
//   CDATA sections;
// - a reference other than the five predefined entities (&amp; &lt; &gt; &apos; &quot;),
//   character references included;
// - a tab, line feed or carriage return inside a value (the parser normalises them);
// - a name with ':' (namespaces), beginning with "xml" in any letter case (reserved;
//   "xmlns" declares a namespace, which the parser does not report as an attribute), or
//   with a character other than ASCII letters, digits, '_', '-', '.' (not first) and the
//   CJK ideographs U+4E00–U+9FA5, which are name characters in every edition of XML 1.0
//   (the fourth edition's list ends at U+9FA5; the parser follows the fifth);
// - a text longer than kMostBytes, nesting deeper than kMostDepth, an element with more
//   than kMostAttributes attributes, a name longer than kMostNameBytes, more than
//   kMostQueries queries: far below the parser's own bounds, which stay the parser's.
// Within what it takes it checks all that makes the text well-formed: UTF-8 without
// overlong forms, surrogates or code points above U+10FFFF, only characters XML allows;
// one root element with only white space around it; tags nested and closed by their names;
// no attribute twice in an element; no '<' in a value; no "]]>" in character data.
#include "platform/xml/scanner.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/xml/document.h"

namespace pqxml::detail {

namespace {

constexpr std::size_t kMostBytes = 32 * 1024;
constexpr std::size_t kMostDepth = 32;
constexpr std::size_t kMostAttributes = 64;
constexpr std::size_t kMostNameBytes = 256;
constexpr std::size_t kMostQueries = 16;

// Within these the parser's bounds on attributes cannot be reached: an attribute takes at
// least five bytes of text (" a=''").
static_assert(kMostAttributes <= kMaxAttributesPerElement);
static_assert(kMostBytes / 5 <= kMaxAttributes);
static_assert(kMostBytes <= kMaxTextBytes);

// What a byte means where characters are read.
enum ByteClass : unsigned char {
  kPlain,      // an ASCII character that stands for itself
  kStop,       // one the reader must look at
  kMultibyte,  // the first of a multi-byte sequence, or no UTF-8 at all
  kNotChar,    // a control character XML does not allow
};

using ByteClasses = std::array<unsigned char, 256>;

constexpr ByteClasses Classes(std::string_view stops) {
  ByteClasses classes{};
  for (std::size_t c = 0; c < classes.size(); ++c) {
    if (c == '\t' || c == '\n' || c == '\r')
      classes[c] = kPlain;
    else if (c < 0x20)
      classes[c] = kNotChar;
    else if (c < 0x80)
      classes[c] = kPlain;
    else
      classes[c] = kMultibyte;
  }
  for (const char c : stops) classes[static_cast<unsigned char>(c)] = kStop;
  return classes;
}

constexpr ByteClasses kCharData = Classes("<&]");
constexpr ByteClasses kValue = Classes("<&'\"\t\n\r");

// ASCII name characters: 1 may begin a name, 2 only follow.
constexpr std::array<unsigned char, 128> NameBytes() {
  std::array<unsigned char, 128> bytes{};
  for (std::size_t c = 0; c < bytes.size(); ++c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
      bytes[c] = 1;
    else if ((c >= '0' && c <= '9') || c == '-' || c == '.')
      bytes[c] = 2;
  }
  return bytes;
}

constexpr std::array<unsigned char, 128> kNameBytes = NameBytes();

constexpr std::array<bool, 256> Spaces() {
  std::array<bool, 256> spaces{};
  for (const char c : {' ', '\t', '\n', '\r'}) spaces[static_cast<unsigned char>(c)] = true;
  return spaces;
}

constexpr std::array<bool, 256> kSpaces = Spaces();

// The five predefined entities, as "name;" after the '&', with the character each means.
struct Entity {
  std::string_view name;
  char character;
};
constexpr std::array<Entity, 5> kEntities{
    {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}}};

// The entity whose name begins `rest` (the text just past the '&'), nullptr when none does.
const Entity* EntityAt(std::string_view rest) {
  for (const Entity& e : kEntities)
    if (rest.starts_with(e.name)) return &e;
  return nullptr;
}

// A piece of the text. Trivial, unlike std::string_view, so that the scanner's arrays of
// them cost nothing to set up.
struct Piece {
  const char* data;
  std::size_t size;
  std::string_view View() const { return {data, size}; }
};

// A value as the text has it (between its quotes), and whether it holds references.
struct Value {
  Piece raw;
  bool references;
};

bool ValueIs(const Value& value, std::string_view wanted) {
  std::string_view raw = value.raw.View();
  if (!value.references) return raw == wanted;
  for (;;) {
    const std::size_t amp = raw.find('&');
    if (amp == std::string_view::npos) return raw == wanted;
    if (!wanted.starts_with(raw.substr(0, amp))) return false;
    wanted.remove_prefix(amp);
    const Entity* e = EntityAt(raw.substr(amp + 1));  // the scan made sure there is one
    if (wanted.empty() || wanted.front() != e->character) return false;
    wanted.remove_prefix(1);
    raw.remove_prefix(amp + 1 + e->name.size());
  }
}

std::string Decoded(const Value& value) {
  std::string_view raw = value.raw.View();
  if (!value.references) return std::string(raw);
  std::string text;
  text.reserve(raw.size());
  for (std::size_t amp; (amp = raw.find('&')) != std::string_view::npos;) {
    const Entity* e = EntityAt(raw.substr(amp + 1));
    text.append(raw.substr(0, amp)) += e->character;
    raw.remove_prefix(amp + 1 + e->name.size());
  }
  return text.append(raw);
}

struct Attribute {
  Piece name;
  std::uint64_t head;  // Scanner::Head of the name
  Value value;
};

// What the scan has found for a query so far.
struct Answer {
  bool found;
  bool hasValue;
  Value value;
};

class Scanner {
 public:
  Scanner(std::string_view text, std::span<const AttributeQuery> queries, Answer* answers)
      : p_(reinterpret_cast<const unsigned char*>(text.data())),
        end_(p_ + text.size()),
        queries_(queries),
        answers_(answers),
        open_(queries.size()) {}

  // True when the whole text is of the subset read, and well-formed.
  bool Read() {
    if (Ahead("<?xml") && !Declaration()) return false;
    SkipSpace();
    if (!StartTag()) return false;
    while (depth_ > 0) {
      if (!CharData() || p_ == end_) return false;
      if (end_ - p_ >= 2 && p_[1] == '/') {
        if (!EndTag()) return false;
      } else if (!StartTag()) {
        return false;
      }
    }
    SkipSpace();
    return p_ == end_;
  }

 private:
  std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }

  bool Ahead(std::string_view s) const {
    return Left() >= s.size() && std::memcmp(p_, s.data(), s.size()) == 0;
  }

  // Passes over s when it comes next.
  bool Take(std::string_view s) {
    if (!Ahead(s)) return false;
    p_ += s.size();
    return true;
  }

  // Passes over white space; how many bytes it was.
  std::size_t SkipSpace() {
    const unsigned char* from = p_;
    while (p_ != end_ && kSpaces[*p_]) ++p_;
    return static_cast<std::size_t>(p_ - from);
  }

  // Eq ::= S? '=' S?, most often a bare '='.
  bool Equals() {
    if (p_ != end_ && *p_ != '=') SkipSpace();
    if (p_ == end_ || *p_ != '=') return false;
    ++p_;
    if (p_ != end_ && *p_ != '\'' && *p_ != '"') SkipSpace();
    return true;
  }

  // One of the choices between quotes.
  bool QuotedChoice(std::initializer_list<std::string_view> choices) {
    if (p_ == end_ || (*p_ != '\'' && *p_ != '"')) return false;
    const char quote = static_cast<char>(*p_);
    for (const std::string_view choice : choices) {
      if (Left() > choice.size() + 1 && std::memcmp(p_ + 1, choice.data(), choice.size()) == 0 &&
          p_[choice.size() + 1] == quote) {
        p_ += choice.size() + 2;
        return true;
      }
    }
    return false;
  }

  bool Declaration() {
    p_ += 5;  // "<?xml"
    if (SkipSpace() == 0) return false;
    if (!Take("version") || !Equals() || !QuotedChoice({"1.0"})) return false;
    std::size_t space = SkipSpace();
    if (space > 0 && Take("encoding")) {
      if (!Equals() || !QuotedChoice({"utf-8", "UTF-8"})) return false;
      space = SkipSpace();
    }
    if (space > 0 && Take("standalone")) {
      if (!Equals() || !QuotedChoice({"yes", "no"})) return false;
      SkipSpace();
    }
    return Take("?>");
  }

  // Passes over the multi-byte UTF-8 sequence at p_; false when the bytes are no
  // well-formed UTF-8 of a character XML allows (p_ unchanged).
  bool Multibyte() {
    const unsigned char* s = p_;
    const std::size_t left = Left();
    const unsigned c = s[0];
    auto continues = [s](std::size_t i) { return (s[i] & 0xC0) == 0x80; };
    if (c < 0xE0) {  // also a continuation byte where a character should begin
      if (c < 0xC2 || left < 2 || !continues(1)) return false;
      p_ += 2;
      return true;
    }
    if (c < 0xF0) {
      if (left < 3 || !continues(1) || !continues(2)) return false;
      const char32_t cp = (c & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu);
      // An overlong form, a surrogate, U+FFFE or U+FFFF.
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || cp >= 0xFFFE) return false;
      p_ += 3;
      return true;
    }
    if (c > 0xF4 || left < 4 || !continues(1) || !continues(2) || !continues(3)) return false;
    const char32_t cp =
        (c & 0x07u) << 18 | (s[1] & 0x3Fu) << 12 | (s[2] & 0x3Fu) << 6 | (s[3] & 0x3Fu);
    if (cp < 0x10000 || cp > 0x10FFFF) return false;
    p_ += 4;
    return true;
  }

  // Passes over a CJK ideograph U+4E00–U+9FA5 at p_: the three bytes E4 B8 80 to E9 BE A5
  // (UTF-8 keeps the order of code points), the last two continuation bytes.
  bool Ideograph() {
    if (Left() < 3) return false;
    const std::uint32_t bytes = std::uint32_t{p_[0]} << 16 | std::uint32_t{p_[1]} << 8 | p_[2];
    if ((bytes & 0xC0C0) != 0x8080 || bytes - 0xE4B880 > 0xE9BEA5 - 0xE4B880) return false;
    p_ += 3;
    return true;
  }

  bool Name(Piece* name) {
    const unsigned char* from = p_;
    if (p_ == end_) return false;
    if (*p_ < 0x80) {
      if (kNameBytes[*p_] != 1) return false;
      ++p_;
    } else if (!Ideograph()) {
      return false;
    }
    while (p_ != end_) {
      if (*p_ < 0x80) {
        if (kNameBytes[*p_] == 0) break;
        ++p_;
      } else if (!Ideograph()) {
        return false;
      }
    }
    const std::size_t size = static_cast<std::size_t>(p_ - from);
    if (size > kMostNameBytes) return false;
    // Reserved names, "xmlns" among them.
    if (size >= 3 && (from[0] | 0x20) == 'x' && (from[1] | 0x20) == 'm' && (from[2] | 0x20) == 'l')
      return false;
    // What follows a name in this subset is white space, '=', '>' or '/'; a ':' (a
    // namespace prefix) or any other character gives up.
    if (p_ != end_ && *p_ == ':') return false;
    *name = {reinterpret_cast<const char*>(from), size};
    return true;
  }

  // Passes over a reference at p_ (the '&'); false when it is not a predefined entity.
  bool Reference() {
    const Entity* e =
        EntityAt({reinterpret_cast<const char*>(p_ + 1), static_cast<std::size_t>(Left() - 1)});
    if (!e) return false;
    p_ += 1 + e->name.size();
    return true;
  }

  // Passes over characters up to the next byte `classes` stops at, or the end of the text;
  // false at a byte that is no character XML allows.
  bool ToStop(const ByteClasses& classes) {
    while (p_ != end_) {
      const unsigned char kind = classes[*p_];
      if (kind == kPlain) {
        ++p_;
      } else if (kind == kMultibyte) {
        if (!Multibyte()) return false;
      } else {
        return kind == kStop;
      }
    }
    return true;
  }

  bool QuotedValue(Value* value) {
    if (p_ == end_ || (*p_ != '\'' && *p_ != '"')) return false;
    const unsigned char quote = *p_++;
    const unsigned char* from = p_;
    for (;;) {
      if (!ToStop(kValue) || p_ == end_) return false;
      if (*p_ == quote) break;
      if (*p_ == '\'' || *p_ == '"') {
        ++p_;
      } else if (*p_ == '&') {
        if (!Reference()) return false;
        value->references = true;
      } else {
        return false;  // '<', or white space the parser would normalise
      }
    }
    value->raw = {reinterpret_cast<const char*>(from), static_cast<std::size_t>(p_ - from)};
    ++p_;
    return true;
  }

  // Character data up to the next '<' or the end of the text.
  bool CharData() {
    for (;;) {
      if (!ToStop(kCharData)) return false;
      if (p_ == end_ || *p_ == '<') return true;
      if (*p_ == '&') {
        if (!Reference()) return false;
      } else {  // ']'
        if (Ahead("]]>")) return false;
        ++p_;
      }
    }
  }

  // The first eight bytes of a name (zero after a shorter one's end) with its size: two
  // names that differ here differ, so most comparisons of names end with this one.
  static_assert(std::endian::native == std::endian::little, "Head keeps a short name's bytes");
  std::uint64_t Head(Piece name) const {
    std::uint64_t head = 0;
    const std::size_t size = name.size;
    if (size >= 8) {
      std::memcpy(&head, name.data, 8);
    } else if (end_ - reinterpret_cast<const unsigned char*>(name.data) >= 8) {
      std::memcpy(&head, name.data, 8);
      head &= (std::uint64_t{1} << (8 * size)) - 1;  // the name's bytes alone
    } else {
      std::memcpy(&head, name.data, size);
    }
    return head ^ std::uint64_t{size} << 59;
  }

  // A start tag or an empty element's tag at p_ ('<').
  bool StartTag() {
    if (p_ == end_ || *p_ != '<') return false;
    ++p_;
    Piece name;
    if (!Name(&name)) return false;
    std::size_t count = 0;
    // One bit per attribute name of the element, chosen by its head: where the bit of a
    // new name is not set yet, no earlier name is the same.
    std::uint64_t seen = 0;
    for (;;) {
      const std::size_t space = SkipSpace();
      if (p_ == end_) return false;
      if (*p_ == '>') {
        ++p_;
        if (depth_ == kMostDepth) return false;
        stack_[depth_++] = name;
        break;
      }
      if (*p_ == '/') {
        if (Left() < 2 || p_[1] != '>') return false;
        p_ += 2;
        break;
      }
      if (space == 0 || count == kMostAttributes) return false;
      Attribute& a = attributes_[count];
      a.value.references = false;
      if (!Name(&a.name) || !Equals() || !QuotedValue(&a.value)) return false;
      a.head = Head(a.name);
      const std::uint64_t bit = std::uint64_t{1} << ((a.head * 0x9E3779B97F4A7C15u) >> 58);
      if (seen & bit) {
        for (std::size_t i = 0; i < count; ++i)
          if (attributes_[i].head == a.head && attributes_[i].name.View() == a.name.View())
            return false;
      }
      seen |= bit;
      ++count;
    }
    if (open_ > 0) Match(name, count);
    return true;
  }

  bool EndTag() {
    p_ += 2;  // "</"
    const std::string_view name = stack_[depth_ - 1].View();
    if (!Take(name)) return false;
    SkipSpace();
    if (!Take(">")) return false;
    --depth_;
    return true;
  }

  const Attribute* Find(std::size_t count, std::string_view name) const {
    for (std::size_t i = 0; i < count; ++i)
      if (attributes_[i].name.View() == name) return &attributes_[i];
    return nullptr;
  }

  void Match(Piece element, std::size_t count) {
    const std::string_view name = element.View();
    for (std::size_t q = 0; q < queries_.size(); ++q) {
      Answer& answer = answers_[q];
      const AttributeQuery& query = queries_[q];
      if (answer.found || query.element != name) continue;
      const Attribute* key = Find(count, query.key);
      if (!key || !ValueIs(key->value, query.keyValue)) continue;
      answer.found = true;
      --open_;
      if (const Attribute* wanted = Find(count, query.wanted)) {
        answer.hasValue = true;
        answer.value = wanted->value;
      }
    }
  }

  const unsigned char* p_;
  const unsigned char* const end_;
  const std::span<const AttributeQuery> queries_;
  Answer* const answers_;
  std::size_t open_;  // queries not answered yet
  std::array<Piece, kMostDepth> stack_;
  std::size_t depth_ = 0;
  std::array<Attribute, kMostAttributes> attributes_;
};

}  // namespace

bool ScanAttributes(std::string_view text, std::span<AttributeQuery> queries) {
  Clear(queries);
  if (text.size() > kMostBytes || queries.size() > kMostQueries) return false;
  std::array<Answer, kMostQueries> answers;
  for (std::size_t q = 0; q < queries.size(); ++q) answers[q] = {};
  Scanner scanner(text, queries, answers.data());
  if (!scanner.Read()) return false;
  // The answers are written only once the whole text is taken.
  try {
    for (std::size_t q = 0; q < queries.size(); ++q) {
      queries[q].found = answers[q].found;
      if (answers[q].hasValue) queries[q].value = Decoded(answers[q].value);
    }
  } catch (...) {
    Clear(queries);
    return false;
  }
  return true;
}

}  // namespace pqxml::detail
