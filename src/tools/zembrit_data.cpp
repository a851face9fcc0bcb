// zembrit-data: the sysop's read-only view and check of a data directory.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "door/host/files.h"
#include "tools/data_tool.h"

namespace {

// Asked of the system without opening anything: the tool only reads.
bool WritableByThisUser(const std::filesystem::path& path) { return door::TheFiles().MayWrite(path.string()); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return tools::RunDataTool(args, std::cout, std::cerr, WritableByThisUser);
}
