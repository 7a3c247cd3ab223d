// The component's public contract: identifiers and the three dual interfaces, in
// interface order. A host includes this header to call the component through its
// vtable; late-bound callers reach the same members by name through IDispatch.
//
// Identifiers are fixed for good. An earlier interface identifier is answered with the
// current interface, so members are only ever added at the end of an interface.
#pragma once
#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

// Type library PqBillComponent 8.3, locale 1033.
// {128FD763-3B51-4C8D-9AED-AA3680DEDD0A}
inline constexpr pqcom::GUID LIBID_PqBillComponent =
    pqcom::MakeGuid(0x128FD763, 0x3B51, 0x4C8D, {0x9A, 0xED, 0xAA, 0x36, 0x80, 0xDE, 0xDD, 0x0A});
// {09A8ADF2-5614-448B-8919-342116B8EFC3}
inline constexpr pqcom::GUID CLSID_clsBillComponent =
    pqcom::MakeGuid(0x09A8ADF2, 0x5614, 0x448B, {0x89, 0x19, 0x34, 0x21, 0x16, 0xB8, 0xEF, 0xC3});
// {4480FDD1-BCDD-404A-A9DB-49EB3B375B79}
inline constexpr pqcom::GUID CLSID_clsBillNumber =
    pqcom::MakeGuid(0x4480FDD1, 0xBCDD, 0x404A, {0xA9, 0xDB, 0x49, 0xEB, 0x3B, 0x37, 0x5B, 0x79});
// {FFC9FE18-1849-4B45-8B64-9F0DB227D9BE}
inline constexpr pqcom::GUID CLSID_clsSingle =
    pqcom::MakeGuid(0xFFC9FE18, 0x1849, 0x4B45, {0x8B, 0x64, 0x9F, 0x0D, 0xB2, 0x27, 0xD9, 0xBE});
// {2908477C-C5FC-4B60-98C5-B69F0F882087}
inline constexpr pqcom::GUID IID__clsBillComponent =
    pqcom::MakeGuid(0x2908477C, 0xC5FC, 0x4B60, {0x98, 0xC5, 0xB6, 0x9F, 0x0F, 0x88, 0x20, 0x87});
// {97F1F386-E9C8-447B-BC7B-32BCCCFDFF87}
inline constexpr pqcom::GUID IID__clsBillComponent_v2 =
    pqcom::MakeGuid(0x97F1F386, 0xE9C8, 0x447B, {0xBC, 0x7B, 0x32, 0xBC, 0xCC, 0xFD, 0xFF, 0x87});
// {2221ED3D-6F00-4D24-964E-A871A1985B07}
inline constexpr pqcom::GUID IID__clsBillComponent_v1 =
    pqcom::MakeGuid(0x2221ED3D, 0x6F00, 0x4D24, {0x96, 0x4E, 0xA8, 0x71, 0xA1, 0x98, 0x5B, 0x07});
// {50849690-5DD7-45D3-96D4-19F1392C5DCE}
inline constexpr pqcom::GUID IID__clsBillNumber =
    pqcom::MakeGuid(0x50849690, 0x5DD7, 0x45D3, {0x96, 0xD4, 0x19, 0xF1, 0x39, 0x2C, 0x5D, 0xCE});
// {71F8562D-ADA6-465E-A39A-3015C923FA3D}
inline constexpr pqcom::GUID IID__clsBillNumber_v1 =
    pqcom::MakeGuid(0x71F8562D, 0xADA6, 0x465E, {0xA3, 0x9A, 0x30, 0x15, 0xC9, 0x23, 0xFA, 0x3D});
// {38EEEDC9-5BD4-4D1B-8A73-ED24202ED4C3}
inline constexpr pqcom::GUID IID__clsSingle =
    pqcom::MakeGuid(0x38EEEDC9, 0x5BD4, 0x4D1B, {0x8A, 0x73, 0xED, 0x24, 0x20, 0x2E, 0xD4, 0xC3});
// {BB5555FA-253A-48E8-B6F3-66B8A055A4C0}
inline constexpr pqcom::GUID IID__clsSingle_v1 =
    pqcom::MakeGuid(0xBB5555FA, 0x253A, 0x48E8, {0xB6, 0xF3, 0x66, 0xB8, 0xA0, 0x55, 0xA4, 0xC0});

