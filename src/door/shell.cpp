#include "door/shell.h"

#include "door/host/host.h"
#include "door/status_line.h"

namespace door {

// The host hands its terminal over and takes it back, redrawing the screen
// as it was; the status line is drawn again so its figures are current.
void DosShell() {
  TheHost().RunShell();
  DrawStatusLine(true);
}

}  // namespace door
