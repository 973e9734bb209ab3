// A new folder of its own under the system's temporary folder, for a fuzz
// target's files and a test's scratch folder alike: std::filesystem's, so
// that the Windows build has it too (mingw has no mkdtemp).
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace doortally {

// Tries new names until one is free, as mkdtemp does, and keeps the folder
// the owner's alone, as mkdtemp makes it.
inline std::string MakePrivateFolder(const std::string& prefix) {
  std::random_device seed;
  std::mt19937_64 names(seed());
  for (int tries = 0; tries < 100; ++tries) {
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(names()));
    if (std::filesystem::create_directory(candidate)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all);
      return candidate.string();
    }
  }
  throw std::runtime_error("no free name for a folder of " + prefix);
}

}  // namespace doortally
