// The engine without the editor (this program links no Qt): the rule editor is refused
// and the plain message box answers as one that cannot be shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/RuleEditorHost.h"
#include "engine/clsBillComponent.h"
#include "platform/com/dispatch_object.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(EngineWithoutEditor, SetupBillIsRefusedWith440) {
  auto component = pqcom::MakeObject<clsBillComponent>();
  try {
    component->SetupBill("01");
    FAIL() << "SetupBill ran without an editor";
  } catch (const pqcom::ComError& e) {
    EXPECT_EQ(e.number(), pqcom::err::kAutomationError);
  }
}

TEST(EngineWithoutEditor, PlainMessageBoxAnswersUnshownAndLogs) {
  // Not the answers of the offscreen platform: this program has no Qt to ask.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string savedPlatform = platform ? platform : "";
  unsetenv("QT_QPA_PLATFORM");
  const std::string log = pqtest::ProcessTempDir() + "/plain-msgbox.log";
  setenv("PQ_MSGBOX_LOG", log.c_str(), 1);
  unsetenv("PQ_MSGBOX_ANSWER");
  EXPECT_EQ(PlainMessageBox("Save?", 36, "Rule"), 6);
  EXPECT_EQ(PlainMessageBox("Saved", 64, "Rule"), 1);
  setenv("PQ_MSGBOX_ANSWER", "7", 1);
  EXPECT_EQ(PlainMessageBox("Save?", 36, "Rule"), 7);
  unsetenv("PQ_MSGBOX_ANSWER");
  unsetenv("PQ_MSGBOX_LOG");
  if (platform) setenv("QT_QPA_PLATFORM", savedPlatform.c_str(), 1);

  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "system\t36\tRule\tSave?\nsystem\t64\tRule\tSaved\nsystem\t36\tRule\tSave?\n");
}

}  // namespace
