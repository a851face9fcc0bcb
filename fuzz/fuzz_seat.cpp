// The sysop's seat's readers fed whatever a peer can send: the input is a
// run of messages, each after a two-byte little-endian length. Each is read
// as the door reads a watcher's message and as the seat program reads the
// door's: a frame read back encodes to the same bytes, keys taken always
// end on a whole key, a status read back encodes to the same payload, a
// screen frame refused leaves the mirror as it was and one taken leaves the
// cursor on the screen, and a refusal shows as printable text. The same
// bytes, written to a local screen, reach a second mirror through the
// door's feed cell for cell.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/host/seat_protocol.h"
#include "door/host/seat_screen.h"
#include "support/same_screen.h"

namespace {

using door::TextScreen;
namespace seat = door::seat;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

void CheckKeys(std::string_view payload) {
  std::optional<std::string> keys = seat::DecodeKeys(payload);
  if (!keys) return;
  if (keys->empty() || keys->size() > seat::kMaxKeysPerFrame) Fail("keys of a size no frame holds");
  for (size_t i = 0; i < keys->size(); ++i) {
    if ((*keys)[i] == 0 && ++i == keys->size()) Fail("keys that end inside an extended key");
  }
}

void CheckStatus(std::string_view payload) {
  std::optional<door::NodeStatus> status = seat::DecodeStatus(payload);
  if (status && seat::EncodeStatus(*status) != payload) Fail("a status that does not encode back to its bytes");
}

void CheckScreen(seat::ScreenMirror& mirror, std::string_view payload) {
  const TextScreen before = mirror.Screen();
  if (!mirror.Apply(payload)) {
    if (!support::SameScreen(before, mirror.Screen())) Fail("a refused screen frame changed the mirror");
    return;
  }
  const TextScreen& after = mirror.Screen();
  if (after.AbsoluteX() < 1 || after.AbsoluteX() > 80 || after.AbsoluteY() < 1 || after.AbsoluteY() > 25) {
    Fail("a cursor off the screen");
  }
}

void CheckMessage(seat::ScreenMirror& mirror, std::string_view message) {
  std::optional<seat::Frame> frame = seat::DecodeFrame(message);
  if (!frame) return;
  if (seat::EncodeFrame(frame->Type, frame->Payload) != message) Fail("a frame that does not encode back");
  switch (frame->Type) {
    case seat::FrameType::kKeys: CheckKeys(frame->Payload); break;
    case seat::FrameType::kStatus: CheckStatus(frame->Payload); break;
    case seat::FrameType::kScreen: CheckScreen(mirror, frame->Payload); break;
    case seat::FrameType::kRefused:
      for (char c : seat::RefusalText(frame->Payload)) {
        if (c < 0x20 || c > 0x7E) Fail("a refusal with a byte that is not printable");
      }
      break;
    case seat::FrameType::kWatch: seat::IsWatchOfThisVersion(frame->Payload); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  seat::ScreenMirror mirror;
  TextScreen local;
  seat::ScreenFeed feed;
  seat::ScreenMirror watcher;
  while (!input.empty()) {
    size_t length = static_cast<uint8_t>(input[0]);
    if (input.size() > 1) length |= static_cast<size_t>(static_cast<uint8_t>(input[1])) << 8;
    input.remove_prefix(std::min<size_t>(2, input.size()));
    std::string_view message = input.substr(0, length);
    input.remove_prefix(message.size());
    CheckMessage(mirror, message);

    local.Write(message);
    if (!message.empty()) local.SetCursorShape(message[0] & 1 ? TextScreen::kHiddenCursor : TextScreen::kNormalCursor);
    if (std::optional<std::string> payload = feed.Next(local)) {
      if (payload->size() > seat::kMaxPayload) Fail("a screen frame too long for a frame");
      if (!watcher.Apply(*payload)) Fail("the mirror refused the feed's own frame");
    }
    if (!support::SameScreen(watcher.Screen(), local)) Fail("the mirror shows other than the local screen");
  }
  return 0;
}
