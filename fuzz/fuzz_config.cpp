// The configuration file as the sysop (or anyone who can write it) leaves
// it: read and taken as the board starts the door, up to the board type's
// format (its drop file is fuzz_drop_files' part), then again for a local
// logon with a name typed from the same bytes. Every input either reads or
// ends the program in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "door/configuration.h"
#include "door/door_session.h"
#include "door/host/host.h"
#include "support/sim_host.h"
#include "door/program_end.h"
#include "door/startup_files.h"

namespace {

void Run(const std::vector<std::string>& words, const door::ConfigurationFile& file,
         const std::string& typed) {
  door::SimHost host;
  door::UseHost(host);
  door::ResetDoorSession();
  host.QueueConsoleLine(typed);
  try {
    door::CallerOnStandardIo(words, file);
    door::TakeConfiguration(words, file);
  } catch (const door::ProgramExit&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  door::ConfigurationFile file;
  file.Opened = true;
  file.Values = door::ReadConfiguration(bytes);

  Run({"zembrit.cfg"}, file, "");
  Run({"zembrit.cfg", "/L"}, file, bytes.substr(0, bytes.find('\n')));
  return 0;
}
