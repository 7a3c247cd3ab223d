// The rule description: the XML text that tells the host how a code of the bill type is
// made up, the lookup of a prefix definition by kind code, and the account's site number.
#include "engine/clsBillNumber.h"

#include <cstdint>
#include <exception>
#include <string_view>

#include "engine/ModGolbal.h"
#include "platform/db/connection.h"
#include "platform/text/ansi.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Whether the UTF-8 text holds only characters an XML 1.0 document can carry. Anything
// else (most control characters, a broken byte sequence) would leave the host a text it
// cannot parse.
bool IsXmlText(std::string_view s) {
  std::size_t i = 0;
  std::uint32_t cp;
  while (i < s.size()) {
    if (!pqtext::DecodeUtf8(s, &i, &cp)) return false;
    const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                         (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
    if (!allowed) return false;
  }
  return true;
}

// Appends " name='value'" with the value escaped for an attribute between apostrophes.
void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
  if (!IsXmlText(value))
    throw pqcom::ComError(pqcom::err::kInvalidProcedureCall,
                          "A value of the numbering rule cannot be written as XML: " +
                              std::string(name));
  out += ' ';
  out += name;
  out += "='";
  for (char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  out += '\'';
}

void AppendAttribute(std::string& out, std::string_view name, std::int32_t value) {
  AppendAttribute(out, name, std::to_string(value));
}

void AppendAttribute(std::string& out, std::string_view name, bool value) {
  AppendAttribute(out, name, value ? std::string_view("True") : std::string_view("False"));
}

}  // namespace

std::string clsBillNumber::GetBillFormat() {
  std::string xml = "<?xml version='1.0' encoding='utf-8' standalone='yes'?>";
  xml += kCrLf;
  xml += "<单据编号";
  AppendAttribute(xml, "单据类型", CardNumber);
  AppendAttribute(xml, "编号长度", iSize);
  AppendAttribute(xml, "起用日期", StartDate);
  AppendAttribute(xml, "允许手工修改", bAllowHandWord);
  AppendAttribute(xml, "重号自动重取", bRepeatRedo);
  AppendAttribute(xml, "收发标志流水", bRDFlag);
  AppendAttribute(xml, "起始值", StartNumber);
  AppendAttribute(xml, "收发单据类型", iIsRdVoucher);
  AppendAttribute(xml, "流水依据", (bRDFlag ? "收发类型 " : "单据类型 ") + Glide);
  AppendAttribute(xml, "流水依据长度", GlideLen);
  AppendAttribute(xml, "cSeed", std::string_view());
  xml += '>';
  xml += kCrLf;
  if (!Prefix1.empty()) xml += BuildPrefixElement(Prefix1, Prefix1Len, Prefix1Rule);
  if (!Prefix2.empty()) xml += BuildPrefixElement(Prefix2, Prefix2Len, Prefix2Rule);
  if (!Prefix3.empty()) xml += BuildPrefixElement(Prefix3, Prefix3Len, Prefix3Rule);
  xml += "</单据编号>";
  return xml;
}

std::string clsBillNumber::BuildPrefixElement(const std::string& cContent, std::int32_t nLen,
                                              const std::string& Rule) {
  try {
    pqcom::ComPtr<clsSingle> single(FindSingle(cContent));
    if (!single) single = pqcom::MakeObject<clsSingle>();

    std::string seed;
    if (single->iContentType == prefixkind::kSiteNumber)
      seed = GetRemoteNumber();
    else if (single->iContentType == prefixkind::kConstant)
      seed = Rule;

    std::string element = "<前缀";
    AppendAttribute(element, "对象名称", cContent);
    AppendAttribute(element, "对象类型", single->iContentType);
    AppendAttribute(element, "长度", nLen);
    AppendAttribute(element, "规则", Rule);
    AppendAttribute(element, "用途", single->iPurpose);
    AppendAttribute(element, "源表名", single->CSourceTableName);
    AppendAttribute(element, "源表字段名", single->cFieldName);
    AppendAttribute(element, "档案表名", single->cArchName);
    AppendAttribute(element, "档案表字段名", single->cArchFieldName);
    AppendAttribute(element, "档案分类字段名", single->cArchclsFieldName);
    AppendAttribute(element, "分类表名", single->cKeyWord);
    AppendAttribute(element, "分类表分类字段名称", single->cKeyWordNameField);
    AppendAttribute(element, "种子", seed);
    element += "/>";
    element += kCrLf;
    return element;
  } catch (const pqcom::ComError&) {
    // A value XML cannot carry fails the whole description, as it does in the root
    // element: a left-out element would only show later, as a document whose prefix has
    // no value, with nothing to say which value of the rule is at fault.
    throw;
  } catch (const std::exception&) {
    return {};
  }
}

clsSingle* clsBillNumber::FindSingle(const std::string& cContent) const {
  try {
    for (const auto& entry : m_colSingle)
      if (entry.item && pqcom::EqualsNoCase(entry.item->cContent, cContent)) return entry.item.get();
  } catch (const std::exception&) {
  }
  return nullptr;
}

std::string clsBillNumber::GetRemoteNumber() {
  try {
    pqdb::Recordset rs;
    {
      auto cn = pqdb::Connection::Open(m_Connect);
      rs = cn->Query("Select cValue from AccInformation Where cSysID='AA' and cName='cID'");
    }
    if (rs.IsEOF()) return "00";
    std::string value = NullToStr(rs.Field("cValue"));
    if (value.find_first_not_of(' ') == std::string::npos) return "00";
    return value;
  } catch (const std::exception&) {
    return {};
  }
}
