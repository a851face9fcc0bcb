// zembrit-data: the sysop's read-only view and check of a data directory.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "records/data_report.h"

namespace {

// Asked of the system without opening anything: the tool only reads.
bool WritableByThisUser(const std::filesystem::path& path) { return access(path.c_str(), W_OK) == 0; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return records::RunDataTool(args, std::cout, std::cerr, WritableByThisUser);
}
