// The DOOR.SYS a board writes for a caller, for tests that start the door
// as a board does.
#pragma once

#include <cstdint>
#include <string>

namespace support {

struct DoorSysCaller {
  std::string Name = "Dana Whitfield";
  int Port = 1;  // 0: at the board's own keyboard
  int32_t Baud = 2400;
  int Security = 30;
  int Minutes = 45;  // left on the board today
  bool Ansi = true;
  int Node = 1;
  std::string City = "Tucson, AZ";
  std::string Phone = "602-555-0110";
};

// Its twenty lines, each ended by CR LF.
std::string DoorSysText(const DoorSysCaller& caller);

}  // namespace support
