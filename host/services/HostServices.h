// Identity of the creatable host services in libPqHostServices.so: class ids, program
// ids and the dual interfaces. The services are called late-bound, by member name, so
// their interfaces add no vtable members of their own. Identifiers are fixed for good.
#pragma once
#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

namespace pqhost {

// Language service: the factory hands out the resource service and the locale service.
// {20E67E6F-875B-4014-ACBB-433FC939698E}
inline constexpr pqcom::CLSID CLSID_ResourceServiceFactory =
    pqcom::MakeGuid(0x20E67E6F, 0x875B, 0x4014, {0xAC, 0xBB, 0x43, 0x3F, 0xC9, 0x39, 0x69, 0x8E});
// {D39012E2-6CE0-41E7-8F00-5E3FD3E2C2D4}
inline constexpr pqcom::IID IID__ResourceServiceFactory =
    pqcom::MakeGuid(0xD39012E2, 0x6CE0, 0x41E7, {0x8F, 0x00, 0x5E, 0x3F, 0xD3, 0xE2, 0xC2, 0xD4});
// {85540748-B562-4B49-A4ED-0E394D9E0315}
inline constexpr pqcom::IID IID__ResourceService =
    pqcom::MakeGuid(0x85540748, 0xB562, 0x4B49, {0xA4, 0xED, 0x0E, 0x39, 0x4D, 0x9E, 0x03, 0x15});
// {64A866A7-2E0D-440F-83A7-C635B034A2BF}
inline constexpr pqcom::IID IID__LocaleService =
    pqcom::MakeGuid(0x64A866A7, 0x2E0D, 0x440F, {0x83, 0xA7, 0xC6, 0x35, 0xB0, 0x34, 0xA2, 0xBF});
// {92D5F446-2C80-4C90-AAE1-3A5D0ACE3ACD}
inline constexpr pqcom::CLSID CLSID_CService_ResourceFormatter =
    pqcom::MakeGuid(0x92D5F446, 0x2C80, 0x4C90, {0xAA, 0xE1, 0x3A, 0x5D, 0x0A, 0xCE, 0x3A, 0xCD});
// {9244C80E-F530-438D-BDD3-C155961F8DEA}
inline constexpr pqcom::IID IID__CService_ResourceFormatter =
    pqcom::MakeGuid(0x9244C80E, 0xF530, 0x438D, {0xBD, 0xD3, 0xC1, 0x55, 0x96, 0x1F, 0x8D, 0xEA});

// Host message box.
// {2C142690-F05B-4E24-9A4B-5DD130FC888D}
inline constexpr pqcom::CLSID CLSID_JxMsgBox =
    pqcom::MakeGuid(0x2C142690, 0xF05B, 0x4E24, {0x9A, 0x4B, 0x5D, 0xD1, 0x30, 0xFC, 0x88, 0x8D});
// {C58C8BD1-792B-4071-9603-1135512B9FD0}
inline constexpr pqcom::IID IID__JxMsgBox =
    pqcom::MakeGuid(0xC58C8BD1, 0x792B, 0x4071, {0x96, 0x03, 0x11, 0x35, 0x51, 0x2B, 0x9F, 0xD0});

// Subsystem registry.
// {9BE9D867-95A6-4B6E-8E07-78A6FF81FC9C}
inline constexpr pqcom::CLSID CLSID_ISysStart =
    pqcom::MakeGuid(0x9BE9D867, 0x95A6, 0x4B6E, {0x8E, 0x07, 0x78, 0xA6, 0xFF, 0x81, 0xFC, 0x9C});
// {650ECBF5-51C1-413A-93EF-0075C0FC320A}
inline constexpr pqcom::IID IID__ISysStart =
    pqcom::MakeGuid(0x650ECBF5, 0x51C1, 0x413A, {0x93, 0xEF, 0x00, 0x75, 0xC0, 0xFC, 0x32, 0x0A});

// Text-to-picture renderer.
// {1ADCB231-9AE6-4B65-AA75-74D509BFA7A2}
inline constexpr pqcom::CLSID CLSID_clsTextToPic =
    pqcom::MakeGuid(0x1ADCB231, 0x9AE6, 0x4B65, {0xAA, 0x75, 0x74, 0xD5, 0x09, 0xBF, 0xA7, 0xA2});
// {5072C297-5241-450A-B267-9829BCFE0C6B}
inline constexpr pqcom::IID IID__clsTextToPic =
    pqcom::MakeGuid(0x5072C297, 0x5241, 0x450A, {0xB2, 0x67, 0x98, 0x29, 0xBC, 0xFE, 0x0C, 0x6B});

inline constexpr const char* kProgId_ResourceServiceFactory = "TextLocaleHub.ResourceServiceFactory";
inline constexpr const char* kProgId_CService_ResourceFormatter =
    "TextLocaleHub.CService_ResourceFormatter";
inline constexpr const char* kProgId_JxMsgBox = "JxMsgBoxHost.JxMsgBox";
inline constexpr const char* kProgId_ISysStart = "JxPSysStart.ISysStart";
inline constexpr const char* kProgId_clsTextToPic = "PqTextToPic.clsTextToPic";

class _ResourceServiceFactory : public pqcom::IDispatch {};
class _ResourceService : public pqcom::IDispatch {};
class _LocaleService : public pqcom::IDispatch {};
class _CService_ResourceFormatter : public pqcom::IDispatch {};
class _JxMsgBox : public pqcom::IDispatch {};
class _ISysStart : public pqcom::IDispatch {};
class _clsTextToPic : public pqcom::IDispatch {};

}  // namespace pqhost
