// TextLocaleHub.ResourceServiceFactory: the entry of the language service.
//
//   GetResourceService()  a resource service (ResourceService)
//   GetLocalService()     a locale service (LocaleService)
// Each call hands out a new object; they hold no state, so any of them answers alike.
#pragma once
#include "host/services/HostServices.h"
#include "platform/com/dispatch_object.h"

namespace pqhost {

class ResourceServiceFactory
    : public pqcom::DispatchObject<_ResourceServiceFactory, ResourceServiceFactory> {
 public:
  ResourceServiceFactory() : DispatchObject({IID__ResourceServiceFactory}) {}
  static const pqcom::DispatchTable<ResourceServiceFactory>& Members();
};

}  // namespace pqhost
