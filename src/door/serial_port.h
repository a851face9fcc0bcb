// The door's side of the line to the caller: open, program, send, receive,
// carrier. The line itself (serial device, standard I/O, or the simulated one
// of the tests) belongs to the host.
#pragma once

#include <cstdint>
#include <string_view>

namespace door {

void OpenComPort(int16_t port);  // port 0 (a local caller) opens nothing
void ConfigurePort(int32_t rate);
void CloseComPort();
void SendString(std::string_view text);
bool RxReady();
uint8_t ReadModemByte();
bool CarrierDetected();

}  // namespace door
