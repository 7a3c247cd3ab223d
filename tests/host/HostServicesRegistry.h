// A registry of its own for a test: PQCOM_REGISTRY points at a fresh file in a fresh
// folder for the life of the object, and the host services can be registered into it.
#pragma once
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace pqtest {

// Sets (or, with nullopt, removes) an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class TempRegistry {
 public:
  TempRegistry();
  ~TempRegistry();
  TempRegistry(const TempRegistry&) = delete;
  TempRegistry& operator=(const TempRegistry&) = delete;

  const std::string& dir() const { return dir_; }
  const std::string& path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
  std::optional<ScopedEnv> env_;
};

// Calls DllRegisterServer / DllUnregisterServer of the built libPqHostServices.so; the
// result code of the call.
int RegisterHostServices();
int UnregisterHostServices();

// A test whose registry holds the host services.
class RegisteredHostServices : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(RegisterHostServices(), 0); }
  TempRegistry registry;
};

}  // namespace pqtest
