#include "support/door_sys.h"

namespace support {

std::string DoorSysText(const DoorSysCaller& c) {
  const std::string lines[] = {"COM" + std::to_string(c.Port) + ":",
                               std::to_string(c.Baud),
                               "8",
                               std::to_string(c.Node),
                               "Y",
                               "Y",
                               "Y",
                               "Y",
                               "Y",
                               c.Name,
                               c.City,
                               c.Phone,
                               "",
                               "",
                               std::to_string(c.Security),
                               "",
                               "",
                               "",
                               std::to_string(c.Minutes),
                               c.Ansi ? "GR" : "NG"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace support
