#include "door/host/receive_queue.h"

namespace door {

void ReceiveQueue::Take(uint8_t byte) {
  if (byte == kXoff) {
    xoff_ = true;
    return;
  }
  xoff_ = false;
  if (byte == kXon || count_ == kCapacity) return;
  bytes_[(head_ + count_) % kCapacity] = byte;
  ++count_;
}

void ReceiveQueue::Take(std::string_view bytes) {
  for (char c : bytes) Take(static_cast<uint8_t>(c));
}

uint8_t ReceiveQueue::Pop() {
  if (count_ == 0) return 255;
  uint8_t byte = bytes_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return byte;
}

}  // namespace door
