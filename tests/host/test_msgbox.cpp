// The host's message box, scripted as every test runs it: logged and answered without
// being shown.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "HostServicesRegistry.h"
#include "platform/com/create_object.h"

namespace {

using pqcom::Variant;

class HostMessageBox : public pqtest::RegisteredHostServices {
 protected:
  // All five arguments go by reference: an empty help file and a context of 0 follow the prompt,
  // buttons and title. The answer is read as a 32-bit number.
  std::int32_t Show(Variant prompt, Variant buttons, Variant title) {
    auto box = pqcom::CreateObject("JxMsgBoxHost.JxMsgBox");
    Variant help = "";
    Variant context = std::int32_t{0};
    Variant args[] = {Variant::ByRef(&prompt), Variant::ByRef(&buttons), Variant::ByRef(&title),
                      Variant::ByRef(&help), Variant::ByRef(&context)};
    return pqcom::CallMethod(box.get(), "ShowMsgBox", args).ToLong();
  }
  std::string Log() {
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // log is declared before logEnv, so it is built first and can be used to set PQ_MSGBOX_LOG.
  // Because it sits in the registry folder, it is deleted with that folder.
  std::string log = registry.dir() + "/msgbox.log";
  pqtest::ScopedEnv logEnv{"PQ_MSGBOX_LOG", log};
};

TEST_F(HostMessageBox, AnswersFromTheScriptAndLogsTheBoxAsTheHosts) {
  pqtest::ScopedEnv answer("PQ_MSGBOX_ANSWER", "7");
  EXPECT_EQ(Show("是否保存?\n(y/n)", std::int32_t{36}, "提示"), 7);
  // Each box is one tab-separated log line holding "host", the buttons, the title and the prompt.
  // The prompt's newline is written as a backslash followed by n, so the box stays on one line.
  EXPECT_EQ(Log(), "host\t36\t提示\t是否保存?\\n(y/n)\n");
}

TEST_F(HostMessageBox, HeadlessWithoutScriptedAnswerTakesTheDefaultButton) {
  pqtest::ScopedEnv answer("PQ_MSGBOX_ANSWER", std::nullopt);
  pqtest::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
  EXPECT_EQ(Show("done", std::int32_t{64}, "提示"), 1);
  // A 16-bit buttons value is accepted as well as a 32-bit one. With no scripted answer and the
  // offscreen platform, 64 gives 1 and 68 gives 6.
  EXPECT_EQ(Show("again?", std::int16_t{68}, "提示"), 6);
  EXPECT_EQ(Log(), "host\t64\t提示\tdone\nhost\t68\t提示\tagain?\n");
}

}  // namespace
