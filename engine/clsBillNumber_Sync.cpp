// Counter synchronisation: raises the counter of a serial key to the highest serial
// already used in a business table, so that the next request continues after it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "engine/CounterNumber.h"
#include "engine/ModError.h"
#include "engine/ModGolbal.h"
#include "engine/SqlCondition.h"
#include "engine/clsBillNumber.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/text/ansi.h"

using pqcom::ComError;
using pqcom::Variant;

namespace {

// A serial as a whole decimal number: without the zeros that fill it to its width ("0"
// when it is all zeros); the empty text stays empty.
std::string WithoutLeadingZeros(const std::string& serial) {
  if (serial.empty()) return serial;
  const auto significant = serial.find_first_not_of('0');
  return significant == std::string::npos ? "0" : serial.substr(significant);
}

// Whether a maximum (a counter number) is above the counter's last number, the next
// number minus one: at or above the next number. A next number that is not a counter
// number counts as last number 0 (a failed preview), except digits beyond a counter's
// limit, which are above any maximum a counter can hold.
bool AboveLastNumber(const std::string& maximum, const std::string& next) {
  if (ReadCounterNumber(next)) return CompareCounterNumbers(maximum, next) >= 0;
  if (!next.empty() && next.find_first_not_of("0123456789") == std::string::npos) return false;
  return CompareCounterNumbers(maximum, "0") > 0;
}

// The leading characters of a code that take exactly `bytes` bytes in the ANSI code page;
// nothing when no run of whole characters does, or a character does not convert.
std::optional<std::string_view> AnsiPrefix(std::string_view code, std::int64_t bytes) {
  std::size_t end = 0;
  std::int64_t taken = 0;
  while (taken < bytes && end < code.size()) {
    std::size_t next = end;
    std::uint32_t codePoint = 0;
    if (!pqtext::DecodeUtf8(code, &next, &codePoint)) return std::nullopt;
    const std::optional<std::int32_t> n = pqtext::AnsiByteLength(code.substr(end, next - end));
    if (!n) return std::nullopt;
    taken += *n;
    end = next;
  }
  if (taken != bytes) return std::nullopt;
  return code.substr(0, end);
}

#ifdef PQ_TEST_HOOKS
int scanTimeoutForTesting = 0;
#endif

int ScanTimeoutMs() {
#ifdef PQ_TEST_HOOKS
  if (scanTimeoutForTesting > 0) return scanTimeoutForTesting;
#endif
  return kScanTimeoutMs;
}

}  // namespace

#ifdef PQ_TEST_HOOKS
int SetScanTimeoutForTesting(int timeoutMs) {
  const int before = scanTimeoutForTesting;
  scanTimeoutForTesting = timeoutMs;
  return before;
}
#endif

