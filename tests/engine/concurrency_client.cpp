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
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/SerialCounter.h"
#include "engine/clsBillComponent.h"
#include "platform/com/dispatch_object.h"

namespace {

std::string reachedMarker;

void MarkReached(CounterHookPoint point) {
  if (point != CounterHookPoint::BeforeRead || reachedMarker.empty()) return;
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

  if (const char* marker = std::getenv("PQ_TEST_REACHED"); marker && *marker) {
    reachedMarker = marker;
    SetCounterStepHookForTesting(&MarkReached);
  }

  auto component = pqcom::MakeObject<clsBillComponent>();
  if (!component->InitBill(connect, card)) {
    std::fprintf(stderr, "InitBill failed: %d\n", component->GetLastErrorA());
    return 2;
  }
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    char value[16] = "D1";
    if (keyEvery > 0) std::snprintf(value, sizeof value, "K%03d", i / keyEvery);
    const std::string xml = std::string("<单据编号><前缀 对象名称='cDept' 种子='") + value +
                            "'/></单据编号>";
    const std::string code =
        withOutMTS ? component->GetNumberWithOutMTS(xml, true) : component->GetNumber(xml, true);
    if (code.empty()) ++failed;
    std::printf("%s\n", code.empty() ? "-" : code.c_str());
    std::fflush(stdout);
  }
  return failed == 0 ? 0 : 1;
}
