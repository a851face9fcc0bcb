// The configuration file as the sysop (or anyone who can write it) leaves
// it: read and taken as the board starts the door, up to the board type's
// format (its drop file is fuzz_drop_files' part), with and without a node
// number for a {node} in line 2, then again for a local logon with a name
// typed from the same bytes. The same bytes' blank-separated words are read
// as a command line too. Every input either reads or ends the program in
// order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "door/command_line.h"
#include "door/configuration.h"
#include "door/door_session.h"
#include "door/host/host.h"
#include "door/program_end.h"
#include "door/startup_files.h"
#include "support/sim_host.h"

namespace {

void Run(const std::vector<std::string>& words, door::ConfigurationFile file, const std::string& typed) {
  file.Command = door::ParseCommandLine(words);
  door::SimHost host;
  door::UseHost(host);
  door::ResetDoorSession();
  host.QueueConsoleLine(typed);
  try {
    door::CallerOnStandardIo(file);
    door::TakeConfiguration(file);
  } catch (const door::ProgramExit&) {
  }
}

// The words of the bytes, as a shell would split a command line at blanks.
std::vector<std::string> Words(const std::string& bytes) {
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t at; (at = bytes.find(' ', start)) != std::string::npos; start = at + 1) {
    words.push_back(bytes.substr(start, at - start));
  }
  words.push_back(bytes.substr(start));
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  door::ConfigurationFile file;
  file.Opened = true;
  file.Values = door::ReadConfiguration(bytes);

  Run({"zembrit.cfg"}, file, "");
  Run({"zembrit.cfg", "-N", "7"}, file, "");
  Run({"zembrit.cfg", "/L"}, file, bytes.substr(0, bytes.find('\n')));

  door::CommandLine line = door::ParseCommandLine(Words(bytes));
  (void)door::LocalLogonAsked(line);
  (void)door::DropDirectoryOf(line, file.Values.DropPath);
  return 0;
}
