// A host that serves many users from one process: threads that each create the
// component's classes by program id through the registry, serve accounts and bill types
// in turn, read their own last errors, and use and release objects another thread made.
// SQLite alone: the PostgreSQL runs of the engine's tests cover its sessions.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/create_object.h"
#include "platform/com/server.h"
#include "registry_env.h"
#include "tests/support/fresh_account.h"

using namespace pqcom;

namespace {

class ComponentThreads : public RegistryEnv {
 protected:
  void SetUp() override {
    RegistryEnv::SetUp();
    ASSERT_EQ(RegisterLibrary(PQ_COMPONENT_LIBRARY), S_OK);
    for (const char* name : {"PQDATA_001_2026", "PQDATA_002_2025"}) {
      accounts_.push_back(std::make_unique<pqtest::FreshAccount>(pqdb::Engine::SQLite, false, name));
      auto db = accounts_.back()->Open();
      for (int bill = 0; bill < 4; ++bill) {
        const std::string card = "T" + std::to_string(bill);
        db->Execute(
            "INSERT INTO VoucherNumber (CardNumber, CardName, bRdFlag, iStartNumber, iIsRdVoucher,"
            " Prefix1, Prefix1Len, Prefix1Rule, Prefix2Len, Prefix3Len, Glide, GlideLen, GlideRule)"
            " VALUES (?, 'threads', 0, 1, 0, 'kConst', 2, ?, 0, 0, '', 6, '')",
            {Variant(card), Variant(std::string(1, 'A' + bill) + std::string(1, 'a' + bill))});
        db->Execute(
            "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose)"
            " VALUES (?, 'kConst', 5, 2), (?, 'kDate', 2, 2)",
            {Variant(card), Variant(card)});
      }
    }
  }

  std::vector<std::unique_ptr<pqtest::FreshAccount>> accounts_;
};

const char* const kNoValue = "<单据编号><前缀 对象名称='kConst'/></单据编号>";

std::int32_t LastError(IDispatch* c) { return CallMethod(c, "GetLastErrorA").ToLong(); }

bool InitBill(IDispatch* c, const std::string& connect, const std::string& card) {
  Variant name(card);
  return CallMethod(c, "InitBill", {Variant(connect), Variant::ByRef(&name)}).ToBool();
}

TEST_F(ComponentThreads, ManyThreadsEachWithTheirOwnObjectsAndErrors) {
  constexpr int kThreads = 8, kRounds = 40;
  std::mutex mutex;
  std::map<std::string, std::vector<std::string>> codes;  // connect + card -> codes
  std::vector<std::thread> threads;
  // Objects made on one thread and used and released on another.
  std::mutex handMutex;
  std::vector<ComPtr<IDispatch>> handed;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      try {
        for (int r = 0; r < kRounds; ++r) {
          const std::string& connect = accounts_[(t + r) % 2]->connectString();
          const std::string card = "T" + std::to_string((t + r) % 4);
          ComPtr<IDispatch> c = CreateObject("PqBillComponent.clsBillComponent");
          ComPtr<IDispatch> single = CreateObject("PqBillComponent.clsSingle");
          ComPtr<IDispatch> engine = CreateObject("PqBillComponent.clsBillNumber");
          EXPECT_TRUE(InitBill(c.get(), connect, card));
          const std::string format = CallMethod(c.get(), "GetBillFormat").ToText();
          // Now and then a failure of this thread's own before its request (a prefix
          // without value, 2003): the request's success leaves it for this thread to read.
          const bool failed = r % 3 == t % 3;
          if (failed) {
            EXPECT_EQ(CallMethod(c.get(), "GetNumber", {Variant(kNoValue)}), Variant(""));
          }
          const std::string code = CallMethod(c.get(), "GetNumber", {Variant(format)}).ToText();
          EXPECT_EQ(code.size(), 8u) << code;
          EXPECT_EQ(LastError(c.get()), failed ? 2003 : 0);
          EXPECT_EQ(LastError(c.get()), 0);
          // A card without rule: 201, on this thread alone.
          ComPtr<IDispatch> other = CreateObject("PqBillComponent.clsBillComponent");
          EXPECT_FALSE(InitBill(other.get(), connect, "NOPE"));
          EXPECT_EQ(LastError(c.get()), 201);
          {
            std::lock_guard lock(mutex);
            codes[connect + "|" + card].push_back(code);
          }
          ComPtr<IDispatch> theirs;
          {
            std::lock_guard lock(handMutex);
            handed.push_back(c);
            if (handed.size() > 3) {
              theirs = handed.front();
              handed.erase(handed.begin());
            }
          }
          // Used here, made elsewhere; released here or on the thread that made it,
          // whichever lets go last.
          if (theirs) {
            EXPECT_FALSE(CallMethod(theirs.get(), "GetBillFormat").ToText().empty());
          }
          PutProperty(engine.get(), "CardNumber", Variant(card));
          EXPECT_EQ(GetProperty(engine.get(), "CardNumber"), Variant(card));
        }
      } catch (const ComError& e) {
        ADD_FAILURE() << e.number() << " " << e.text();
      }
    });
  }
  for (auto& t : threads) t.join();
  handed.clear();
  // Every object made, on whichever thread it was released, is gone.
  void* library = dlopen(PQ_COMPONENT_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  const auto canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(library, "DllCanUnloadNow"));
  dlclose(library);
  ASSERT_NE(canUnloadNow, nullptr);
  EXPECT_EQ(canUnloadNow(), S_OK);
  std::size_t total = 0;
  for (auto& [key, list] : codes) {
    std::set<std::string> unique(list.begin(), list.end());
    EXPECT_EQ(unique.size(), list.size()) << key;
    // Numbered from 1 on without gaps: the highest is the count.
    const std::string count = std::to_string(list.size());
    EXPECT_EQ(unique.rbegin()->substr(2), std::string(6 - count.size(), '0') + count) << key;
    total += list.size();
  }
  EXPECT_EQ(total, static_cast<std::size_t>(kThreads * kRounds));
}

}  // namespace
