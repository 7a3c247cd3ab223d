// The host's side of the road of one number: it takes the rule description the
// component gave and writes the document's values into the 种子 attribute of the prefix
// elements, giving the document description.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace pqbill {

// One prefix element of a rule description.
struct PrefixSlot {
  std::string kind;     // 对象名称, the kind code
  int kindType = 0;     // 对象类型
  std::string value;    // 种子 as the description holds it
  std::string archName; // 档案表名
  std::string archField;// 档案表字段名
};

// The prefix elements of a rule description, in document order. Throws
// std::runtime_error when the text is not well-formed.
std::vector<PrefixSlot> ReadPrefixSlots(const std::string& ruleDescription);

// The kind code of the rule's serial basis (流水依据 less its leading word and blank);
// empty when the rule counts without one. Throws std::runtime_error when the text is not
// well-formed.
std::string ReadSerialBasis(const std::string& ruleDescription);

// The description with 种子 of each element whose 对象名称 is a key of values set to
// that value. Throws std::runtime_error when the text is not well-formed.
std::string FillDocument(const std::string& ruleDescription,
                         const std::map<std::string, std::string>& values);

}  // namespace pqbill
