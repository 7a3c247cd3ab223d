/*
 * Tests the file-backed registry that maps program ids and class identifiers to library paths.
 * RegisterServer writes keys for a server's classes, type library, interfaces and file versions,
 * UnregisterServer removes what it wrote, and ClsidFromProgId, InprocServerOf and CoCreateInstance
 * read those keys back. The RegistryEnv tests also inspect the file at path_ through
 * Registry::Load, Update and FileText. Further cases cover odd characters and hand-written
 * comments, writers in several processes, an unwritable location, classes that cannot be created,
 * and how the environment chooses the file.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/com/create_object.h"
#include "platform/com/registry.h"
#include "registry_env.h"

using namespace pqcom;

namespace {

// n is added to the first field, so each n gives its own identifier; last changes the final byte,
// so Id(201, 1) differs from Id(201).
GUID Id(std::uint32_t n, std::uint8_t last = 0) {
  return MakeGuid(0xA0000000u + n, 0x1111, 0x2222, {3, 4, 5, 6, 7, 8, 9, last});
}

// A server with one class; n makes its identifiers and names its own.
ServerRegistration Server(int n, const std::string& path) {
  // Server(1, path) gives program id Lib1.cls1 for class Id(1), type library Id(101) with version
  // 2.5, and interface _cls1 as Id(201), with Id(201, 1) whose Current value points to Id(201).
  ServerRegistration s;
  s.libraryPath = path;
  s.typeLibId = Id(100 + n);
  s.typeLibName = "Lib" + std::to_string(n);
  s.typeLibMajor = 2;
  s.typeLibMinor = 5;
  s.typeLibLocale = 1033;
  s.fileVersion = s.productVersion = "1.0";
  const std::string cls = "cls" + std::to_string(n);
  s.classes.push_back({Id(n), s.typeLibName + "." + cls, cls, "Apartment", path,
                       {{"_" + cls, Id(200 + n), {Id(200 + n, 1)}}}});
  return s;
}

using RegistryTest = RegistryEnv;

TEST_F(RegistryTest, RegisteredServerIsFoundByProgramIdAndClass) {
  ASSERT_EQ(RegisterServer(Server(1, "/opt/lib/libOne.so")), S_OK);
  EXPECT_EQ(ClsidFromProgId("Lib1.cls1"), Id(1));
  EXPECT_EQ(ClsidFromProgId("LIB1.CLS1"), Id(1));  // program ids ignore letter case
  EXPECT_EQ(InprocServerOf(Id(1)), "/opt/lib/libOne.so");

  Registry r = Registry::Load(path_);
  const std::string cls = "CLSID\\" + Id(1).ToString();
  EXPECT_EQ(r.Get(cls + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(r.Get(cls + "\\ProgID"), "Lib1.cls1");
  EXPECT_EQ(r.Get("TypeLib\\" + Id(101).ToString() + "\\2.5", "Locale"), "1033");
  EXPECT_EQ(r.Get("Interface\\" + Id(201).ToString()), "_cls1");
  EXPECT_EQ(r.Get("Interface\\" + Id(201, 1).ToString(), "Current"), Id(201).ToString());
  EXPECT_EQ(r.Get("Server\\/opt/lib/libOne.so", "FileVersion"), "1.0");
}

TEST_F(RegistryTest, UnregisteringRemovesOnlyWhatTheServerWrote) {
  ASSERT_EQ(RegisterServer(Server(1, "/opt/lib/libOne.so")), S_OK);
  ASSERT_EQ(RegisterServer(Server(2, "/opt/lib/libTwo.so")), S_OK);
  // Someone else's value inside a key of server 1.
  Registry::Update(path_, [&](Registry& r) {
    // This value was not written by the registration, so it has to survive server 1's
    // unregistration.
    r.Set("CLSID\\" + Id(1).ToString(), "Note", "kept by hand");
  });

  ASSERT_EQ(UnregisterServer(Server(1, "/opt/lib/libOne.so")), S_OK);
  EXPECT_FALSE(ClsidFromProgId("Lib1.cls1"));
  EXPECT_FALSE(InprocServerOf(Id(1)));
  EXPECT_EQ(ClsidFromProgId("Lib2.cls2"), Id(2));
  EXPECT_EQ(InprocServerOf(Id(2)), "/opt/lib/libTwo.so");

  Registry r = Registry::Load(path_);
  EXPECT_EQ(r.Get("CLSID\\" + Id(1).ToString(), "Note"), "kept by hand");
  // Note is the only value left in the class key, and the old library path appears nowhere in the
  // file.
  EXPECT_EQ(r.ValueNames("CLSID\\" + Id(1).ToString()).size(), 1u);
  EXPECT_FALSE(r.HasKey("TypeLib\\" + Id(101).ToString() + "\\2.5"));
  EXPECT_EQ(FileText().find("libOne"), std::string::npos);

  // Unregistering twice, or unregistering what never was, changes nothing.
  ASSERT_EQ(UnregisterServer(Server(1, "/opt/lib/libOne.so")), S_OK);
  ASSERT_EQ(UnregisterServer(Server(3, "/opt/lib/libThree.so")), S_OK);
  EXPECT_EQ(Registry::Load(path_).Get("CLSID\\" + Id(2).ToString() + "\\InprocServer32"),
            "/opt/lib/libTwo.so");
}

TEST_F(RegistryTest, ClassTakenOverByAnotherLibraryStaysWhenTheFirstUnregisters) {
  ASSERT_EQ(RegisterServer(Server(1, "/old/libOne.so")), S_OK);
  // The second registration points the class at the new path, so unregistering the old path keeps
  // the class, which now belongs to the new library.
  ASSERT_EQ(RegisterServer(Server(1, "/new/libOne.so")), S_OK);
  ASSERT_EQ(UnregisterServer(Server(1, "/old/libOne.so")), S_OK);
  EXPECT_EQ(ClsidFromProgId("Lib1.cls1"), Id(1));
  EXPECT_EQ(InprocServerOf(Id(1)), "/new/libOne.so");
}

TEST_F(RegistryTest, AwkwardTextsSurviveTheFileAndCommentsStay) {
  // The path holds blanks, brackets, an equals sign, a percent sign, non-ASCII bytes and a
  // trailing blank, and it must come back from the file unchanged.
  const std::string path = "/opt/my libs/[x]=100%/lib\xE7\xBC\x96.so ";  // ends in a blank
  {
    std::filesystem::create_directories(dir_ + "/pqcom");
    // Registration has to merge into this hand-written file; the lookup of "custom" and "a" shows
    // that section and value names are matched without regard to case.
    std::ofstream(path_) << "# written by hand\n[Custom]\n; note\nA = 1\n";
  }
  ASSERT_EQ(RegisterServer(Server(1, path)), S_OK);
  EXPECT_EQ(InprocServerOf(Id(1)), path);
  Registry r = Registry::Load(path_);
  EXPECT_EQ(r.Get("Server\\" + path, "@"), "Lib1");
  EXPECT_EQ(r.Get("custom", "a"), "1");
  const std::string text = FileText();
  EXPECT_EQ(text.rfind("# written by hand\n", 0), 0u);
  EXPECT_NE(text.find("; note\n"), std::string::npos);
  // Writing what was read gives the same file again.
  EXPECT_EQ(Registry::Parse(text).Serialize(), text);
}

TEST_F(RegistryTest, ConcurrentRegistrationsFromSeveralProcessesAreAllKept) {
  constexpr int kProcesses = 5;
  constexpr int kRounds = 10;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    // Each child registers ten servers of its own, numbered p * 100 + round, and exits with 1 if
    // any call failed; the parent then expects all fifty entries, so no writer may lose another's
    // changes.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int round = 0; round < kRounds; ++round)
        ok = RegisterServer(Server(p * 100 + round, "/lib/p" + std::to_string(p) + ".so")) == S_OK && ok;
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int p = 0; p < kProcesses; ++p)
    for (int round = 0; round < kRounds; ++round)
      EXPECT_EQ(InprocServerOf(Id(p * 100 + round)), "/lib/p" + std::to_string(p) + ".so");
}

TEST_F(RegistryTest, UnwritableRegistryFailsRegistration) {
  std::ofstream(dir_ + "/file") << "x";
  // The registry's folder is a regular file, so writing fails: RegisterServer returns
  // SELFREG_E_CLASS and no program id is left behind.
  setenv("PQCOM_REGISTRY", (dir_ + "/file/registry").c_str(), 1);  // its folder is a file
  EXPECT_EQ(RegisterServer(Server(1, "/lib/one.so")), SELFREG_E_CLASS);
  EXPECT_FALSE(ClsidFromProgId("Lib1.cls1"));
}

TEST_F(RegistryTest, UnknownClassCannotBeCreated) {
  try {
    CreateObject("Nobody.Nothing");
    FAIL() << "created an unregistered class";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), err::kCannotCreateObject);
    EXPECT_NE(e.text().find("Class not registered"), std::string::npos);
  }
  void* out = reinterpret_cast<void*>(1);
  // An unknown class gives REGDB_E_CLASSNOTREG and a cleared out; CreateObject reports this case
  // and a missing library alike as err::kCannotCreateObject.
  EXPECT_EQ(CoCreateInstance(Id(9), IID_IDispatch, &out), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);

  // Registered, but its library is not there.
  ASSERT_EQ(RegisterServer(Server(1, dir_ + "/missing.so")), S_OK);
  // The class is registered, but its library cannot be loaded, which gives CO_E_ERRORINDLL.
  EXPECT_EQ(CoCreateInstance(Id(1), IID_IDispatch, &out), CO_E_ERRORINDLL);
  try {
    CreateObject("Lib1.cls1");
    FAIL();
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), err::kCannotCreateObject);
  }
}

class RegistryPathTest : public ::testing::Test {
 protected:
  // The three variables RegistryPath reads are saved here; TearDown unsets them and restores only
  // the saved ones, so those that were unset stay unset.
  void SetUp() override {
    for (const char* name : {"PQCOM_REGISTRY", "XDG_CONFIG_HOME", "HOME"})
      if (const char* v = getenv(name)) saved_.emplace_back(name, v);
  }
  void TearDown() override {
    for (const char* name : {"PQCOM_REGISTRY", "XDG_CONFIG_HOME", "HOME"}) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(RegistryPathTest, EnvironmentChoosesTheFile) {
  setenv("HOME", "/home/u", 1);
  unsetenv("PQCOM_REGISTRY");
  unsetenv("XDG_CONFIG_HOME");
  // RegistryPath takes PQCOM_REGISTRY as given, or else an absolute XDG_CONFIG_HOME plus
  // /pqcom/registry, or else HOME plus /.config/pqcom/registry; a relative XDG_CONFIG_HOME is
  // skipped.
  EXPECT_EQ(RegistryPath(), "/home/u/.config/pqcom/registry");
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_EQ(RegistryPath(), "/home/u/.config/pqcom/registry");
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(RegistryPath(), "/cfg/pqcom/registry");
  setenv("PQCOM_REGISTRY", "/tmp/r", 1);
  EXPECT_EQ(RegistryPath(), "/tmp/r");
}

}  // namespace
