#include "platform/text/ansi.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

namespace pqtext {

namespace {

// The iconv name of the configured code page: a bare number n means "CPn", except for the
// numbers iconv knows by another name only. Unknown to it, 65001 would measure every text
// as no length at all, so that no value was fitted to its slot.
std::string CodePageName() {
  const char* setting = std::getenv("PQ_ANSI_CODEPAGE");
  std::string name = setting && *setting ? setting : "936";
  if (name.find_first_not_of("0123456789") != std::string::npos) return name;
  if (name == "65001") return "UTF-8";
  if (name == "54936") return "GB18030";
  return "CP" + name;
}

// One converter per thread, opened again only when the code page setting changes.
class Converter {
 public:
  ~Converter() { Close(); }

  iconv_t For(const std::string& codePage) {
    if (cd_ != Invalid() && codePage == codePage_) return cd_;
    Close();
    cd_ = iconv_open(codePage.c_str(), "UTF-8");
    codePage_ = codePage;
    return cd_;
  }

  static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

 private:
  void Close() {
    if (cd_ != Invalid()) iconv_close(cd_);
    cd_ = Invalid();
  }

  iconv_t cd_ = Invalid();
  std::string codePage_;
};

}  // namespace

namespace {

constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

// Converts *in into the buffer, adding the bytes written to *total; iconv's result.
std::size_t ConvertCounting(iconv_t cd, char** in, std::size_t* inLeft, std::size_t* total) {
  char buffer[512];
  char* out = buffer;
  std::size_t outLeft = sizeof buffer;
  const std::size_t rc = iconv(cd, in, inLeft, &out, &outLeft);
  *total += sizeof buffer - outLeft;
  return rc;
}

}  // namespace

std::optional<std::int32_t> AnsiByteLength(std::string_view utf8) {
  thread_local Converter converter;
  iconv_t cd = converter.For(CodePageName());
  if (cd == Converter::Invalid()) return std::nullopt;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // initial shift state

  char* in = const_cast<char*>(utf8.data());  // iconv's signature, it does not write
  std::size_t inLeft = utf8.size();
  std::size_t total = 0;
  while (inLeft > 0) {
    if (ConvertCounting(cd, &in, &inLeft, &total) != kFailed || errno == E2BIG) continue;
    // EILSEQ or EINVAL: a character the code page lacks, or text that is not UTF-8.
    std::size_t pos = static_cast<std::size_t>(in - utf8.data());
    std::uint32_t codePoint;
    if (!DecodeUtf8(utf8, &pos, &codePoint)) return std::nullopt;
    const std::size_t skipped = pos - static_cast<std::size_t>(in - utf8.data());
    in += skipped;
    inLeft -= skipped;
    // The replacement goes through the converter too, so a stateful code page counts it
    // with whatever shift it needs.
    char replacement[] = "?";
    char* r = replacement;
    std::size_t rLeft = 1;
    if (ConvertCounting(cd, &r, &rLeft, &total) == kFailed) return std::nullopt;
  }
  // A stateful code page may owe a closing shift sequence.
  if (ConvertCounting(cd, nullptr, nullptr, &total) == kFailed) return std::nullopt;

  if (total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
  return static_cast<std::int32_t>(total);
}

bool DecodeUtf8(std::string_view s, std::size_t* pos, std::uint32_t* codePoint) {
  std::size_t i = *pos;
  if (i >= s.size()) return false;
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::uint32_t cp;
  std::size_t n;
  if (c < 0x80) {
    cp = c;
    n = 1;
  } else if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F;
    n = 2;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F;
    n = 3;
  } else if ((c & 0xF8) == 0xF0) {
    cp = c & 0x07;
    n = 4;
  } else {
    return false;
  }
  if (n > s.size() - i) return false;
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (t & 0x3F);
  }
  static constexpr std::uint32_t kMinOf[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinOf[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
  *pos = i + n;
  *codePoint = cp;
  return true;
}

std::size_t CharCount(std::string_view utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;  // every byte but a continuation byte starts a character
  return n;
}

std::string_view CharPrefix(std::string_view utf8, std::size_t n) {
  std::size_t i = 0;
  for (; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
    if (n == 0) break;
    --n;
  }
  return utf8.substr(0, i);
}

}  // namespace pqtext
