#include "door/door_session.h"

namespace door {

DoorSessionRecord DoorSession;

void ResetDoorSession() { DoorSession = DoorSessionRecord{}; }

std::string Cut255(std::string text) {
  if (text.size() > 255) text.resize(255);
  return text;
}

}  // namespace door
