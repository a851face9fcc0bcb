// A directory of the running test's own under the system's temporary
// directory, named after the test so that parallel runs never meet, and
// removed with everything in it when the test ends.
#pragma once

#include <filesystem>

namespace support {

// Whether the test works inside the directory: it becomes the current
// directory, and the one before is restored at the end.
enum class Enter { No, Yes };

class ScratchDir {
 public:
  explicit ScratchDir(Enter enter = Enter::No);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path home_;  // empty unless entered
};

}  // namespace support
