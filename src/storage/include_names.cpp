/*
 * Maps an include name to a member and then a chunk name; the bars around it keep A.ZUB from
 * matching inside AA.ZUB.
 */
#include "storage/include_names.h"

#include "base/game_layout.h"

namespace zub {

std::string IncludeMemberName(const std::string& name) {
  return name.find(".zub") != std::string::npos ? name : name + ".zub";
}

std::string IncludeChunkName(const std::string& member) { return layout::ChunkName(member); }

bool IncludeIgnored(const std::string* ignoreList, const std::string& chunk) {
  return ignoreList && ignoreList->find("||" + chunk + "||") != std::string::npos;
}

}  // namespace zub
