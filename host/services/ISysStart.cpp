/*
 * Answers GetAllStartedSys by opening the given connection and reading subsystem codes from
 * PQSYSTEM.sx_subsys in iorder order. It joins the codes with commas into the third argument,
 * passed by reference, and returns True once the read has succeeded.
 */
#include "host/services/ISysStart.h"

#include "platform/db/connection.h"

namespace pqhost {

namespace {

std::string StartedSubsystems(const std::string& connectString, const std::string& /*accountId*/) {
  std::unique_ptr<pqdb::Connection> cn = pqdb::Connection::Open(connectString);
  pqdb::Recordset rs = cn->Query("select cSub_Id from PQSYSTEM.sx_subsys order by iorder");
  std::string list;
  for (; !rs.IsEOF(); rs.MoveNext()) {
    const std::string code = rs.Field("cSub_Id").ToTextOr();
    // Empty or null codes are skipped, so the list never holds an empty entry between commas.
    if (code.empty()) continue;
    if (!list.empty()) list += ',';
    list += code;
  }
  return list;
}

}  // namespace

const pqcom::DispatchTable<ISysStart>& ISysStart::Members() {
  static const auto table = pqcom::DispatchTable<ISysStart>().Method(
      "GetAllStartedSys", 1, [](ISysStart&, std::span<pqcom::Variant> args) {
        const std::string connectString = pqcom::Arg(args, 0).ToText();
        const std::string accountId = pqcom::Arg(args, 1).ToTextOr();
        pqcom::ArgRef(args, 2) = StartedSubsystems(connectString, accountId);
        return pqcom::Variant(true);
      });
  return table;
}

}  // namespace pqhost