bool clsBillNumber::DataSynchronizationA(const std::string& sTableName,
                                         const std::string& sFieldName,
                                         const std::string& sVoucherCode,
                                         const std::string& sSeed,
                                         const std::string& strWhere) {
  if (!CheckLoaded()) return false;
  try {
    const std::int32_t total = GetTotalLength();
    const std::int64_t prefixLen = std::int64_t{total} - GlideLen;
    if (prefixLen < 0) throw ComError(pqcom::err::kInvalidProcedureCall);
    // The counter is keyed as a number request with sSeed as the basis slot's value keys
    // it: raised under any other key, the counter would be one that no request uses, the
    // requests' own would stay behind the codes in use, and success would be reported.
    // So a rule whose Glide names no slot (GetGlideIndex; another letter case included)
    // raises the empty key's counter, and a date basis keys by the seed's date and refuses
    // a seed that is no date, as the request does. The empty seed stays the empty key.
    const int glide = GetGlideIndex();
    const bool keyed = glide != 0 && !sSeed.empty();
    std::string key;
    bool dateKeyed = false;
    if (keyed) {
      const DateKey dated = DateBasisKey(sSeed, &key);
      if (dated == DateKey::NoDate) throw ComError(billerr::kBasisNotDate);
      dateKeyed = dated == DateKey::Keyed;
    }
    // Refused before any connection is made, so that nothing is read with such a name.
    for (const std::string* name : {&sTableName, &sFieldName})
      if (!pqdb::Dialect::IsValidIdentifier(*name))
        throw ComError(pqcom::err::kInvalidProcedureCall,
                       "A table or column name of the synchronisation is not a plain name.");

    std::string firstMax, secondMax;
    {
      auto conn = pqdb::Connection::Open(m_Connect);
      const pqdb::Dialect& d = conn->dialect();
      if (!IsSingleCondition(strWhere, d.engine()))
        throw ComError(pqcom::err::kInvalidProcedureCall,
                       "The condition of the synchronisation is not one condition.");
      // Nothing the condition runs can write, run past the time-out, or (on SQLite) make a
      // text or blob of gigabytes; the session is closed afterwards, so that a setting the
      // condition changed reaches no later user of the pool.
      if (!strWhere.empty()) conn->RestrictForHostSql(ScanTimeoutMs());

      const std::string table = d.QuoteIdentifier(sTableName);
      // The codes as text: a host may keep codes of digits alone in a number column,
      // whose values PostgreSQL's text functions would not take.
      const std::string field = "CAST(" + d.QuoteIdentifier(sFieldName) + " AS TEXT)";
      // The document's prefix part: its leading characters that take the prefix's bytes
      // in the ANSI code page, as the slots' lengths count them (a Chinese character of a
      // constant text takes 2 under 936), so that its codes are found by their length in
      // characters. Without such a run (a code cut short, a character across the
      // prefix's end), its first prefixLen characters.
      const std::optional<std::string_view> ansiPrefix = AnsiPrefix(sVoucherCode, prefixLen);
      const std::string prefix(
          ansiPrefix ? *ansiPrefix
                     : pqtext::CharPrefix(sVoucherCode, static_cast<std::size_t>(prefixLen)));
      const std::int64_t prefixChars =
          ansiPrefix ? static_cast<std::int64_t>(pqtext::CharCount(prefix)) : prefixLen;
      // A code of the total length, and a code of the document's prefix, has its serial
      // after its prefix part. The lengths and positions are the engine's own numbers,
      // written into the text because the dialect may repeat an expression it is given,
      // and a "?" there would lose its place.
      const auto serialAfter = [&](std::int64_t chars) {
        return "SUBSTR(" + field + ", " + std::to_string(chars + 1) + ")";
      };
      const auto ofLength = [&](std::int64_t chars) {
        return d.Length(field) + " = " + std::to_string(chars);
      };
      const std::string serial = serialAfter(prefixLen);
      const std::string prefixSerial = serialAfter(prefixChars);
      const std::int64_t prefixCodeLen = prefixChars + GlideLen;
      // One pass gives both maxima: over every prefix, and over the codes of the
      // document's prefix. The first needs every code of the total length, so no index
      // can spare the pass, and the second costs no pass of its own. Every serial that
      // qualifies is GlideLen digits, so the largest text is the largest number, of any
      // length: no conversion to a number of the database's bounds what is seen.
      //
      // PostgreSQL allows no row-locking clause on an aggregate and SQLite has no row
      // locks, so nothing skips locked rows: both engines read the committed codes
      // without waiting for any lock, and codes still being saved are not seen.
      // The usual prefix takes as many characters as bytes, and the codes of both maxima
      // are those of the total length; a prefix of double-byte characters makes codes of
      // its own length, each maximum then taking the codes of its length alone.
      const std::string codes = ofLength(total) + " AND " + d.IsDigits(serial);
      std::string maxCode = serial;
      std::string ofPrefix =
          d.Upper(d.Left(field, std::to_string(prefixChars))) + " = " + d.Upper("?");
      std::string rows = codes;
      if (prefixCodeLen != total) {
        maxCode = "CASE WHEN " + codes + " THEN " + serial + " END";
        ofPrefix += " AND " + ofLength(prefixCodeLen) + " AND " + d.IsDigits(prefixSerial);
        rows = "(" + ofLength(total) + " OR " + ofLength(prefixCodeLen) + ")";
      }
      if (!strWhere.empty()) rows += " AND (" + strWhere + ")";
      pqdb::Recordset rs = conn->Query("SELECT MAX(" + maxCode + ") AS MaxCode, MAX(CASE WHEN " +
                                           ofPrefix + " THEN " + prefixSerial +
                                           " END) AS MaxPrefix FROM " + table + " WHERE " + rows,
                                       {Variant(prefix)});
      if (rs.IsEOF()) throw ComError(billerr::kNoMaxRow);
      firstMax = WithoutLeadingZeros(NullToStr(rs.Field("MaxCode")));
      secondMax = WithoutLeadingZeros(NullToStr(rs.Field("MaxPrefix")));
    }

    // Compared as text, character by character: "9" is above "10", any text above "".
    // Either way the maximum is at least the second one, the highest serial of the
    // document's own prefix.
    const std::string maximum = firstMax > secondMax ? firstMax : secondMax;
    // A counter cannot be raised to a serial beyond its digits; passing over it would
    // report a synchronisation that did not reach the codes in use.
    if (!maximum.empty() && !ReadCounterNumber(maximum))
      throw ComError(pqcom::err::kOverflow,
                     "The highest serial in use has more digits than a counter holds.");

    // Any other basis: the slot's part as the request makes it, the seed converted by the
    // slot's kind and rule, or fitted to the slot's length when it converts to nothing. A
    // lookup that could not run fails the synchronisation (its DbError below): the seed
    // would otherwise stand in for the key, and another key's counter would be raised.
    if (keyed && !dateKeyed) {
      const Slot slot = Slots()[glide - 1];
      key = ConvertValue(Glide, slot.rule, sSeed);
      if (key.empty()) key = FitToLength(sSeed, slot.len);
    }

    const std::string next = GetGlideNumber(key, false, "");
    if (!maximum.empty() && AboveLastNumber(maximum, next)) {
      // The step writes the maximum only over a lower number, so a counter that requests
      // advanced since the preview keeps theirs; that is success. A write that fails must
      // not pass for a synchronisation that ran to its end.
      if (GetGlideNumber(key, true, maximum).empty()) {
        SetLastErr(billerr::kNoSerial);
        return false;
      }
    }
    return true;
  } catch (const ComError& e) {
    SetLastErr(e.number());
  } catch (...) {
    SetLastErr(pqcom::err::kAutomationError);
  }
  return false;
}
