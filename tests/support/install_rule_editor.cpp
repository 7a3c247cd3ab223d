// Fills the engine's seam with the rule editor as the program starts, as the component
// library does when it loads. Linked into the test programs that open the editor (or
// its message boxes) through the engine.
#include "editor/RuleEditor.h"

namespace {
[[maybe_unused]] const bool kEditorInstalled = (InstallRuleEditor(), true);
}  // namespace
