/*
 * Answers GetLocalID with CurrentLocale, read anew on each call, so a changed PQ_LOCALE shows at
 * once.
 */
#include "host/services/LocaleService.h"

#include "host/services/StringTable.h"

namespace pqhost {

const pqcom::DispatchTable<LocaleService>& LocaleService::Members() {
  static const auto table = pqcom::DispatchTable<LocaleService>().Method(
      "GetLocalID", 1,
      [](LocaleService&, std::span<pqcom::Variant>) { return pqcom::Variant(CurrentLocale()); });
  return table;
}

}  // namespace pqhost
