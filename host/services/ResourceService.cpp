/*
 * Answers GetString with the key's text from the table that TableFor picks for the current locale,
 * or the key itself when that table lacks it.
 */
#include "host/services/ResourceService.h"

#include "host/services/StringTable.h"

namespace pqhost {

const pqcom::DispatchTable<ResourceService>& ResourceService::Members() {
  static const auto table = pqcom::DispatchTable<ResourceService>().Method(
      "GetString", 1, [](ResourceService&, std::span<pqcom::Variant> args) {
        return pqcom::Variant(LookupText(CurrentLocale(), pqcom::Arg(args, 0).ToText()));
      });
  return table;
}

}  // namespace pqhost
