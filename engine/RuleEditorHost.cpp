// Placeholder until the rule editor lands: the editor object does not exist yet, so there
// is nothing to prepare and nothing to show. The editor's own definitions replace this file.
#include "engine/RuleEditorHost.h"

void PrepareRuleEditor(const std::string&) {}

void OpenRuleEditor(const std::string&, const std::string&) {}
