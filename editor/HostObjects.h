// Creation of the host's services that the rule editor uses (the subsystem registry and
// the text-to-picture renderer), by program id.
#pragma once
#include <functional>
#include <string_view>

#include "platform/com/dispatch.h"

// Creates the object; raises ComError 429 when the class cannot be made.
pqcom::ComPtr<pqcom::IDispatch> CreateHostObject(std::string_view progId);

#ifdef PQ_TEST_HOOKS
// Replaces the creation for tests (an empty function restores it). The creator may
// throw, or return none for a class it does not make. Set it while no other thread
// opens the editor.
void SetHostObjectCreatorForTesting(
    std::function<pqcom::ComPtr<pqcom::IDispatch>(std::string_view progId)> creator);
#endif
