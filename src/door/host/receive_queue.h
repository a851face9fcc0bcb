// What the caller sent and the door has not read yet, as a serial port's
// receive buffer keeps it: XON and XOFF are taken out of the stream (they
// switch the caller's hold on the door's output) and everything else waits
// in arrival order. It holds 1023 bytes; a byte that finds it full is
// dropped, so what is already waiting stays whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace door {

class ReceiveQueue {
 public:
  static constexpr size_t kCapacity = 1023;
  static constexpr uint8_t kXon = 0x11;
  static constexpr uint8_t kXoff = 0x13;

  // XOFF holds the output, XON releases it; any other byte releases it too
  // and is queued.
  void Take(uint8_t byte);
  void Take(std::string_view bytes);

  bool Empty() const { return count_ == 0; }
  size_t Size() const { return count_; }
  // The oldest byte; 255 when nothing waits.
  uint8_t Pop();

  bool XoffReceived() const { return xoff_; }
  // The caller is gone: nobody is left to send the XON.
  void ReleaseXoff() { xoff_ = false; }

 private:
  std::array<uint8_t, kCapacity> bytes_{};
  size_t head_ = 0;  // the oldest byte
  size_t count_ = 0;
  bool xoff_ = false;
};

}  // namespace door
