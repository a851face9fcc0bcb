// zembrit-data: the sysop's read-only view and check of a data directory.
#include <iostream>
#include <string>
#include <vector>

#include "records/data_report.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return records::RunDataTool(args, std::cout, std::cerr);
}
