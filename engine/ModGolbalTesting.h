// Test-only seam of ModGolbal: the host services (language service, message box) are
// created through a replaceable creator, so tests can hand in fakes. Exists only in
// builds with test hooks (PQ_TEST_HOOKS).
#pragma once
#include <functional>
#include <string_view>

#include "platform/com/dispatch.h"

#ifdef PQ_TEST_HOOKS
// Replaces pqcom::CreateObject for the creations of ModGolbal, on every thread; an empty
// function restores it. The creator may throw or return none for a class it cannot make.
// Set it while no other thread uses ModGolbal.
void SetObjectCreatorForTesting(
    std::function<pqcom::ComPtr<pqcom::IDispatch>(std::string_view progId)> creator);
#endif
