// The subsystem registry: the started subsystems of an account, read from the system
// database through the account connection.
#include <gtest/gtest.h>

#include "HostServicesRegistry.h"
#include "platform/com/create_object.h"
#include "platform/db/connection.h"
#include "schema/account_database.h"

namespace {

using pqcom::Variant;

// Fixture for calling the subsystem registry component against an account database file kept in
// the registry's folder.
class SubsystemRegistry : public pqtest::RegisteredHostServices {
 protected:
  // Not const, so a test can point it at another file before the call, as the last test does.
  std::string connect = "sqlite3://db=" + registry.dir() + "/PQDATA_001_2026.db";

  // As the rule editor calls it: the list is passed by reference.
  Variant GetAllStartedSys(Variant* list) {
    // A new component object is made on every call, so nothing is carried from one call to the
    // next.
    auto sysStart = pqcom::CreateObject("JxPSysStart.ISysStart");
    // The arguments are the connection string, the account code "001" and the list by reference;
    // the component writes the comma-separated codes into the list and returns true.
    std::vector<Variant> args = {Variant(connect), Variant("001"), Variant::ByRef(list)};
    return pqcom::CallMethod(sysStart.get(), "GetAllStartedSys", args);
  }
};

TEST_F(SubsystemRegistry, ListsTheStartedSubsystemsOfTheSampleAccountInTheirOrder) {
  // true asks for the sample account, whose subsystem list yields these seven codes in this order.
  pqschema::CreateAccountDatabase(connect, true);
  Variant list = "";
  EXPECT_EQ(GetAllStartedSys(&list), Variant(true));
  EXPECT_EQ(list.ToText(), "GL,AR,AP,SA,PU,ST,MO");
}

TEST_F(SubsystemRegistry, FollowsTheOrderOfTheSubsystemListAndSkipsEmptyCodes) {
  // false gives the schema without sample data, so the subsystem list holds only the three rows
  // inserted below.
  pqschema::CreateAccountDatabase(connect, false);
  {
    // The block ends this connection before the component opens its own.
    auto db = pqdb::Connection::Open(connect);
    db->Execute("insert into PQSYSTEM.sx_subsys (cSub_Id, cSub_Name, iorder) values (?, ?, ?)",
                {Variant("ST"), Variant("库存管理"), Variant(std::int32_t{9})});
    db->Execute("insert into PQSYSTEM.sx_subsys (cSub_Id, cSub_Name, iorder) values (?, ?, ?)",
                {Variant("ap"), Variant("应付款管理"), Variant(std::int32_t{1})});
    db->Execute("insert into PQSYSTEM.sx_subsys (cSub_Id, cSub_Name, iorder) values (?, ?, ?)",
                {Variant(""), Variant("空"), Variant(std::int32_t{5})});
  }
  Variant list = "";
  GetAllStartedSys(&list);
  // The iorder values are 9, 1 and 5, so "ap" (1) comes before "ST" (9); the empty code at 5 is
  // dropped, and each code keeps the case it was stored with.
  EXPECT_EQ(list.ToText(), "ap,ST");
}

TEST_F(SubsystemRegistry, AnEmptySubsystemListGivesAnEmptyText) {
  pqschema::CreateAccountDatabase(connect, false);
  // A value already in the list is replaced, not appended to.
  Variant list = "left over";
  EXPECT_EQ(GetAllStartedSys(&list), Variant(true));
  EXPECT_EQ(list.ToText(), "");
}

TEST_F(SubsystemRegistry, ADatabaseItCannotReadFailsTheCallAndLeavesTheList) {
  // No file exists for account 404, so the read fails.
  connect = "sqlite3://db=" + registry.dir() + "/PQDATA_404_2026.db";  // no such file
  Variant list = "";
  EXPECT_THROW(GetAllStartedSys(&list), pqcom::ComError);
  EXPECT_EQ(list.ToText(), "");
}

}  // namespace
