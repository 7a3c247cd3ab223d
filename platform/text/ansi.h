// Byte lengths in the system's ANSI code page. The code page is a platform setting:
// the environment variable PQ_ANSI_CODEPAGE (a number such as 936, or an iconv name),
// default 936, so a Chinese character counts 2 bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace pqtext {

// Bytes of the UTF-8 text converted to the ANSI code page; nothing when it does not convert.
std::optional<std::int32_t> AnsiByteLength(std::string_view utf8);
// Characters (Unicode code points) of a UTF-8 text.
std::size_t CharCount(std::string_view utf8);
// The first n characters of a UTF-8 text.
std::string_view CharPrefix(std::string_view utf8, std::size_t n);

}  // namespace pqtext
