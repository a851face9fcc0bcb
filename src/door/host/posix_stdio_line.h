// The caller on standard input and output, as a Linux board runs its doors:
// a pseudo-terminal (put in raw mode for the visit and given back as it was
// found, also after a crash), a pipe or a socket. End of file, a hang-up
// signal or a broken pipe is the carrier's loss. There is no rate to
// program. Neither descriptor is closed: they belong to the board.
#pragma once

#include <cstdint>

#include "door/host/posix_line.h"

namespace door {

class PosixStdioLine final : public PosixLine {
 public:
  PosixStdioLine(int inFd, int outFd) : in_(inFd), out_(outFd) {}
  ~PosixStdioLine() override { Close(); }
  PosixStdioLine(const PosixStdioLine&) = delete;
  PosixStdioLine& operator=(const PosixStdioLine&) = delete;

  // False (EBADF) when either descriptor is not open.
  bool Open(int port) override;
  bool Configure(int32_t) override { return IsOpen(); }
  void Close() override;

 protected:
  bool CarrierSignal() override;

 private:
  int in_;
  int out_;
  bool tookTerminal_ = false;
};

}  // namespace door
