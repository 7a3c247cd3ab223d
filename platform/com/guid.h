// 128-bit class, interface and library identifiers in their usual text form
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pqcom {

struct GUID {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  friend bool operator==(const GUID&, const GUID&) = default;

  // Upper-case, with braces.
  std::string ToString() const;
  // Accepts the text form with or without braces, in either letter case.
  static std::optional<GUID> Parse(std::string_view text);
};

using IID = GUID;
using CLSID = GUID;

// For compile-time identifiers: MakeGuid(0x12345678, 0x1234, 0x1234, {0x12, ...}).
constexpr GUID MakeGuid(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3,
                        std::array<std::uint8_t, 8> d4) {
  return GUID{d1, d2, d3, d4};
}

}  // namespace pqcom
