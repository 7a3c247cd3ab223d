/*
 * Hands out the language service's two parts. GetResourceService (member id 1) returns a new
 * ResourceService, and GetLocalService (member id 2) returns a new LocaleService. Each is returned
 * as a fresh IDispatch reference; the factory ignores arguments and keeps no state.
 */
#include "host/services/ResourceServiceFactory.h"

#include "host/services/LocaleService.h"
#include "host/services/ResourceService.h"

namespace pqhost {

const pqcom::DispatchTable<ResourceServiceFactory>& ResourceServiceFactory::Members() {
  using pqcom::Variant;
  static const auto table =
      pqcom::DispatchTable<ResourceServiceFactory>()
          .Method("GetResourceService", 1,
                  [](ResourceServiceFactory&, std::span<Variant>) {
                    return Variant(pqcom::ComPtr<pqcom::IDispatch>(
                        pqcom::MakeObject<ResourceService>()));
                  })
          .Method("GetLocalService", 2, [](ResourceServiceFactory&, std::span<Variant>) {
            return Variant(pqcom::ComPtr<pqcom::IDispatch>(pqcom::MakeObject<LocaleService>()));
          });
  return table;
}

}  // namespace pqhost
