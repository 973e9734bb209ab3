/*
 * Publishes the door bulletin as a run's single output; the overload taking a string resolves the
 * path first and passes no recorded batch.
 */
#include "bulletin/bulletin_builder.h"

#include <vector>

#include "bulletin/board_files.h"
#include "bulletin/publisher.h"

namespace doortally {

ResolvedPath ResolveBulletinPath(const std::string& bulletin_path) {
  return ResolveOutputPath(bulletin_path, ProtectedBoardFiles({}));
}

void BuildBulletin(const std::string& bulletin_path, std::string_view banner, DisplayCodes codes) {
  // Resolving comes first, so a refused path raises its error before Publish runs.
  BuildBulletin(ResolveBulletinPath(bulletin_path), banner, std::nullopt, codes);
}

void BuildBulletin(const ResolvedPath& bulletin, std::string_view banner,
                   std::optional<DoorListFile> recorded, DisplayCodes codes) {
  std::vector<Output> outputs;
  outputs.push_back({bulletin, DoorBulletin(banner, codes)});
  Publish(outputs, std::move(recorded));
}

}  // namespace doortally
