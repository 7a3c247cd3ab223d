// ModError: the thread's last error number.
#pragma once
#include <cstdint>

// Stores the number as the thread's last error number (0 like any other).
void SetLastErr(std::int32_t number);
// Returns the thread's last error number and resets it to 0.
std::int32_t GetLastErr();

// The error numbers the engine records.
namespace billerr {
constexpr std::int32_t kNoConnectOrBill = 200;   // Initlize without connection string or card number
constexpr std::int32_t kNoRule = 201;            // no VoucherNumber row for the card number
constexpr std::int32_t kNoPrefixValue = 2003;    // a used prefix has no value in the document
constexpr std::int32_t kPrefixNotConverted = 2004;  // warning: a value converted to nothing
constexpr std::int32_t kNoMaxRow = 2005;         // the maximum scan of a synchronisation gave no row
constexpr std::int32_t kSerialTooLong = 2006;    // the serial is wider than the serial length
constexpr std::int32_t kNoSerial = 2007;         // no code could be issued: the database failed
                                                 // (the counter step or a prefix value's lookup)
constexpr std::int32_t kBasisNotDate = 2008;     // the value of a date serial basis is no date
constexpr std::int32_t kLengthTooLarge = 2009;   // a length of the rule is beyond kMaxPartLength

// The longest prefix part or serial, in characters, that a number request makes. The rule
// editor allows 30 for a whole code; a stored rule may hold more, but a length of millions
// would cost gigabytes of zeros, so a rule beyond this fails before its counter is touched.
constexpr std::int32_t kMaxPartLength = 1000;
}  // namespace billerr
