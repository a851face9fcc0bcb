// The telnet protocol of the caller's connection: bytes as a client sends
// them in, what the door is given and what it answers.
#include "door/host/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/telnet_bytes.h"

namespace door {
namespace {

using namespace std::string_literals;
using namespace support::telnet;

const std::string FF = "\xFF";  // the byte, as the door has it

struct Received {
  std::string Data;
  std::string Answers;
};

// Each piece as one read off the connection.
Received Feed(TelnetCodec& telnet, const std::vector<std::string>& pieces) {
  Received got;
  for (const std::string& piece : pieces) telnet.Receive(piece, got.Data, got.Answers);
  return got;
}

Received Feed(const std::vector<std::string>& pieces) {
  TelnetCodec telnet;
  return Feed(telnet, pieces);
}

// The same bytes a byte at a time.
Received FeedByteByByte(const std::vector<std::string>& pieces) {
  std::vector<std::string> bytes;
  for (const std::string& piece : pieces) {
    for (char c : piece) bytes.emplace_back(1, c);
  }
  return Feed(bytes);
}

TEST(TelnetCodec, TakesTheCommandsOutOfWhatTheCallerSends) {
  // A subnegotiation longer than the library holds, of letters that are
  // keys of the door's menus.
  const std::string longTerminalType = SB + kTtype + "\x00"s + std::string(20000, 'Q') + SE;
  const std::string compressed = "\x78\x9c\x0b\x08\x04\x00\x00\xf3\x00\xa2"s;  // "PQ" in zlib's format
  const struct {
    const char* What;
    std::vector<std::string> Pieces;
    std::string Data;
  } cases[] = {
      {"plain keys", {"Hello"}, "Hello"},
      {"a doubled 0xFF is the byte", {"a" + IAC + IAC + "b"}, "a" + FF + "b"},
      {"commands of their own", {"a" + NOP + "b" + GA + "c" + IP + "d" + AYT}, "abcd"},
      {"a negotiation split over reads", {"a" + IAC, "\xFB", "\x18", "b"}, "ab"},
      {"CR NUL and CR LF are one CR", {"1\r\0"s + "2\r\n" + "3\r\r\n"}, "1\r2\r3\r\r"},
      {"a line end split over reads", {"x\r", "\0y"s, "\r", "\nz"}, "x\ry\rz"},
      {"a lone LF and NUL stay", {"a\nb\0c"s}, "a\nb\0c"s},
      {"a refused option's subnegotiation", {SB + kTtype + "\x00xterm"s + SE + "k"}, "k"},
      {"a subnegotiation split over reads", {SB + kTtype + "\x00xt"s, "erm" + IAC, "\xF0k"}, "k"},
      {"a window-size report", {Will(kNaws) + SB + kNaws + "\x00\x84\x00\x32"s + SE + "k"}, "k"},
      {"a subnegotiation too long to hold", {longTerminalType + "k"}, "k"},
      {"input compressed without agreement", {SB + kCompress2 + SE + compressed, "ok"}, "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Feed(c.Pieces).Data, c.Data);
    EXPECT_EQ(FeedByteByByte(c.Pieces).Data, c.Data);
  }
}

// Whatever follows IAC, the door sees none of it: the command, its option,
// a subnegotiation it starts.
TEST(TelnetCodec, NoByteAfterIacReachesTheDoor) {
  for (int command = 0; command <= 0xFF; ++command) {
    SCOPED_TRACE(command);
    std::string data = Feed({"x" + IAC + static_cast<char>(command) + "y"}).Data;
    if (command == 0xFF) {
      EXPECT_EQ(data, "x" + FF + "y");
    } else if (command >= 0xFA && command <= 0xFE) {  // SB, WILL, WONT, DO, DONT take the next byte
      EXPECT_EQ(data, "x");
    } else {
      EXPECT_EQ(data, "xy");
    }
  }
}

TEST(TelnetCodec, AgreesToEchoSuppressGoAheadAndBinaryAndRefusesTheRest) {
  const struct {
    std::string Request;
    std::string Answer;
  } cases[] = {
      // clang-format off
      {Do(kEcho), Will(kEcho)},           {Do(kSga), Will(kSga)},
      {Will(kSga), Do(kSga)},             {Do(kBinary), Will(kBinary)},
      {Will(kBinary), Do(kBinary)},       {Will(kNaws), Do(kNaws)},
      {Will(kEcho), Dont(kEcho)},         {Do(kNaws), Wont(kNaws)},
      {Do(kTtype), Wont(kTtype)},         {Will(kTtype), Dont(kTtype)},
      {Will(kLinemode), Dont(kLinemode)}, {Do(kCompress2), Wont(kCompress2)},
      {Do('\xC8'), Wont('\xC8')},         {Dont(kEcho), ""},
      {Wont(kSga), ""},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Request));
    Received got = Feed({c.Request});
    EXPECT_EQ(got.Answers, c.Answer);
    EXPECT_EQ(got.Data, "");
  }
}

// A request for what is already agreed gets no answer, so two sides that
// both confirm never loop.
TEST(TelnetCodec, AnswersARequestOnce) {
  EXPECT_EQ(Feed({Do(kEcho), Do(kEcho) + Will(kBinary), Will(kBinary)}).Answers, Will(kEcho) + Do(kBinary));
}

// Inside a compression the door never agreed to, requests get no answer
// and nothing is taken (not even after a subnegotiation too long to hold
// ends in it), so a few bytes cannot ask for many more; the
// first request after the stream's end is answered as any other.
TEST(TelnetCodec, RequestsInsideAnUnagreedCompressionGetNoAnswer) {
  // IAC WILL for each of the options 0 to 31 (96 bytes) in zlib's format.
  const std::string requests =
      "\x78\xda\x05\xc1\x45\x02\x83\x00\x00\xc0\x30\xdc\x87\x3b\x03\xfe\xff\xc6\x1e\x4a\x22\x81"
      "\x84\x12\x49\x2c\x89\xa4\x92\x49\x2e\x85\x94\x52\x49\x2d\x8d\xfc\xa4\x95\x4e\x7a\x19\x64"
      "\x94\x49\x66\x59\x64\x95\x4d\x76\x39\xe4\x94\x4b\xfe\x72\xcb\x23\xef\x07\x58\xa4\x41\x31"s;
  // A subnegotiation too long to hold and then "xyz", in zlib's format.
  const std::string longThenKeys =
      "\x78\xda\xed\xc1\x31\x01\x00\x20\x08\x00\x30\x62\x58\x8b\x36\x68\x6a\x6f\x1e\xac\xe1\xb1"
      "\x6d\x7a\x45\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\xf0\x85\xb9\xb5\xcf\x03\xda\x9d\xbe\xf4"s;
  for (const std::string& stream : {requests, longThenKeys}) {
    const std::vector<std::string> pieces = {SB + kCompress2 + SE + stream, Will(kTtype) + "k"};
    for (const Received& got : {Feed(pieces), FeedByteByByte(pieces)}) {
      EXPECT_EQ(got.Answers, Dont(kTtype));
      EXPECT_EQ(got.Data, "k");
    }
  }
}

TEST(TelnetCodec, OffersWhatADoorNeedsAndTakesTheAgreement) {
  TelnetCodec telnet;
  std::string offers;
  telnet.Offer(offers);
  EXPECT_EQ(offers, kDoorsSetUp);
  // The client agrees: nothing more to say. It takes echo back later: that
  // is confirmed.
  EXPECT_EQ(Feed(telnet, {Do(kEcho) + Do(kSga) + Do(kBinary) + Will(kBinary)}).Answers, "");
  EXPECT_EQ(Feed(telnet, {Dont(kEcho)}).Answers, Wont(kEcho));
}

TEST(TelnetCodec, ReadsTheWindowSize) {
  TelnetCodec telnet;
  EXPECT_EQ(telnet.Window(), std::nullopt);
  Feed(telnet, {Will(kNaws), SB + kNaws + "\x00\x84\x00\x32"s + SE});
  EXPECT_EQ(telnet.Window(), (TelnetCodec::WindowSize{132, 50}));
  // A size byte of 0xFF comes doubled; the last report counts.
  Feed(telnet, {SB + kNaws + "\x00"s + IAC + IAC + "\x00\x19"s + SE});
  EXPECT_EQ(telnet.Window(), (TelnetCodec::WindowSize{255, 25}));
  Feed(telnet, {SB + kNaws + "\x00\x50"s + SE});  // cut short: not a report
  EXPECT_EQ(telnet.Window(), (TelnetCodec::WindowSize{255, 25}));
}

TEST(TelnetCodec, DoublesEvery0xFFItSendsAndNothingElse) {
  TelnetCodec telnet;
  std::string wire;
  telnet.Encode("a" + FF + FF + "b\r\n\0\x1b[2J"s, wire);
  EXPECT_EQ(wire, "a" + IAC + IAC + IAC + IAC + "b\r\n\0\x1b[2J"s);
}

}  // namespace
}  // namespace door
