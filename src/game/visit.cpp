#include "game/visit.h"

#include <string>

#include "door/door_input.h"
#include "door/door_session.h"

namespace game {

void RunVisit() {
  door::DoorSession.StatusTitle = std::string(ProductName) + "  " + std::string(VersionText);
  // The game itself is not here yet: the visit waits for one key.
  door::DoorReadKey();
}

}  // namespace game