// The programmatic names of the three classes, in the same order as their CLSIDs above.
inline constexpr const char* kProgId_clsBillComponent = "PqBillComponent.clsBillComponent";
inline constexpr const char* kProgId_clsBillNumber = "PqBillComponent.clsBillNumber";
inline constexpr const char* kProgId_clsSingle = "PqBillComponent.clsSingle";

// Members raise pqcom::ComError for a failed call; results and the last error number
// report everything else.
class _clsBillComponent : public pqcom::IDispatch {
 public:
  // Each put_/get_ pair forms one property. The order of the virtual members is the vtable order
  // hosts compile against, so moving or removing one shifts every later slot.
  virtual void put_ConnectString(const std::string& New_CnnString) = 0;
  virtual std::string get_ConnectString() = 0;
  // Per ModuleState.h, only one SetupBill call runs at a time in the whole process.
  virtual pqcom::Variant SetupBill(const std::string& strBillName = {}) = 0;
  virtual std::string GetBillFormat() = 0;
  // strBillName is a non-const reference, so the call may write a name back into the caller's
  // string.
  virtual bool InitBill(const std::string& strConnect, std::string& strBillName) = 0;
  // A default argument is bound by the static type at the call site, so a caller through this
  // interface that leaves out the flag passes true.
  virtual std::string GetNumber(const std::string& strXML, bool bSaveAndValidate = true) = 0;
  virtual std::int32_t GetLastErrorA() = 0;
  virtual bool DataSynchronization(const std::string& sTableName, const std::string& sFieldName,
                                   const std::string& sVoucherCode, const std::string& sSeed,
                                   const std::string& strWhere) = 0;
  // Per ModuleState.h, SetAuth sets the thread's gLogin and every new clsBillComponent clears it,
  // so the login has to be set again after a component is created.
  virtual pqcom::Variant SetAuth(pqcom::ComPtr<pqcom::IDispatch>& oLogin) = 0;
  // Per ModuleState.h, this call sets gWithOutMTS so counter steps run without transaction
  // statements of their own, and GetNumber clears it again; the flag is per thread.
  virtual std::string GetNumberWithOutMTS(const std::string& strXML,
                                          bool bSaveAndValidate = true) = 0;
};

class _clsBillNumber : public pqcom::IDispatch {
 public:
  virtual std::string get_CardNumber() = 0;
  virtual void put_CardNumber(const std::string& v) = 0;
  virtual std::int32_t get_iSize() = 0;
  virtual void put_iSize(std::int32_t v) = 0;
  virtual std::string get_StartDate() = 0;
  virtual void put_StartDate(const std::string& v) = 0;
  virtual bool get_bAllowHandWord() = 0;
  virtual void put_bAllowHandWord(bool v) = 0;
  virtual bool get_bRepeatRedo() = 0;
  virtual void put_bRepeatRedo(bool v) = 0;
  virtual bool get_bRDFlag() = 0;
  virtual void put_bRDFlag(bool v) = 0;
  virtual std::string get_StartNumber() = 0;
  virtual void put_StartNumber(const std::string& v) = 0;
  virtual std::int32_t get_iIsRdVoucher() = 0;
  virtual void put_iIsRdVoucher(std::int32_t v) = 0;
  virtual std::string get_Prefix1() = 0;
  virtual void put_Prefix1(const std::string& v) = 0;
  // Per the billerr constants, a rule length above kMaxPartLength (1000) makes a number request
  // fail with kLengthTooLarge before its counter is touched.
  virtual std::int32_t get_Prefix1Len() = 0;
  virtual void put_Prefix1Len(std::int32_t v) = 0;
  virtual std::string get_Prefix1Rule() = 0;
  virtual void put_Prefix1Rule(const std::string& v) = 0;
  virtual std::string get_Prefix2() = 0;
  virtual void put_Prefix2(const std::string& v) = 0;
  virtual std::int32_t get_Prefix2Len() = 0;
  virtual void put_Prefix2Len(std::int32_t v) = 0;
  virtual std::string get_Prefix2Rule() = 0;
  virtual void put_Prefix2Rule(const std::string& v) = 0;
  virtual std::string get_Prefix3() = 0;
  virtual void put_Prefix3(const std::string& v) = 0;
  virtual std::int32_t get_Prefix3Len() = 0;
  virtual void put_Prefix3Len(std::int32_t v) = 0;
  virtual std::string get_Prefix3Rule() = 0;
  virtual void put_Prefix3Rule(const std::string& v) = 0;
  virtual std::string get_Glide() = 0;
  virtual void put_Glide(const std::string& v) = 0;
  virtual std::int32_t get_GlideLen() = 0;
  virtual void put_GlideLen(std::int32_t v) = 0;
  virtual std::string get_GlideRule() = 0;
  virtual void put_GlideRule(const std::string& v) = 0;

