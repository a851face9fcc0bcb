// The telnet line on sockets the test makes: a connected pair of its own
// and a TCP connection on the loopback, as a board accepts a caller's.
#include "door/host/posix_socket_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <string>
#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "door/host/posix_signals.h"
#include "support/line_reads.h"
#include "support/telnet_bytes.h"

namespace door {
namespace {

using namespace std::string_literals;
using Opening = PosixSocketLine::Opening;
namespace telnet = support::telnet;

using support::ReadFor;
using support::TakeAll;

void Put(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// A listening socket on the loopback, its port chosen by the system.
int Listener() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(listen(fd, 1), 0);
  return fd;
}

// The two ends of a connection: the caller's and the door's.
struct Connection {
  int Caller = -1;
  int Door = -1;

  // TCP on the loopback, else a pair of local stream sockets.
  explicit Connection(bool tcp) {
    if (!tcp) {
      int ends[2];
      EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
      Caller = ends[0];
      Door = ends[1];
      return;
    }
    int listener = Listener();
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    Caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int small = 4096;  // a caller whose window fills soon
    setsockopt(Caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    EXPECT_EQ(connect(Caller, reinterpret_cast<sockaddr*>(&address), length), 0);
    Door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
  }
  ~Connection() {
    if (Caller >= 0) close(Caller);
    close(Door);
  }
  void HangUp() {
    close(Caller);
    Caller = -1;
  }
  // Closed with a reset instead of the stream's end.
  void Reset() {
    linger hard{1, 0};
    setsockopt(Caller, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    HangUp();
  }
};

class SocketLine : public ::testing::TestWithParam<bool> {
 protected:
  Connection connection{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(OnEitherSocket, SocketLine, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tcp" : "LocalPair"; });

TEST_P(SocketLine, CarriesTheCallersBytesAndTheDoorsBothWays) {
  PosixSocketLine line(connection.Door, Opening::kQuiet);
  ASSERT_TRUE(line.Open(0));
  EXPECT_TRUE(line.Configure(2400));  // no rate on a connection
  EXPECT_EQ(line.PollFd(), connection.Door);
  line.Flush();
  EXPECT_EQ(ReadFor(connection.Caller, 50), "");  // the board has set the connection up: not a word

  Put(connection.Caller, "p" + telnet::Do(telnet::kEcho) + "s\r\0"s + telnet::IAC + telnet::IAC);
  EXPECT_EQ(TakeAll(line), "ps\r\xFF");
  EXPECT_EQ(ReadFor(connection.Caller), telnet::Will(telnet::kEcho));  // answered while the door looked for keys

  std::string board = "\x1b[2J" + std::string(9000, '\xDB') + "\xFF\r\n";
  line.Send(board);
  line.Flush();
  EXPECT_EQ(ReadFor(connection.Caller), "\x1b[2J" + std::string(9000, '\xDB') + "\xFF\xFF\r\n");
  EXPECT_TRUE(line.CarrierDetected());
}

TEST_P(SocketLine, OnStandardInputTheDoorOffersFirst) {
  PosixSocketLine line(connection.Door, Opening::kOffer);
  ASSERT_TRUE(line.Open(0));
  line.Send("Hello");
  line.Flush();
  EXPECT_EQ(ReadFor(connection.Caller), telnet::kDoorsSetUp + "Hello");
}

// However the caller goes (its end of the stream, or a reset), the carrier
// is lost and no wait wakes on the socket again; what came before is read.
TEST_P(SocketLine, TheConnectionsEndIsTheCarriersLoss) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "end of stream");
    Connection c(GetParam());
    PosixSocketLine line(c.Door, Opening::kQuiet);
    ASSERT_TRUE(line.Open(0));
    Put(c.Caller, "q");
    ASSERT_TRUE(line.ByteWaiting());
    reset ? c.Reset() : c.HangUp();
    pollfd in{c.Door, POLLIN, 0};
    ASSERT_EQ(poll(&in, 1, 1000), 1);  // what a host's wait sees
    EXPECT_FALSE(line.CarrierDetected());
    EXPECT_EQ(line.PollFd(), -1);
    EXPECT_EQ(line.ReadByte(), 'q');
    line.Send("anyone?");
    line.Flush();  // a write to nobody is no signal and no hang
  }
}

// The board has its socket back as it handed it over: open, in its own
// mode, the connection still up.
TEST_P(SocketLine, ClosingLeavesTheSocketAsTheBoardHandedItOver) {
  const int flags = fcntl(connection.Door, F_GETFL);
  {
    PosixSocketLine line(connection.Door, Opening::kQuiet);
    ASSERT_TRUE(line.Open(0));
    line.Send("Returning you to the board...");
  }
  EXPECT_EQ(fcntl(connection.Door, F_GETFL), flags);
  EXPECT_EQ(ReadFor(connection.Caller), "Returning you to the board...");  // flushed, and no end of stream
  Put(connection.Door, "the board again");
  EXPECT_EQ(ReadFor(connection.Caller), "the board again");
}

// The door leaving ends the caller's XOFF hold: what it kept goes out.
TEST_P(SocketLine, ClosingWhileTheCallerHoldsSendsWhatWasKept) {
  {
    PosixSocketLine line(connection.Door, Opening::kQuiet);
    ASSERT_TRUE(line.Open(0));
    Put(connection.Caller, "\x13");
    EXPECT_FALSE(line.ByteWaiting());  // the XOFF is the line's, not a key
    line.Send("Returning you to the board...");
    line.Flush();
    EXPECT_EQ(ReadFor(connection.Caller, 100), "");
  }
  EXPECT_EQ(ReadFor(connection.Caller), "Returning you to the board...");
}

// A caller who takes nothing cannot hold the door in a write on the board's
// blocking socket: each write only takes what fits, and the flush's own
// limits stand (here the short grace once the door is to end).
TEST_P(SocketLine, ACallerWhoReadsNothingHoldsNoWrite) {
  ASSERT_EQ(fcntl(connection.Door, F_GETFL) & O_NONBLOCK, 0);
  posix::SignalWatch signals;
  PosixSocketLine line(connection.Door, Opening::kQuiet);
  ASSERT_TRUE(line.Open(0));
  raise(SIGTERM);
  auto flushed = std::async(std::launch::async, [&] {
    line.Send(std::string(4 << 20, 'x'));
    line.Flush();
  });
  bool returned = flushed.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  EXPECT_TRUE(returned);
  if (!returned) shutdown(connection.Caller, SHUT_RDWR);  // lets the stuck write go
  flushed.wait();
}

TEST(SocketLineOpen, RefusesWhatIsNoConnectedStreamSocket) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  int datagrams[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, datagrams), 0);
  int unconnected = socket(AF_INET, SOCK_STREAM, 0);
  int listening = Listener();
  const struct {
    const char* What;
    int Fd;
    int Error;
  } cases[] = {
      {"nothing open", 987, EBADF},
      {"a pipe", pipeEnds[0], ENOTSOCK},
      {"a datagram socket", datagrams[0], EPROTOTYPE},
      {"a socket never connected", unconnected, ENOTCONN},
      {"a listening socket", listening, ENOTCONN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    PosixSocketLine line(c.Fd, Opening::kQuiet);
    errno = 0;
    EXPECT_FALSE(line.Open(0));
    EXPECT_EQ(errno, c.Error);
    EXPECT_FALSE(line.IsOpen());
    EXPECT_FALSE(line.CarrierDetected());
  }
  for (int fd : {pipeEnds[0], pipeEnds[1], datagrams[0], datagrams[1], unconnected, listening}) close(fd);
}

}  // namespace
}  // namespace door
