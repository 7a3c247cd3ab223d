// The counter step of the engine; the counter itself is SerialCounter.
#include "engine/ModuleState.h"
#include "engine/SerialCounter.h"
#include "engine/clsBillNumber.h"

std::string clsBillNumber::GetGlideNumber(const std::string& keyValue, bool bSave,
                                          const std::string& givenNumber) {
  const SerialCounter counter(
      m_Connect, CounterRule{CardNumber, bRDFlag, iIsRdVoucher, Glide, GlideRule, StartNumber});
  return counter.Step(keyValue, bSave, givenNumber, Module().gWithOutMTS).value_or(std::string());
}
