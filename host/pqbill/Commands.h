// The commands of pqbill. Each returns the program's exit status and prints its result
// on standard output; failures go to standard error.
#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace pqbill {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "--name value" options, "--flag" switches and repeatable "--value K=V"; any other
// option given twice is refused (UsageError).
class Options {
 public:
  Options(int argc, char** argv);
  // The option's value; throws UsageError when it is required and missing.
  std::string Get(const std::string& name, bool required = true) const;
  bool Has(const std::string& name) const;
  const std::vector<std::string>& All(const std::string& name) const;

 private:
  std::map<std::string, std::vector<std::string>> values_;
};

int RunCommand(const std::string& command, const Options& options, int argc, char** argv);

}  // namespace pqbill
