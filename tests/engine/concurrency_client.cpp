// A host process for the tests of concurrent number requests from several processes:
// it loads a bill type through the component class and issues saving requests, one code
// per output line ("-" for a request that gave no code).
//
//   concurrency_client CONNECT CARD COUNT mts|nomts KEYEVERY
//
// Request i describes the document value "K" followed by i / KEYEVERY (three digits), or
// "D1" for every request when KEYEVERY is 0. Exits 0 when every request gave a code.
//
// With PQ_TEST_REACHED naming a file, the host creates it when its first saving step
// begins, just before the step opens its connection and takes the counter's lock: a test
// then knows the host has reached the lock.
//
// With PQ_TEST_READ_PAUSE_MS set, each saving step that reads its counter row (a step
// that found no row to advance in one statement, or one that reads under the database's
// write lock) waits that many milliseconds after the read, before it writes: the hosts
// that meet at a new key then all find it without a row, as at the busiest moment.
//
// With PQ_TEST_START naming a file, the host makes its first connection (by a preview),
// creates the file's name followed by "." and its process id, and begins its requests
// only once the file itself exists (at most a minute): a test then starts many hosts at
// one moment.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/SerialCounter.h"
#include "engine/clsBillComponent.h"
#include "platform/com/dispatch_object.h"

namespace {

std::string reachedMarker;
int readPauseMs = 0;

void StepHook(CounterHookPoint point) {
  if (point == CounterHookPoint::AfterRead) {
    if (readPauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(readPauseMs));
    return;
  }
  if (reachedMarker.empty()) return;
  if (std::FILE* f = std::fopen(reachedMarker.c_str(), "w")) std::fclose(f);
  reachedMarker.clear();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s CONNECT CARD COUNT mts|nomts KEYEVERY\n", argv[0]);
    return 2;
  }
  const std::string connect = argv[1];
  std::string card = argv[2];
  const int count = std::atoi(argv[3]);
  const bool withOutMTS = std::string(argv[4]) == "nomts";
  const int keyEvery = std::atoi(argv[5]);

  if (const char* marker = std::getenv("PQ_TEST_REACHED"); marker && *marker)
    reachedMarker = marker;
  if (const char* pause = std::getenv("PQ_TEST_READ_PAUSE_MS")) readPauseMs = std::atoi(pause);
  if (!reachedMarker.empty() || readPauseMs > 0) SetCounterStepHookForTesting(&StepHook);

  auto component = pqcom::MakeObject<clsBillComponent>();
  if (!component->InitBill(connect, card)) {
    std::fprintf(stderr, "InitBill failed: %d\n", component->GetLastErrorA());
    return 2;
  }
  const auto description = [keyEvery](int i) {
    char value[16] = "D1";
    if (keyEvery > 0) std::snprintf(value, sizeof value, "K%03d", i / keyEvery);
    return std::string("<单据编号><前缀 对象名称='cDept' 种子='") + value + "'/></单据编号>";
  };
  if (const char* start = std::getenv("PQ_TEST_START"); start && *start) {
    component->GetNumber(description(0), false);
    const std::string ready = std::string(start) + "." + std::to_string(::getpid());
    if (std::FILE* f = std::fopen(ready.c_str(), "w")) std::fclose(f);
    for (int i = 0; i < 60000 && !std::filesystem::exists(start); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    const std::string xml = description(i);
    const std::string code =
        withOutMTS ? component->GetNumberWithOutMTS(xml, true) : component->GetNumber(xml, true);
    if (code.empty()) ++failed;
    std::printf("%s\n", code.empty() ? "-" : code.c_str());
    std::fflush(stdout);
  }
  return failed == 0 ? 0 : 1;
}
