// A value without conversion is fitted to its slot by its length in bytes of the ANSI code
// page; the code page is set by number or name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/engine/test_counter_support.h"

namespace {

using countertest::Document;

// Sets PQ_ANSI_CODEPAGE for its lifetime ("" unsets it) and puts back what was there.
class CodePage {
 public:
  explicit CodePage(const std::string& value) {
    if (const char* old = std::getenv("PQ_ANSI_CODEPAGE")) saved_ = old;
    if (value.empty())
      unsetenv("PQ_ANSI_CODEPAGE");
    else
      setenv("PQ_ANSI_CODEPAGE", value.c_str(), 1);
  }
  ~CodePage() {
    if (saved_)
      setenv("PQ_ANSI_CODEPAGE", saved_->c_str(), 1);
    else
      unsetenv("PQ_ANSI_CODEPAGE");
  }
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

 private:
  std::optional<std::string> saved_;
};

// Bill type 01, one slot: an archive kind whose values have no contrapose code, so each
// value is fitted to the slot's length; a serial of 4, previewed.
class DocumentsFitting : public countertest::BareAccountTest {
 protected:
  void SetUp() override {
    countertest::BareAccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto db = Open();
    countertest::InsertRule(*db, "01");
    countertest::InsertKind(*db, "01", "cCusCode", 1, "customer");
  }
};

TEST_P(DocumentsFitting, ValueIsFittedByItsBytesInTheCodePage) {
  const struct {
    const char* codePage;
    const char* value;
    std::int32_t len;
    const char* part;
  } cases[] = {
      {"", "华东", 5, "0华东"},  // the default, 936: 2 bytes a Chinese character
      {"936", "a😀", 3, "0a😀"},  // a character 936 lacks counts its one replacement byte
      {"GBK", "华东", 3, "华东"},  // cut by characters: the second stays whole
      {"65001", "AB", 3, "0AB"},   // UTF-8 by its number
      {"65001", "华", 4, "0华"},
      {"65001", "华东", 7, "0华东"},
      {"54936", "a😀", 6, "0a😀"},  // GB18030: 4 bytes outside the BMP
      {"54936", "华东", 5, "0华东"},
      {"1252", "华东", 3, "0华东"},  // one replacement byte each
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.codePage) + " " + c.value);
    const CodePage codePage(c.codePage);
    auto engine = countertest::LoadEngine(connectString(), "01");
    engine->Prefix1 = "cCusCode";
    engine->Prefix1Len = c.len;
    SetLastErr(countertest::kUntouched);
    EXPECT_EQ(engine->GetNumber(Document({{"cCusCode", c.value}}), false),
              std::string(c.part) + "0001");
    EXPECT_EQ(GetLastErr(), billerr::kPrefixNotConverted);
  }
}

PQ_INSTANTIATE_FOR_ENGINES(DocumentsFitting);

}  // namespace
