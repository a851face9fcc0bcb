#include "door/host/host.h"

#include <stdexcept>

namespace door {

namespace {
Host* current = nullptr;
}

Host& TheHost() {
  if (current == nullptr) throw std::logic_error("no host in use");
  return *current;
}

void UseHost(Host& host) { current = &host; }

}  // namespace door
