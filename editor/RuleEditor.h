// The rule editor as the engine reaches it: fills the engine's seam (engine/RuleEditorHost.h)
// with the dialog, the GUI application a host without Qt needs, and the Qt message box.
#pragma once

// Call once while the program loads, before any thread uses the engine: the component
// library does so, and so does every test program that opens the editor through the engine.
void InstallRuleEditor();
