// A door on the simulated host, with every subsystem's state reset, the
// main window laid out as start-up leaves it, and helpers to read both
// screens.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/sim_host.h"

namespace door {

class DoorTest : public ::testing::Test {
 protected:
  DoorTest();
  ~DoorTest() override;

  // A caller on line at this speed (the line already open), or a local one.
  void CallerAt(int32_t baud);
  void LocalCaller();

  // What the caller received since the last call.
  std::string TakeSent();
  // A screen row (absolute 1-25) as text, trailing blanks removed.
  std::string Row(int row);
  // A cell of the local screen (absolute column and row).
  const Cell& At(int column, int row) { return host.Screen().At(column, row); }
  // The caller's terminal, fed these bytes, shows the main window cell for
  // cell as the local screen does.
  ::testing::AssertionResult CallerSeesTheLocalScreen(const std::string& sent);

  SimHost host;
};

// Every subsystem back to its state before start-up.
void ResetAllDoorState();

// The code of the run-time error that ended the program during the step; 0
// when the step returned.
int RunTimeErrorCode(const std::function<void()>& step);

}  // namespace door
