// ModGolbal: the free functions the engine and the rule editor share. Conversions of
// database values never fail; localized texts and message boxes go through the host's
// services, created once per thread (ModuleState).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"  // Variant holds ComPtr<IDispatch>: needs the full class
#include "platform/com/variant.h"
#include "platform/xml/document.h"

// Null, Empty and anything that does not convert (NaN, an infinity) give "". Numbers in
// plain decimals of at most 15 significant digits (100000, 0.3; an exponent only from
// 10^15 on), Booleans as True/False, dates as YYYY-MM-DD (with the time when not midnight).
std::string NullToStr(const pqcom::Variant& value);
// Null, Empty, "" and anything that does not convert or is out of the 32-bit range give 0;
// numbers round halves to even; True gives -1.
std::int32_t NullToLng(const pqcom::Variant& value);
// The text read as a decimal number, rounded halves to even; 0 for "", a text that is not
// a number, or a value out of the 32-bit range.
std::int32_t StrToLng(const std::string& text);
// 1 "收", 2 "发", anything else "无".
std::string GetRdFlagName(std::int32_t flag);
// "年" YYYY; "年月", "月" YYYYMM; "年月日", "日" YYYYMMDD; anything else unchanged.
std::string GetDateFormat(const std::string& rule);
// The element's attribute, or "" when it has none. Raises ComError 91 for no element.
std::string GetXmlAttribute(const pqxml::Element& element, const std::string& name);
// The text with "0" on the left up to width characters; "" when the text is empty, the
// width is 0 or less, or the text is longer than the width. Counts characters.
std::string ZeroPadLeft(const std::string& text, std::int32_t width);
// The login object's GetIstallPath; "" without login object or on any failure.
std::string GetHostInstallPath();
// Length in bytes in the system ANSI code page, a character the code page lacks counted as
// its one replacement byte; 0 when the text is not UTF-8.
std::int32_t GetByteLen(const std::string& text);
// Localized texts through the host's language service. Raise ComError 91 when the
// service could not be created on this thread.
std::string GetResString(const std::string& key);
std::string GetResStringFmt(const std::string& key, const std::vector<pqcom::Variant>& args);
// Creates the language objects once per thread and refreshes gLocaleID. Never raises.
void InitResService();
// The host's message box, or the plain system message box while it cannot be created.
// Returns the button pressed (1 OK, 2 Cancel, 6 Yes, 7 No).
std::int32_t ShowMsg(const std::string& prompt, std::int32_t buttons, const std::string& title,
                     const std::string& helpFile = {}, std::int32_t context = 0);
