// JxPSysStart.ISysStart: the host's subsystem registry.
//
//   GetAllStartedSys(connectString, accountId, list)
//     Writes the codes of the account's started subsystems into list (passed by
//     reference) as one text, the codes separated by commas in the order of the
//     subsystem list ("AP,AR,CM"), and answers True. The subsystems are read from the
//     system database table PQSYSTEM.sx_subsys through the account connection.
//     A failure to connect or to read fails the call with the database error; list is
//     then left as it was.
#pragma once
#include "host/services/HostServices.h"
#include "platform/com/dispatch_object.h"

namespace pqhost {

class ISysStart : public pqcom::DispatchObject<_ISysStart, ISysStart> {
 public:
  ISysStart() : DispatchObject({IID__ISysStart}) {}
  static const pqcom::DispatchTable<ISysStart>& Members();
};

}  // namespace pqhost
