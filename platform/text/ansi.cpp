#include "platform/text/ansi.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

namespace pqtext {

namespace {

// The iconv name of the configured code page: a bare number n means "CPn".
std::string CodePageName() {
  const char* setting = std::getenv("PQ_ANSI_CODEPAGE");
  std::string name = setting && *setting ? setting : "936";
  if (name.find_first_not_of("0123456789") == std::string::npos) name = "CP" + name;
  return name;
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

std::optional<std::int32_t> AnsiByteLength(std::string_view utf8) {
  thread_local Converter converter;
  iconv_t cd = converter.For(CodePageName());
  if (cd == Converter::Invalid()) return std::nullopt;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // initial shift state

  char* in = const_cast<char*>(utf8.data());  // iconv's signature, it does not write
  std::size_t inLeft = utf8.size();
  std::size_t total = 0;
  char buffer[512];
  constexpr std::size_t kFailed = static_cast<std::size_t>(-1);
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    total += sizeof buffer - outLeft;
    // EILSEQ or EINVAL: a character the code page lacks, or text that is not UTF-8.
    if (rc == kFailed && errno != E2BIG) return std::nullopt;
  }
  // A stateful code page may owe a closing shift sequence.
  char* out = buffer;
  std::size_t outLeft = sizeof buffer;
  if (iconv(cd, nullptr, nullptr, &out, &outLeft) == kFailed) return std::nullopt;
  total += sizeof buffer - outLeft;

  if (total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
  return static_cast<std::int32_t>(total);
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
