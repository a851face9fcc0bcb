// The configuration file as the sysop (or anyone who can write it) leaves
// it: read as the board starts the door, then again for a local logon with
// a name typed from the same bytes. Every input either reads or ends the
// program in order.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "door/configuration.h"
#include "door/door_session.h"
#include "door/host/host.h"
#include "door/host/sim_host.h"
#include "door/program_end.h"

namespace {

// One folder per fuzzing process, made once.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("zembrit-fuzz-config-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

void Run(const std::vector<std::string>& words, const std::string& typed) {
  door::SimHost host;
  door::UseHost(host);
  door::ResetDoorSession();
  host.QueueConsoleLine(typed);
  try {
    door::ReadConfiguration(words);
  } catch (const door::ProgramExit&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::filesystem::path file = Folder() / "zembrit.cfg";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

  Run({file.string()}, "");
  Run({file.string(), "/L"}, bytes.substr(0, bytes.find('\n')));
  return 0;
}
