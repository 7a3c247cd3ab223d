// The language service's locale service. Handed out by ResourceServiceFactory; not
// creatable itself.
//
//   GetLocalID()  the current locale id (CurrentLocale: PQ_LOCALE, else "zh-cn").
#pragma once
#include "host/services/HostServices.h"
#include "platform/com/dispatch_object.h"

namespace pqhost {

class LocaleService : public pqcom::DispatchObject<_LocaleService, LocaleService> {
 public:
  LocaleService() : DispatchObject({IID__LocaleService}) {}
  static const pqcom::DispatchTable<LocaleService>& Members();
};

}  // namespace pqhost
