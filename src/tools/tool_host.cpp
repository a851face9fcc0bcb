#include "tools/tool_host.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "door/host/posix_clock.h"

namespace tools {

namespace {

using std::chrono::milliseconds;

}  // namespace

door::ClockTime ToolHost::Now() { return door::posix::LocalTimeNow(); }

uint64_t ToolHost::MonotonicMs() { return door::posix::MonotonicMs(); }

void ToolHost::Delay(int ms) { std::this_thread::sleep_for(milliseconds(std::max(ms, 0))); }

void ToolHost::WriteConsole(std::string_view utf8) { std::cerr << utf8; }

}  // namespace tools
