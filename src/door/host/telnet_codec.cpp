#include "door/host/telnet_codec.h"

#include <cstddef>  // libtelnet's header uses size_t without including its definition
#include <cstring>
#include <new>

#include <libtelnet.h>

namespace door {

namespace {

// What the door agrees to, by option: its own side ("us") and the caller's
// ("him"). An option not listed is refused both ways.
// clang-format off
constexpr telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO,   TELNET_WILL, TELNET_DONT},  // the door echoes; a caller's echo would double it
    {TELNET_TELOPT_SGA,    TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_NAWS,   TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};
// clang-format on

// What a door with nobody before it offers: character at a time with the
// door's echo, and eight bits both ways for code page 437.
constexpr struct {
  unsigned char Command;
  unsigned char Option;
} kOffers[] = {
    {TELNET_WILL, TELNET_TELOPT_ECHO},
    {TELNET_WILL, TELNET_TELOPT_SGA},
    {TELNET_WILL, TELNET_TELOPT_BINARY},
    {TELNET_DO, TELNET_TELOPT_BINARY},
};

// This libtelnet fills in no error code; its messages are what tell that a
// subnegotiation could not be held and its payload is coming as data.
bool SubnegotiationDropped(const char* message) {
  return message != nullptr && (std::strcmp(message, "subnegotiation buffer size limit reached") == 0 ||
                                std::strcmp(message, "realloc() failed") == 0);
}

int BigEndian16(std::string_view bytes, size_t at) {
  return (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
}

}  // namespace

TelnetCodec::TelnetCodec() : telnet_(telnet_init(kOptions, &TelnetCodec::OnEvent, 0, this)) {
  if (telnet_ == nullptr) throw std::bad_alloc();
}

TelnetCodec::~TelnetCodec() { telnet_free(telnet_); }

void TelnetCodec::Receive(std::string_view wire, std::string& data, std::string& answers) {
  data_ = &data;
  wire_ = &answers;
  telnet_recv(telnet_, wire.data(), wire.size());
  data_ = nullptr;
  wire_ = nullptr;
}

void TelnetCodec::Encode(std::string_view bytes, std::string& wire) {
  wire_ = &wire;
  telnet_send(telnet_, bytes.data(), bytes.size());
  wire_ = nullptr;
}

void TelnetCodec::Offer(std::string& wire) {
  wire_ = &wire;
  for (const auto& offer : kOffers) telnet_negotiate(telnet_, offer.Command, offer.Option);
  wire_ = nullptr;
}

void TelnetCodec::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<TelnetCodec*>(self)->Handle(*event);
}

void TelnetCodec::Handle(const telnet_event_t& event) {
  switch (event.type) {
    case TELNET_EV_DATA: TakeData(std::string_view(event.data.buffer, event.data.size)); break;
    case TELNET_EV_SEND: TakeSend(std::string_view(event.data.buffer, event.data.size)); break;
    case TELNET_EV_IAC:
      if (event.iac.cmd == TELNET_SE && input_ == Input::kLongSubnegotiation) input_ = Input::kData;
      break;
    case TELNET_EV_SUBNEGOTIATION:
      TakeSubnegotiation(event.sub.telopt, std::string_view(event.sub.buffer, event.sub.size));
      break;
    case TELNET_EV_COMPRESS: input_ = event.compress.state != 0 ? Input::kCompressed : Input::kData; break;
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR: TakeWarning(event.error.msg); break;
    default: break;  // libtelnet answers negotiations itself; nothing else concerns the door
  }
}

// Requests inflated from a compression the door never agreed to get no
// answer: a few compressed bytes could otherwise ask for a flood of them.
void TelnetCodec::TakeSend(std::string_view bytes) {
  const bool answeringCompressed = data_ != nullptr && input_ == Input::kCompressed;
  if (wire_ != nullptr && !answeringCompressed) wire_->append(bytes);
}

void TelnetCodec::TakeData(std::string_view bytes) {
  for (char byte : bytes) {
    if (TakesByte(byte) && data_ != nullptr) data_->push_back(byte);
  }
}

bool TelnetCodec::TakesByte(char byte) {
  switch (input_) {
    case Input::kLongSubnegotiation:
    case Input::kCompressed: return false;
    case Input::kAfterCr:
      input_ = Input::kData;
      if (byte == '\0' || byte == '\n') return false;
      break;
    case Input::kData: break;
  }
  if (byte == '\r') input_ = Input::kAfterCr;
  return true;
}

// Inside a compressed stream the stream's end is what ends the dropping.
void TelnetCodec::TakeWarning(const char* message) {
  if (input_ != Input::kCompressed && SubnegotiationDropped(message)) input_ = Input::kLongSubnegotiation;
}

void TelnetCodec::TakeSubnegotiation(unsigned char option, std::string_view payload) {
  if (option != TELNET_TELOPT_NAWS || payload.size() != 4) return;
  window_ = WindowSize{BigEndian16(payload, 0), BigEndian16(payload, 2)};
}

}  // namespace door
