#include <cstdio>
#include <filesystem>
#include <system_error>

#include "game/visit.h"
#include "util/file_copy.h"

namespace game {

namespace {

constexpr const char* kDataDirectory = "data";
constexpr const char* kConverterDirectory = "wwiv";
// Files of another board's converter that older installations kept beside
// the game.
constexpr const char* kConverterFiles[] = {"wwiv2gap.exe", "wwiv2gap.doc", "wwiv.txt"};

// A directory that cannot be made shows up later, where it is needed.
void MakeDirectory(const char* name) {
  std::error_code ignored;
  std::filesystem::create_directory(name, ignored);
}

}  // namespace

void TidyInstallation() {
  if (!util::DirExists(kDataDirectory)) MakeDirectory(kDataDirectory);
  for (const char* file : kConverterFiles) {
    if (!util::FileExists(file)) continue;
    if (!util::DirExists(kConverterDirectory)) MakeDirectory(kConverterDirectory);
    // A copy cut short by a full disk leaves the original where it was.
    if (util::CopyFile(file, kConverterDirectory)) std::remove(file);
  }
}

}  // namespace game
