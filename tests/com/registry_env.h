// Test support: a registry file of its own in a fresh temporary directory, through
// PQCOM_REGISTRY, for the life of one test.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

class RegistryEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = pqtest::ProcessTempDir() + "/registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/pqcom/registry";
    if (const char* old = getenv("PQCOM_REGISTRY")) saved_ = old, hadSaved_ = true;
    setenv("PQCOM_REGISTRY", path_.c_str(), 1);
  }
  void TearDown() override {
    if (hadSaved_)
      setenv("PQCOM_REGISTRY", saved_.c_str(), 1);
    else
      unsetenv("PQCOM_REGISTRY");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string FileText() const {
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir_, path_;

 private:
  std::string saved_;
  bool hadSaved_ = false;
};
