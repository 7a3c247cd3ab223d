// The picture renderer in a process without a GUI application object.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "HostServicesRegistry.h"
#include "platform/com/create_object.h"

namespace {

using pqcom::Variant;

// Typed as IDispatch*, so the Variant is built as an object argument that holds no object.
pqcom::IDispatch* NoObject() { return nullptr; }

class TextToPicWithoutApplication : public pqtest::RegisteredHostServices {};

TEST_F(TextToPicWithoutApplication, FailsTheCallAndCreatesNoApplication) {
  auto renderer = pqcom::CreateObject("PqTextToPic.clsTextToPic");
  // The size 97500 is a currency value of 9.75; the last two arguments pass no object.
  std::vector<Variant> args = {Variant("编号设置"),      Variant("Tahoma"),
                               Variant::Currency(97500), Variant(std::int16_t{-1}),
                               Variant(std::int16_t{0}), Variant(std::int16_t{0}),
                               Variant(NoObject()),      Variant(NoObject())};
  try {
    pqcom::CallMethod(renderer.get(), "TextToPic", args);
    FAIL() << "a picture was made without an application object";
  } catch (const pqcom::ComError& e) {
    EXPECT_EQ(e.number(), pqcom::err::kAutomationError);
  }
  // The renderer must fail rather than create a QCoreApplication for itself.
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

}  // namespace
