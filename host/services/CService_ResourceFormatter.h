// TextLocaleHub.CService_ResourceFormatter: localized texts with arguments.
//
//   GetString(key, args)  the key's text in the current locale (as ResourceService) with
//                         each "{n}" replaced by the text of args[n] (FormatText). args is
//                         an array of values, or a single value; both may come by
//                         reference. A key the table lacks gives the key itself.
#pragma once
#include "host/services/HostServices.h"
#include "platform/com/dispatch_object.h"

namespace pqhost {

class CService_ResourceFormatter
    : public pqcom::DispatchObject<_CService_ResourceFormatter, CService_ResourceFormatter> {
 public:
  CService_ResourceFormatter() : DispatchObject({IID__CService_ResourceFormatter}) {}
  static const pqcom::DispatchTable<CService_ResourceFormatter>& Members();
};

}  // namespace pqhost
