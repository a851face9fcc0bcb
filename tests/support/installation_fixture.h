// A door on the simulated host in an installation of the test's own: a
// scratch directory that is the current directory, with an empty "data"
// directory in it, and the records' and the game's state as a fresh start
// of the program leaves it, before the test and again after it.
#pragma once

#include "support/door_fixture.h"
#include "support/scratch_dir.h"

namespace support {

// The records' and the game's state as a fresh start of the program leaves it.
void ResetGameState();

class InstallationTest : public door::DoorTest {
 protected:
  InstallationTest();
  ~InstallationTest() override;

 private:
  ScratchDir scratch_{Enter::Yes};
};

}  // namespace support
