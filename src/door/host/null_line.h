// The caller's line until a real one exists: it opens, discards what is
// sent, never has a byte and reports the carrier present, so a visit on a
// port runs as far as the local screen goes.
#pragma once

#include "door/host/host.h"

namespace door {

class NullLine : public Line {
 public:
  bool Open(int) override {
    open_ = true;
    return true;
  }
  bool Configure(int32_t) override { return open_; }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  bool ByteWaiting() override { return false; }
  uint8_t ReadByte() override { return 0; }
  void Send(std::string_view) override {}
  void Flush() override {}
  bool CarrierDetected() override { return true; }

 private:
  bool open_ = false;
};

}  // namespace door
