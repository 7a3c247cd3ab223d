// The language service's resource service: the text of a localized key in the current
// locale (CurrentLocale). Handed out by ResourceServiceFactory; not creatable itself.
//
//   GetString(key)  the key's text from the locale's string table; the key itself for a
//                   key the table lacks. The key may come by reference.
#pragma once
#include "host/services/HostServices.h"
#include "platform/com/dispatch_object.h"

namespace pqhost {

class ResourceService : public pqcom::DispatchObject<_ResourceService, ResourceService> {
 public:
  ResourceService() : DispatchObject({IID__ResourceService}) {}
  static const pqcom::DispatchTable<ResourceService>& Members();
};

}  // namespace pqhost
