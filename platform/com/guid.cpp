/*
 * Converts GUIDs to and from the braced text form. ToString prints each field in upper-case hex at
 * a fixed width; Parse reads 32 hex digits into 16 bytes and rebuilds data1, data2 and data3 most
 * significant byte first, with data4 taken as it stands, so Parse(g.ToString()) gives back g.
 */
#include "platform/com/guid.h"

#include <cstdio>

namespace pqcom {

std::string GUID::ToString() const {
  char buf[40];
  // The text is 38 characters, so 40 bytes hold it and its terminator; data1 0x00020400 prints as
  // "00020400".
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2,
                data3, data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6],
                data4[7]);
  return buf;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<GUID> GUID::Parse(std::string_view text) {
  // Braces are dropped only when both are present on a 38-character text; a single brace leaves a
  // length that fails the next check.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  std::uint8_t bytes[16];
  int n = 0;
  for (std::size_t i = 0; i < text.size();) {
    // In the 36-character form dashes must sit at offsets 8, 13, 18 and 23; every other pair of
    // characters is one byte, 16 pairs in all, so i + 1 never passes the end.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
    i += 2;
  }
  GUID g;
  g.data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
            (std::uint32_t{bytes[2]} << 8) | bytes[3];
  g.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  g.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.data4[i] = bytes[8 + i];
  return g;
}

}  // namespace pqcom
