// The drop files a board writes. The first byte picks the format; the rest
// is the file. For PCBoard the second byte gives the length of PCBOARD.SYS
// and what follows it is the USERS file. Every input either reads or ends
// the program in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "door/door_session.h"
#include "door/drop_files.h"
#include "door/host/host.h"
#include "door/host/sim_host.h"
#include "door/program_end.h"

namespace {

struct Format {
  const char* FileName;
  void (*Read)();
};

constexpr Format kFormats[] = {
    {"DOOR.SYS", door::ReadDoorSys},      {"DORINFO1.DEF", door::ReadDorinfo},
    {"CALLINFO.BBS", door::ReadCallinfo}, {"SFDOORS.DAT", door::ReadSfdoors},
    {"CHAIN.TXT", door::ReadChainTxt},    {"TRIBBS.SYS", door::ReadTribbsSys},
    {"PCBOARD.SYS", door::ReadPcboard},
};
constexpr size_t kFormatCount = sizeof(kFormats) / sizeof(kFormats[0]);

// One folder per fuzzing process, made once.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("zembrit-fuzz-drop-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

void Write(std::string_view name, std::string_view bytes) {
  std::ofstream out(Folder() / std::string(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const Format& format = kFormats[data[0] % kFormatCount];
  input.remove_prefix(1);

  if (format.Read == door::ReadPcboard) {
    size_t pcboardSize = input.empty() ? 0 : static_cast<uint8_t>(input[0]);
    if (!input.empty()) input.remove_prefix(1);
    pcboardSize = std::min(pcboardSize, input.size());
    Write("PCBOARD.SYS", input.substr(0, pcboardSize));
    Write("USERS", input.substr(pcboardSize));
  } else {
    Write(format.FileName, input);
  }

  door::SimHost host;
  door::UseHost(host);
  door::ResetDoorSession();
  door::DoorSession.DropPath = Folder().string() + "/";
  try {
    format.Read();
  } catch (const door::ProgramExit&) {
  }
  return 0;
}
