// A whole visit of a caller on line, fed whatever the caller's terminal
// sends: every byte of the input reaches the door over the line, a key
// every few virtual milliseconds, and the caller hangs up once they are
// all read. The caller's security reaches the settings menu of a new
// installation, so its entries get the caller's bytes too. Every visit ends
// in order, leaves no lock behind, and sends the caller nothing but the
// door's own text and sequences: the caller's bytes never come back as
// controls. The data files the visit made are ones the data tool's check
// finds nothing wrong with.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/installation.h"
#include "records/installation_check.h"
#include "visit_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Caller caller;
  caller.Security = 255;
  fuzz::ScratchInstallation installation(caller);
  fuzz::CallerHost host;
  host.Type(std::string_view(reinterpret_cast<const char*>(data), size));
  const fuzz::Ending ending = fuzz::RunProgram(host);
  fuzz::ExpectNoLockLeft();
  if (!fuzz::OnlyTheDoorsControls(host.Sim().Sent())) fuzz::Fail("the caller was sent a control the door did not mean");
  if (ending == fuzz::Ending::kRunTimeError) fuzz::Fail("a visit to a new installation ended in a run-time error");
  const std::vector<std::string> problems = records::CheckInstallation(
      records::ReadInstallation(std::filesystem::current_path()), [](const std::filesystem::path&) { return true; });
  if (!problems.empty()) fuzz::Fail("check finds something wrong with the files a visit made");
  return 0;
}
