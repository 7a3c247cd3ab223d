/*
 * Creates host objects by program id, with a test-only hook that, once set, takes the place of the
 * platform's creation.
 */
#include "editor/HostObjects.h"

#include <string>

#include "platform/com/create_object.h"

#ifdef PQ_TEST_HOOKS
namespace {
std::function<pqcom::ComPtr<pqcom::IDispatch>(std::string_view)>& TestCreator() {
  static std::function<pqcom::ComPtr<pqcom::IDispatch>(std::string_view)> creator;
  return creator;
}
}  // namespace
#endif

pqcom::ComPtr<pqcom::IDispatch> CreateHostObject(std::string_view progId) {
#ifdef PQ_TEST_HOOKS
  if (const auto& creator = TestCreator()) {
    auto object = creator(progId);
    // A creator that returns nothing is turned into the same cannot-create error the header
    // promises, so callers see one kind of failure either way.
    if (!object) {
      throw pqcom::ComError(pqcom::err::kCannotCreateObject,
                            "ActiveX component can't create object: " + std::string(progId));
    }
    return object;
  }
#endif
  return pqcom::CreateObject(progId);
}

#ifdef PQ_TEST_HOOKS
void SetHostObjectCreatorForTesting(
    std::function<pqcom::ComPtr<pqcom::IDispatch>(std::string_view)> creator) {
  TestCreator() = std::move(creator);
}
#endif
