// The error numbers hosts compare with, pinned to their values: the named constants are
// what the code and the other tests use, so a constant changed by mistake would pass
// every other test while each host's check of the number broke.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/ModError.h"
#include "platform/com/error.h"
#include "platform/com/result.h"
#include "platform/db/connection.h"

namespace {

// One row of the table: the named constant as the code sees it, the literal number a host compares
// with, and the constant's name as text, printed on a mismatch so the failing entry can be told
// apart.
struct Pinned {
  const char* name;
  std::int32_t constant;
  std::int32_t value;
};

// Every row is checked with EXPECT_EQ rather than ASSERT_EQ, so one run reports each drifted
// constant, not just the first.
TEST(ErrorNumbers, EachKeepsTheValueHostsRelyOn) {
  // Numbers are written as signed 32-bit values, so result codes with the high bit set appear
  // negative. For example, E_FAIL is -2147467259, the same literal as
  // pqdb::err::kConnectionFailed, and both rows pin it.
  const Pinned numbers[] = {
      // recorded by the engine (GetLastErrorA) or raised by it
      {"billerr::kNoConnectOrBill", billerr::kNoConnectOrBill, 200},
      {"billerr::kNoRule", billerr::kNoRule, 201},
      {"billerr::kNoPrefixValue", billerr::kNoPrefixValue, 2003},
      {"billerr::kPrefixNotConverted", billerr::kPrefixNotConverted, 2004},
      {"billerr::kNoMaxRow", billerr::kNoMaxRow, 2005},
      {"billerr::kSerialTooLong", billerr::kSerialTooLong, 2006},
      {"billerr::kNoSerial", billerr::kNoSerial, 2007},
      {"billerr::kBasisNotDate", billerr::kBasisNotDate, 2008},
      {"billerr::kLengthTooLarge", billerr::kLengthTooLarge, 2009},
      // run-time errors raised to late-bound callers
      {"err::kInvalidProcedureCall", pqcom::err::kInvalidProcedureCall, 5},
      {"err::kOverflow", pqcom::err::kOverflow, 6},
      {"err::kTypeMismatch", pqcom::err::kTypeMismatch, 13},
      {"err::kObjectNotSet", pqcom::err::kObjectNotSet, 91},
      {"err::kCannotCreateObject", pqcom::err::kCannotCreateObject, 429},
      {"err::kMemberNotFound", pqcom::err::kMemberNotFound, 438},
      {"err::kAutomationError", pqcom::err::kAutomationError, 440},
      {"err::kWrongArgumentCount", pqcom::err::kWrongArgumentCount, 450},
      {"err::kKeyExists", pqcom::err::kKeyExists, 457},
      // data access
      {"pqdb::err::kConnectionFailed", pqdb::err::kConnectionFailed, -2147467259},
      {"pqdb::err::kConstraint", pqdb::err::kConstraint, -2147217873},
      {"pqdb::err::kLockTimeout", pqdb::err::kLockTimeout, -2147217871},
      {"pqdb::err::kStatementFailed", pqdb::err::kStatementFailed, -2147217900},
      // result codes of the component runtime
      {"S_OK", pqcom::S_OK, 0},
      {"S_FALSE", pqcom::S_FALSE, 1},
      {"E_NOTIMPL", pqcom::E_NOTIMPL, -2147467263},
      {"E_NOINTERFACE", pqcom::E_NOINTERFACE, -2147467262},
      {"E_POINTER", pqcom::E_POINTER, -2147467261},
      {"E_FAIL", pqcom::E_FAIL, -2147467259},
      {"E_OUTOFMEMORY", pqcom::E_OUTOFMEMORY, -2147024882},
      {"E_INVALIDARG", pqcom::E_INVALIDARG, -2147024809},
      {"CLASS_E_NOAGGREGATION", pqcom::CLASS_E_NOAGGREGATION, -2147221232},
      {"CLASS_E_CLASSNOTAVAILABLE", pqcom::CLASS_E_CLASSNOTAVAILABLE, -2147221231},
      {"REGDB_E_CLASSNOTREG", pqcom::REGDB_E_CLASSNOTREG, -2147221164},
      {"CO_E_ERRORINDLL", pqcom::CO_E_ERRORINDLL, -2147220999},
      {"SELFREG_E_CLASS", pqcom::SELFREG_E_CLASS, -2147220991},
      {"DISP_E_MEMBERNOTFOUND", pqcom::DISP_E_MEMBERNOTFOUND, -2147352573},
      {"DISP_E_TYPEMISMATCH", pqcom::DISP_E_TYPEMISMATCH, -2147352571},
      {"DISP_E_UNKNOWNNAME", pqcom::DISP_E_UNKNOWNNAME, -2147352570},
      {"DISP_E_EXCEPTION", pqcom::DISP_E_EXCEPTION, -2147352567},
      {"DISP_E_BADPARAMCOUNT", pqcom::DISP_E_BADPARAMCOUNT, -2147352562},
  };
  // The constant comes first and the pinned literal second, so a failure prints the constant's
  // current value next to the value hosts expect.
  for (const Pinned& p : numbers) EXPECT_EQ(p.constant, p.value) << p.name;
}

// The kind-to-number mapping of DbError must yield the same literals that the data-access rows
// above pin. A host comparing a raised error's number therefore sees the constant it knows.
TEST(ErrorNumbers, EachDataAccessFailureCarriesItsKindsNumber) {
  using Kind = pqdb::DbError::Kind;
  // One kind of data-access failure and the number an error of that kind must carry.
  const struct {
    Kind kind;
    std::int32_t number;
  } kinds[] = {
      {Kind::Connection, -2147467259},
      {Kind::Constraint, -2147217873},
      {Kind::LockTimeout, -2147217871},
      {Kind::Statement, -2147217900},
  };
  // The message text is arbitrary and only the number is compared. The kind is printed as its
  // underlying integer so that a failure names which kind broke.
  for (const auto& k : kinds)
    EXPECT_EQ(pqdb::DbError(k.kind, "failed").number(), k.number) << static_cast<int>(k.kind);
}

}  // namespace
