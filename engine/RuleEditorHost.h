// How the component reaches the rule editor of the calling thread without knowing the
// dialog's type: the editor defines these two functions.
#pragma once
#include <string>

// Makes sure the thread's rule editor object exists (made on first use, then kept) and
// sets its connection string. Shows nothing.
void PrepareRuleEditor(const std::string& connectString);

// Sets the thread's rule editor's connection string and card number ("" for every bill
// type), shows it modally and returns when it has closed. Errors of the dialog reach the
// caller.
void OpenRuleEditor(const std::string& connectString, const std::string& cardNumber);
