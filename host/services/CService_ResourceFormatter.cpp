/*
 * Answers the single late-bound member GetString: looks up a key in the current locale's table and
 * fills its {n} markers from the second argument through FormatText.
 */
#include "host/services/CService_ResourceFormatter.h"

#include "host/services/StringTable.h"

namespace pqhost {

const pqcom::DispatchTable<CService_ResourceFormatter>& CService_ResourceFormatter::Members() {
  static const auto table = pqcom::DispatchTable<CService_ResourceFormatter>().Method(
      "GetString", 1, [](CService_ResourceFormatter&, std::span<pqcom::Variant> args) {
        const std::string text = LookupText(CurrentLocale(), pqcom::Arg(args, 0).ToText());
        return pqcom::Variant(FormatText(text, ArgumentTexts(pqcom::Arg(args, 1))));
      });
  return table;
}

}  // namespace pqhost
