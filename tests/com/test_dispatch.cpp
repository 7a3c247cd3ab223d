// Calls by name through a class of the kind the component is made of: members found
// without regard to case, optional and by-reference arguments, errors crossing Invoke,
// interface identifiers, and the class factory.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/com/class_factory.h"
#include "platform/com/server.h"

using namespace pqcom;

namespace {

// Calc is built with both identifiers, so QueryInterface for either one hands back the same
// IDispatch pointer, as the interface test below checks.
constexpr IID IID_Calc = MakeGuid(0x6B1E3A52, 0x0C3F, 0x4D8E, {1, 2, 3, 4, 5, 6, 7, 8});
constexpr IID IID_Calc_v1 = MakeGuid(0x6B1E3A52, 0x0C3F, 0x4D8E, {1, 2, 3, 4, 5, 6, 7, 9});

// Calc's members are reached only by name or number through the dispatch table; the field name
// holds the value behind the Name property.
class Calc : public DispatchObject<IDispatch, Calc> {
 public:
  Calc() : DispatchObject({IID_Calc, IID_Calc_v1}) {}
  // The table is built once, in a function-local static, and every Calc shares it; the number
  // given with each name is the DISPID that GetIDsOfNames returns and Invoke takes, e.g. Add is 2
  // and Fail is 4.
  static const DispatchTable<Calc>& Members() {
    static const DispatchTable<Calc> table = [] {
      DispatchTable<Calc> t;
      t.Property(
          "Name", 1, [](Calc& c, std::span<Variant>) { return Variant(c.name); },
          [](Calc& c, const Variant& v, std::span<Variant>) { c.name = v.ToText(); });
      // Add(a, [b = 10])
      t.Method("Add", 2, [](Calc&, std::span<Variant> a) {
        // A left-out second argument arrives as a missing Variant, so Add(1) gives 1 + 10 = 11,
        // while Add(1, "2") converts the text and gives 3.
        const Variant& b = Arg(a, 1);
        return Variant(Arg(a, 0).ToLong() + (b.IsMissing() ? 10 : b.ToLong()));
      });
      // Double(x by reference): doubles the caller's value, returns nothing.
      t.Method("Double", 3, [](Calc&, std::span<Variant> a) {
        // ArgRef reaches through a by-reference argument to the caller's variable, so this
        // assignment writes back; passed by value, the caller's variable keeps its value, as
        // ByReferenceArgumentIsWrittenBack checks with 5.
        Variant& x = ArgRef(a, 0);
        x = Variant(x.ToLong() * 2);
        return Variant();
      });
      t.Method("Fail", 4, [](Calc&, std::span<Variant>) -> Variant {
        // A ComError keeps its number, text and source across Invoke: CallMethod rethrows 2003
        // with this text, and a direct Invoke puts "Calc" in the ExcepInfo source.
        throw ComError(2003, "no value for the prefix", "Calc");
      });
      t.Method("Crash", 5, [](Calc&, std::span<Variant>) -> Variant {
        // An exception other than ComError reaches the caller as err::kAutomationError, with the
        // exception's message as its text.
        throw std::runtime_error("disk on fire");
      });
      return t;
    }();
    return table;
  }
  std::string name;
};

struct Failure {
  std::int32_t number = 0;
  std::string text;
};

// FailureOf returns the number and text of a ComError that call throws; a call that succeeds
// yields number 0 and empty text, and other exceptions pass through untouched.
template <class F>
Failure FailureOf(F&& call) {
  try {
    call();
  } catch (const ComError& e) {
    return {e.number(), e.text()};
  }
  return {};
}

TEST(Dispatch, MemberNamesIgnoreCaseAndUnknownNamesAre438) {
  ComPtr<Calc> calc = MakeObject<Calc>();
  DISPID id = 0;
  for (const char* name : {"Add", "add", "ADD", "aDd"}) {
    // Lookup ignores letter case, so all four spellings map to DISPID 2.
    ASSERT_EQ(calc->GetIDsOfNames(name, &id), S_OK) << name;
    EXPECT_EQ(id, 2);
  }
  EXPECT_EQ(calc->GetIDsOfNames("Subtract", &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(FailureOf([&] { CallMethod(calc.get(), "Subtract", {Variant(1)}); }).number,
            err::kMemberNotFound);
  EXPECT_EQ(FailureOf([] { CallMethod(nullptr, "Add", {Variant(1)}); }).number,
            err::kObjectNotSet);
}

TEST(Dispatch, OptionalArgumentTakesItsDefaultWhenLeftOut) {
  ComPtr<Calc> calc = MakeObject<Calc>();
  EXPECT_EQ(CallMethod(calc.get(), "Add", {Variant(1)}).ToLong(), 11);
  EXPECT_EQ(CallMethod(calc.get(), "Add", {Variant(1), Variant::Missing()}).ToLong(), 11);
  EXPECT_EQ(CallMethod(calc.get(), "Add", {Variant(1), Variant("2")}).ToLong(), 3);
}

TEST(Dispatch, ByReferenceArgumentIsWrittenBack) {
  ComPtr<Calc> calc = MakeObject<Calc>();
  Variant x(21);
  Variant args[] = {Variant::ByRef(&x)};
  CallMethod(calc.get(), "Double", args);
  EXPECT_EQ(x.ToLong(), 42);
  // Passed by value, the caller's variable is not touched.
  Variant y(5);
  Variant byValue[] = {y};
  CallMethod(calc.get(), "Double", byValue);
  EXPECT_EQ(y.ToLong(), 5);
}

TEST(Dispatch, PropertyPutAndGet) {
  ComPtr<Calc> calc = MakeObject<Calc>();
  PutProperty(calc.get(), "name", Variant("abc"));
  EXPECT_EQ(GetProperty(calc.get(), "NAME").ToText(), "abc");
  // Add is a method and not a property, so a put to it is reported as a member not found.
  EXPECT_EQ(FailureOf([&] { PutProperty(calc.get(), "Add", Variant(1)); }).number,
            err::kMemberNotFound);
}

TEST(Dispatch, ErrorOfTheCalleeReachesTheCallerWithNumberAndText) {
  ComPtr<Calc> calc = MakeObject<Calc>();
  Failure f = FailureOf([&] { CallMethod(calc.get(), "Fail"); });
  EXPECT_EQ(f.number, 2003);
  EXPECT_EQ(f.text, "no value for the prefix");

  Variant result;
  ExcepInfo info;
  // Called directly with DISPID 4, Invoke does not throw: it returns DISP_E_EXCEPTION and fills
  // info.
  EXPECT_EQ(calc->Invoke(4, DispatchKind::Method, {}, &result, &info), DISP_E_EXCEPTION);
  EXPECT_EQ(info.number, 2003);
  EXPECT_EQ(info.source, "Calc");

  f = FailureOf([&] { CallMethod(calc.get(), "Crash"); });
  EXPECT_EQ(f.number, err::kAutomationError);
  EXPECT_EQ(f.text, "disk on fire");
}

TEST(Dispatch, EarlierInterfaceIdentifierIsAnsweredWithTheCurrentInterface) {
  ComPtr<Calc> calc = MakeObject<Calc>();
  for (const IID& iid : {IID_Calc, IID_Calc_v1, IID_IDispatch, IID_IUnknown}) {
    void* out = nullptr;
    ASSERT_EQ(calc->QueryInterface(iid, &out), S_OK) << iid.ToString();
    EXPECT_EQ(out, static_cast<IDispatch*>(calc.get()));
    // Each successful QueryInterface adds a reference, which is released here so that calc's reset
    // can free the object.
    static_cast<IUnknown*>(out)->Release();
  }
  // out starts non-null so the check below shows that a refused QueryInterface sets it to nullptr.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(calc->QueryInterface(IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(ClassFactory, CreatesObjectsRefusesAggregationAndCountsLocks) {
  // CanUnloadNow answers S_FALSE while an object made here is alive or LockServer holds the
  // server, and S_OK once neither holds, as each step below checks.
  ASSERT_EQ(CanUnloadNow(), S_OK);
  ComPtr<IClassFactory> factory = ClassFactory<Calc>::Create();

  void* out = nullptr;
  ComPtr<Calc> outer = MakeObject<Calc>();
  // Passing an outer object asks for aggregation, which the factory refuses with
  // CLASS_E_NOAGGREGATION, leaving out null.
  EXPECT_EQ(factory->CreateInstance(outer.get(), IID_IDispatch, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  outer.reset();

  // Calc lacks IClassFactory, so creation fails, and the object made for the attempt is released
  // again.
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(CanUnloadNow(), S_OK);  // the refused object is gone again

  ASSERT_EQ(factory->CreateInstance(nullptr, IID_Calc_v1, &out), S_OK);
  // Attach adopts the reference that CreateInstance returned without adding one, so reset brings
  // the count back to zero.
  auto object = ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(out));
  EXPECT_EQ(CallMethod(object.get(), "Add", {Variant(1), Variant(2)}).ToLong(), 3);
  EXPECT_EQ(CanUnloadNow(), S_FALSE);
  object.reset();
  EXPECT_EQ(CanUnloadNow(), S_OK);

  factory->LockServer(true);
  EXPECT_EQ(CanUnloadNow(), S_FALSE);
  factory->LockServer(false);
  EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST(ClassFactory, ServedClassesAnswerOnlyTheirOwnIdentifiers) {
  // Only IID_Calc is listed as a class identifier, so IID_Calc_v1 is refused as a class even
  // though a Calc object answers it as an interface.
  const ServedClass classes[] = {{IID_Calc, &ClassFactory<Calc>::Create}};
  void* out = nullptr;
  EXPECT_EQ(GetClassObject(classes, IID_Calc_v1, IID_IClassFactory, &out),
            CLASS_E_CLASSNOTAVAILABLE);
  ASSERT_EQ(GetClassObject(classes, IID_Calc, IID_IClassFactory, &out), S_OK);
  ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(out));
}

}  // namespace