  // Per the billerr constants, a call without connection string or card number records 200
  // (kNoConnectOrBill), and a card number with no VoucherNumber row records 201 (kNoRule).
  virtual bool Initlize(const std::string& strConnect, const std::string& strBillName) = 0;
  virtual bool Save() = 0;
  virtual std::string GetBillFormat() = 0;
  virtual std::string GetRemoteNumber() = 0;
  // The billerr numbers from 2003 to 2009 describe how a number request can fail, for example 2003
  // when a prefix in use has no value in the document and 2006 when the serial is wider than its
  // length; 2004 is a warning only.
  virtual std::string GetNumber(const std::string& xmlString, bool bSaveAndValidate = true) = 0;
  // Per the billerr constants, a maximum scan that returns no row records 2005 (kNoMaxRow); per
  // CounterNumber.h, the maximum a synchronisation raises a counter to must read as a counter
  // number.
  virtual bool Synchronization(const std::string& Prefix, std::int32_t PrefixLen,
                               const std::string& PrefixRule) = 0;
  virtual std::string ConverContrapose(const std::string& cContent, std::int32_t nLen,
                                       const std::string& Rule, const std::string& cSeed) = 0;
  virtual std::string GetContrapose(const std::string& cContent, const std::string& cSeed) = 0;
  // Takes the same five text parameters, in the same order, as
  // _clsBillComponent::DataSynchronization.
  virtual bool DataSynchronizationA(const std::string& sTableName, const std::string& sFieldName,
                                    const std::string& sVoucherCode, const std::string& sSeed,
                                    const std::string& strWhere) = 0;
  // ModuleState keeps an account id and year per thread in gAccID and gYear, together with
  // gAccConnect, the connection string they were read through.
  virtual bool GetAccIDandYear() = 0;
};

class _clsSingle : public pqcom::IDispatch {
 public:
  virtual std::string get_CardNumber() = 0;
  virtual void put_CardNumber(const std::string& v) = 0;
  virtual std::string get_cContent() = 0;
  virtual void put_cContent(const std::string& v) = 0;
  virtual std::int32_t get_iContentType() = 0;
  virtual void put_iContentType(std::int32_t v) = 0;
  virtual std::int32_t get_iPurpose() = 0;
  virtual void put_iPurpose(std::int32_t v) = 0;
  virtual std::string get_CSourceTableName() = 0;
  virtual void put_CSourceTableName(const std::string& v) = 0;
  virtual std::string get_cFieldName() = 0;
  virtual void put_cFieldName(const std::string& v) = 0;
  virtual std::string get_cArchName() = 0;
  virtual void put_cArchName(const std::string& v) = 0;
  virtual std::string get_cArchFieldName() = 0;
  virtual void put_cArchFieldName(const std::string& v) = 0;
  virtual std::string get_cArchclsFieldName() = 0;
  virtual void put_cArchclsFieldName(const std::string& v) = 0;
  virtual std::string get_cKeyWord() = 0;
  virtual void put_cKeyWord(const std::string& v) = 0;
  virtual std::string get_cKeyWordNameField() = 0;
  virtual void put_cKeyWordNameField(const std::string& v) = 0;
  // Takes a connection string, a bill and a content text in one call.
  virtual bool Init(const std::string& strConn, const std::string& strBill,
                    const std::string& cContent) = 0;
  // Content sits behind Init, at the end of the interface; moving it up would shift Init's slot
  // for every host already built.
  virtual std::string get_Content() = 0;
  virtual void put_Content(const std::string& v) = 0;
};
