// Byte lengths in the system's ANSI code page. The code page is a platform setting:
// the environment variable PQ_ANSI_CODEPAGE (a code page number such as 936, 65001 for
// UTF-8 or 54936 for GB18030, or an iconv name), default 936, so a Chinese character
// counts 2 bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pqtext {

// Bytes of the UTF-8 text converted to the ANSI code page. A character the code page
// lacks is written as the system writes it, as one replacement character ("?", one byte
// in the usual code pages), so the rest of the text still counts. Nothing when the text is
// not UTF-8 (a broken or cut sequence, an encoded surrogate) or the code page is unknown.
std::optional<std::int32_t> AnsiByteLength(std::string_view utf8);
// Reads the UTF-8 character at *pos into *codePoint and moves *pos past it. False, with
// nothing changed, for a sequence that is not UTF-8: a stray or missing continuation byte,
// an overlong form, a surrogate, a value beyond U+10FFFF, a sequence cut by the end.
bool DecodeUtf8(std::string_view utf8, std::size_t* pos, std::uint32_t* codePoint);
// Characters (Unicode code points) of a UTF-8 text: every byte but a continuation byte
// starts one, so a broken sequence is counted, not refused.
std::size_t CharCount(std::string_view utf8);
// The first n characters of a UTF-8 text, counted as CharCount counts them; the whole text
// when it has fewer.
std::string_view CharPrefix(std::string_view utf8, std::size_t n);

}  // namespace pqtext
