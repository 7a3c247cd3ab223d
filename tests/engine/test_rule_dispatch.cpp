// Late-bound calls of the rule record and the prefix definition: the dispatch ids follow
// the interface order (a property's get and put share one), and a call by name reaches
// the same member a direct call does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clsBillNumber.h"
#include "engine/clsSingle.h"
#include "platform/com/dispatch_object.h"

namespace {

using pqcom::Variant;

// Asks the object for the dispatch id of each name and puts the name in slot id-1, so the result
// equals the input only when the ids run 1, 2, 3 … in the list's order. For example, names
// {"CardNumber", "iSize"} with ids 1 and 2 come back unchanged. If iSize answered 1, slot 0 would
// hold "iSize" and slot 1 would stay empty, and the comparison would fail.
template <class T>
std::vector<std::string> NamesByDispatchId(T* object, const std::vector<std::string>& names) {
  std::vector<std::string> byId(names.size());
  for (const std::string& name : names) {
    pqcom::DISPID id = pqcom::DISPID_UNKNOWN;
    EXPECT_EQ(object->GetIDsOfNames(name, &id), pqcom::S_OK) << name;
    // An id outside 1..n is not placed, so the vector is never indexed out of range. Such a name
    // shows up as an empty slot in the comparison rather than as a crash.
    if (id >= 1 && static_cast<std::size_t>(id) <= names.size()) byId[id - 1] = name;
  }
  return byId;
}

// A property lists once because its get and put share one id, so these 30 names must answer ids 1
// to 30 in this order.
TEST(RuleDispatch, BillNumberMembersInInterfaceOrder) {
  const std::vector<std::string> order = {
      "CardNumber",  "iSize",        "StartDate",   "bAllowHandWord",  "bRepeatRedo",
      "bRDFlag",     "StartNumber",  "iIsRdVoucher", "Prefix1",        "Prefix1Len",
      "Prefix1Rule", "Prefix2",      "Prefix2Len",  "Prefix2Rule",     "Prefix3",
      "Prefix3Len",  "Prefix3Rule",  "Glide",       "GlideLen",        "GlideRule",
      "Initlize",    "Save",         "GetBillFormat", "GetRemoteNumber", "GetNumber",
      "Synchronization", "ConverContrapose", "GetContrapose", "DataSynchronizationA",
      "GetAccIDandYear"};
  auto b = pqcom::MakeObject<clsBillNumber>();
  EXPECT_EQ(NamesByDispatchId(b.get(), order), order);
}

TEST(RuleDispatch, SingleMembersInInterfaceOrder) {
  const std::vector<std::string> order = {
      "CardNumber", "cContent",          "iContentType", "iPurpose", "CSourceTableName",
      "cFieldName", "cArchName",         "cArchFieldName", "cArchclsFieldName", "cKeyWord",
      "cKeyWordNameField", "Init",       "Content"};
  auto s = pqcom::MakeObject<clsSingle>();
  EXPECT_EQ(NamesByDispatchId(s.get(), order), order);
}

// Values put by name are converted to the field's type, as a host's variants would be.
TEST(RuleDispatch, PropertiesByName) {
  auto b = pqcom::MakeObject<clsBillNumber>();
  // The lower-case name still reaches Prefix2, so lookup by name ignores case.
  pqcom::PutProperty(b.get(), "prefix2", Variant("客户"));
  // The text "4" is converted to the integer field Prefix2Len.
  pqcom::PutProperty(b.get(), "Prefix2Len", Variant("4"));
  // The integer -1 becomes true in the boolean field.
  pqcom::PutProperty(b.get(), "bRDFlag", Variant(std::int32_t{-1}));
  // StartNumber holds text, so the integer 7 is stored as "7".
  pqcom::PutProperty(b.get(), "StartNumber", Variant(std::int32_t{7}));
  EXPECT_EQ(b->Prefix2, "客户");
  EXPECT_EQ(b->Prefix2Len, 4);
  EXPECT_TRUE(b->bRDFlag);
  EXPECT_EQ(b->StartNumber, "7");
  EXPECT_EQ(pqcom::GetProperty(b.get(), "Prefix2Len"), Variant(std::int32_t{4}));
  EXPECT_EQ(pqcom::GetProperty(b.get(), "bAllowHandWord"), Variant(false));

  auto s = pqcom::MakeObject<clsSingle>();
  // A double 1.0 converts to the integer field, giving 1.
  pqcom::PutProperty(s.get(), "iPurpose", Variant(1.0));
  pqcom::PutProperty(s.get(), "Content", Variant("客户"));
  EXPECT_EQ(s->iPurpose, 1);
  EXPECT_EQ(pqcom::GetProperty(s.get(), "content"), Variant("客户"));
}

TEST(RuleDispatch, WrongCallsFailWithTheirNumbers) {
  auto b = pqcom::MakeObject<clsBillNumber>();
  // Returns the ComError number the call throws, or 0 when it throws nothing; 0 matches none of
  // the expected numbers, so a call that wrongly succeeds fails its check.
  auto number = [&](auto call) {
    try {
      call();
    } catch (const pqcom::ComError& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(number([&] { pqcom::CallMethod(b.get(), "Initlize", {Variant("x")}); }),
            pqcom::err::kWrongArgumentCount);
  EXPECT_EQ(number([&] { pqcom::CallMethod(b.get(), "Save", {Variant(1)}); }),
            pqcom::err::kWrongArgumentCount);
  EXPECT_EQ(number([&] { pqcom::PutProperty(b.get(), "iSize", Variant("abc")); }),
            pqcom::err::kTypeMismatch);
  EXPECT_EQ(number([&] { pqcom::CallMethod(b.get(), "NoSuchMember", {}); }),
            pqcom::err::kMemberNotFound);
  // The put of "abc" that failed left iSize at its starting value 0.
  EXPECT_EQ(b->iSize, 0);
}

TEST(RuleDispatch, EarlierInterfaceIdsAnswerTheSameObject) {
  auto b = pqcom::MakeObject<clsBillNumber>();
  // The older interface id yields the same object, so a put through it lands in the field the new
  // interface reads.
  auto viaOld = b.As<_clsBillNumber>(IID__clsBillNumber_v1);
  ASSERT_TRUE(viaOld);
  viaOld->put_GlideLen(5);
  EXPECT_EQ(b->GlideLen, 5);
  auto s = pqcom::MakeObject<clsSingle>();
  EXPECT_TRUE(s.As<_clsSingle>(IID__clsSingle_v1));
}

}  // namespace
