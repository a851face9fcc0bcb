// The telnet protocol of a caller's connection, through libtelnet. What the
// caller sends is split into the caller's bytes, which go on to the door,
// and telnet commands, which never do: the door agrees to echo, to suppress
// go-ahead and to binary both ways (what boards set up for a door), reads
// window-size reports, and refuses every other option. CR NUL and CR LF
// arrive as one CR. What the door sends goes out with every 0xFF doubled.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

namespace door {

class TelnetCodec {
 public:
  struct WindowSize {
    int Columns = 0;
    int Rows = 0;
    bool operator==(const WindowSize&) const = default;
  };

  TelnetCodec();
  ~TelnetCodec();
  TelnetCodec(const TelnetCodec&) = delete;
  TelnetCodec& operator=(const TelnetCodec&) = delete;

  // Bytes as they came off the connection (a command may be split
  // anywhere): the caller's bytes are added to data, the door's answers to
  // the caller's commands to answers.
  void Receive(std::string_view wire, std::string& data, std::string& answers);
  // The door's bytes as the connection carries them, added to wire.
  void Encode(std::string_view bytes, std::string& wire);
  // What a door that is the caller's only telnet server says first: it
  // echoes, suppresses go-ahead and sends and takes binary.
  void Offer(std::string& wire);

  // The caller's last window-size report.
  std::optional<WindowSize> Window() const { return window_; }

 private:
  // What the caller's next data byte is.
  enum class Input {
    kData,                // the caller's
    kAfterCr,             // a NUL or LF here is the rest of the CR's line end
    kLongSubnegotiation,  // the payload of a subnegotiation too long to hold, up to its IAC SE
    kCompressed,          // inflated from a compression the door never agreed to
  };

  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void Handle(const telnet_event_t& event);
  void TakeSend(std::string_view bytes);
  void TakeData(std::string_view bytes);
  // One step of the input: whether the byte is the caller's.
  bool TakesByte(char byte);
  void TakeWarning(const char* message);
  void TakeSubnegotiation(unsigned char option, std::string_view payload);

  telnet_t* telnet_;
  Input input_ = Input::kData;
  std::string* data_ = nullptr;  // where the caller's bytes go, during Receive
  std::string* wire_ = nullptr;  // where bytes for the connection go
  std::optional<WindowSize> window_;
};

}  // namespace door
