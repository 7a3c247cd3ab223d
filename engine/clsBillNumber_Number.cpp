// The number request: the document description in, the document code out.
#include <array>
#include <span>
#include <utility>

#include "engine/ModError.h"
#include "engine/ModGolbal.h"
#include "engine/SystemBeep.h"
#include "engine/clsBillNumber.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/text/ansi.h"
#include "platform/xml/attributes.h"

std::string clsBillNumber::GetNumber(const std::string& xmlString, bool bSaveAndValidate) {
  if (!CheckLoaded()) return {};
  std::array<std::string, 3> values;
  // A description that does not load (no XML, or XML the parser refuses: a DTD, an
  // entity) is an argument the request cannot take; the host is told so by its number.
  if (!GetSeedFromXml(xmlString, &values)) {
    SetLastErr(pqcom::err::kInvalidProcedureCall);
    return {};
  }

  const std::array<Slot, 3> slots = Slots();
  std::array<std::string, 3> parts;

  // A request that cannot end in a code fails before anything is looked up or counted:
  // every failure after the counter step would leave a number spent.
  for (const Slot& slot : slots) {
    if (!slot.kind.empty() && slot.len > billerr::kMaxPartLength) {
      SetLastErr(billerr::kLengthTooLarge);
      return {};
    }
  }
  if (GlideLen > billerr::kMaxPartLength) {
    SetLastErr(billerr::kLengthTooLarge);
    return {};
  }
  // No serial fits in a width of 0 or less.
  if (GlideLen <= 0) {
    SystemBeep();
    SetLastErr(billerr::kSerialTooLong);
    return {};
  }

  for (std::size_t i = 0; i < slots.size(); ++i) {
    const Slot& slot = slots[i];
    if (slot.kind.empty()) continue;
    if (values[i].empty()) {
      SetLastErr(billerr::kNoPrefixValue);
      return {};
    }
    try {
      parts[i] = ConvertValue(slot.kind, slot.rule, values[i]);
    } catch (const pqdb::DbError&) {
      // A lookup that could not run is no missing row: the value must not stand in for
      // a code the database would have given.
      SetLastErr(billerr::kNoSerial);
      return {};
    }
    if (parts[i].empty()) {
      SetLastErr(billerr::kPrefixNotConverted);
      parts[i] = FitToLength(values[i], slot.len);
    }
  }

  std::string key;
  if (const int glide = GetGlideIndex(); glide != 0) {
    key = parts[glide - 1];
    // A date basis keys by the document's own date, not by the part. A value that is no
    // date has no period: keyed by any stand-in date it would share that date's counter,
    // and two documents would get one code.
    if (DateBasisKey(values[glide - 1], &key) == DateKey::NoDate) {
      SetLastErr(billerr::kBasisNotDate);
      return {};
    }
  }

  const std::string serial = GetGlideNumber(key, bSaveAndValidate, {});
  // Prefix parts without a serial are no document code.
  if (serial.empty()) {
    SetLastErr(billerr::kNoSerial);
    return {};
  }

  // The counter's number only outgrows the serial length once the counter has passed the
  // last number of that width; the number it just issued is then spent.
  if (static_cast<std::int64_t>(pqtext::CharCount(serial)) > GlideLen) {
    SystemBeep();
    SetLastErr(billerr::kSerialTooLong);
    return {};
  }
  return parts[0] + parts[1] + parts[2] + ZeroPadLeft(serial, GlideLen);
}

std::string clsBillNumber::FitToLength(const std::string& text, std::int32_t nLen) const {
  try {
    if (nLen < 0) return text;
    const std::int32_t bytes = GetByteLen(text);
    // A text that does not convert measures 0 bytes: that is a failure, not a length.
    if (bytes == 0 && !text.empty()) return text;
    if (bytes == nLen) return text;
    if (bytes < nLen) return std::string(static_cast<std::size_t>(nLen - bytes), '0') + text;
    return std::string(pqtext::CharPrefix(text, static_cast<std::size_t>(nLen)));
  } catch (...) {
    return text;
  }
}

bool clsBillNumber::GetSeedFromXml(const std::string& xmlString,
                                   std::array<std::string, 3>* seeds) const {
  // One pass over the description for the kinds of all used slots: it is parsed to its
  // end whatever it holds, and no tree of it is built.
  const std::array<const std::string*, 3> kinds{&Prefix1, &Prefix2, &Prefix3};
  std::array<pqxml::AttributeQuery, 3> queries;
  std::array<std::size_t, 3> slotOf{};
  std::size_t used = 0;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i]->empty()) continue;
    pqxml::AttributeQuery& query = queries[used];
    query.element = "前缀";
    query.key = "对象名称";
    query.keyValue = *kinds[i];
    query.wanted = "种子";
    slotOf[used++] = i;
  }
  if (!pqxml::FindAttributes(xmlString, std::span(queries.data(), used))) return false;
  *seeds = {};
  for (std::size_t q = 0; q < used; ++q)
    (*seeds)[slotOf[q]] = std::move(queries[q].value).value_or(std::string());
  return true;
}

int clsBillNumber::GetGlideIndex() const {
  if (Glide.empty()) return 0;
  if (Prefix1 == Glide) return 1;
  if (Prefix2 == Glide) return 2;
  if (Prefix3 == Glide) return 3;
  return 0;
}
