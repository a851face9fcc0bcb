#include "door/serial_port.h"

#include "door/host/host.h"

namespace door {

namespace {
Line& TheLine() { return TheHost().CallerLine(); }
}  // namespace

void OpenComPort(int16_t port) {
  if (port < 1) return;
  TheLine().Open(port);
}

void ConfigurePort(int32_t rate) {
  if (TheLine().IsOpen()) TheLine().Configure(rate);
}

void CloseComPort() { TheLine().Close(); }

void SendString(std::string_view text) { TheLine().Send(text); }

bool RxReady() { return TheLine().ByteWaiting(); }

uint8_t ReadModemByte() { return TheLine().ReadByte(); }

bool CarrierDetected() { return TheLine().CarrierDetected(); }

}  // namespace door
