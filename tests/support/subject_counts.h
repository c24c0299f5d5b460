#pragma once
// How often each subject occurs in a message base: the end-to-end tests
// count every message a run stored this way. Empty when the base cannot
// be opened.
#include <map>
#include <string>

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"

namespace test_support {

inline std::map<std::string, int> SubjectCounts(char baseType, const std::string& path) {
  std::map<std::string, int> counts;
  auto base = OpenMsgBase(StoredBaseType::FromLetter(baseType), path, 0);
  if (!base) return counts;
  TMemMsg msg;
  for (base->SeekMsg(1); base->Found(); base->SeekNext())
    if (base->ReadMsg(&msg) == 0) ++counts[msg.GetSubject()];
  CloseMsgBase(base);
  return counts;
}

}  // namespace test_support
