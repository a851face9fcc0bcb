// The door's side of the sysop's seat, on real sockets in a scratch
// installation: the test plays the seat's program (SeatPeer) and hands the
// seat what its descriptors report, as the host's waits do.
#include "door/host/posix_seat.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "door/host/posix_signals.h"
#include "support/same_screen.h"
#include "support/scratch_dir.h"
#include "support/seat_peer.h"

namespace door::posix {
namespace {

namespace fs = std::filesystem;
using seat::FrameType;
using support::SeatPeer;

constexpr uid_t kNobody = 65534;
const fs::path kSocket = "nodes/3.sock";

NodeStatus RalphOnNode3() {
  NodeStatus status;
  status.Node = 3;
  status.UserName = "Ralph Example";
  status.Rate = 38400;
  status.MinutesOn = 4;
  status.MinutesLeft = 41;
  status.Since.Hour = 14;
  status.Since.Minute = 3;
  status.Since.Second = 9;
  return status;
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// What a wait does with the seat: polls its descriptors and hands over
// what they reported.
void Pump(Seat& seat, int ms = 20) {
  std::array<pollfd, Seat::kMaxPollFds> fds{};
  size_t count = seat.PollFds(fds.data());
  if (poll(fds.data(), count, ms) > 0) seat.Handle(fds.data(), count);
}

class PosixSeat : public ::testing::Test {
 protected:
  std::unique_ptr<Seat> Offer(int node = 3) { return Seat::Offer(node, screen, RalphOnNode3); }

  // A peer that heard the status and took the seat, with its picture.
  std::unique_ptr<SeatPeer> Watcher(Seat& seat) {
    auto peer = std::make_unique<SeatPeer>(kSocket);
    Pump(seat);
    std::optional<seat::Frame> status = peer->Next();
    EXPECT_TRUE(status && status->Type == FrameType::kStatus);
    peer->Send(FrameType::kWatch, seat::EncodeWatch());
    Pump(seat);
    std::optional<seat::Frame> picture = peer->Next();
    EXPECT_TRUE(picture && picture->Type == FrameType::kScreen);
    return peer;
  }

  support::ScratchDir scratch{support::Enter::Yes};
  TextScreen screen;
};

TEST_F(PosixSeat, TheSeatIsASocketClosedToOthersThatGoesWithTheDoor) {
  {
    std::unique_ptr<Seat> seat = Offer();
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(seat->SocketPath(), kSocket.string());
    EXPECT_EQ(ModeOf("nodes"), S_IFDIR | 0700);
    EXPECT_EQ(ModeOf(kSocket), S_IFSOCK | 0600);
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(kSocket)));
  EXPECT_TRUE(fs::is_directory("nodes"));
}

TEST_F(PosixSeat, ANodesDirectoryOpenToOthersIsClosed) {
  ASSERT_EQ(mkdir("nodes", 0755), 0);
  std::unique_ptr<Seat> seat = Offer();
  ASSERT_NE(seat, nullptr);
  EXPECT_EQ(ModeOf("nodes"), S_IFDIR | 0700);
}

// A socket whose door was killed is replaced; a name a live door holds, or
// anything the seat cannot trust, is left as it is and no seat is offered.
TEST_F(PosixSeat, WhatIsFoundUnderTheNameDecidesTheSeat) {
  struct Case {
    const char* Name;
    std::function<void()> Prepare;
    bool Offered;
  };
  SocketFd live;
  const Case cases[] = {
      {"a socket nobody listens on",
       [] {
         SocketFd left = SeatSocket();
         ASSERT_EQ(BindSeat(left.Get(), kSocket.string()), 0);
       },
       true},
      {"a door listening",
       [&] {
         live = SeatSocket();
         ASSERT_EQ(BindSeat(live.Get(), kSocket.string()), 0);
         ASSERT_EQ(listen(live.Get(), 1), 0);
       },
       false},
      {"a file", [] { std::ofstream(kSocket) << "mine"; }, false},
      {"a directory of another user", [] { ASSERT_EQ(chown("nodes", kNobody, kNobody), 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all("nodes");
    ASSERT_EQ(mkdir("nodes", 0700), 0);
    c.Prepare();
    fs::file_type before = fs::symlink_status(kSocket).type();
    std::unique_ptr<Seat> seat = Offer();
    EXPECT_EQ(seat != nullptr, c.Offered);
    if (seat) {
      SeatPeer peer(kSocket);
      Pump(*seat);
      EXPECT_TRUE(peer.Next().has_value());  // the new seat answers
    } else {
      EXPECT_EQ(fs::symlink_status(kSocket).type(), before);
    }
    live.Reset();
  }
}

TEST_F(PosixSeat, NoSeatForANegativeNodeOrALinkedDirectory) {
  EXPECT_EQ(Offer(-1), nullptr);
  fs::create_directory("elsewhere");
  fs::create_directory_symlink("elsewhere", "nodes");
  EXPECT_EQ(Offer(3), nullptr);
  EXPECT_TRUE(fs::is_empty("elsewhere"));
}

TEST_F(PosixSeat, EveryoneLetInHearsTheStatusFirst) {
  std::unique_ptr<Seat> seat = Offer();
  SeatPeer peer(kSocket);
  ASSERT_TRUE(peer.Connected());
  Pump(*seat);
  std::optional<seat::Frame> frame = peer.Next();
  ASSERT_TRUE(frame.has_value());
  ASSERT_EQ(frame->Type, FrameType::kStatus);
  std::optional<NodeStatus> status = seat::DecodeStatus(frame->Payload);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->UserName, "Ralph Example");
  EXPECT_EQ(status->MinutesLeft, 41);
  EXPECT_FALSE(seat->Watched());
}

TEST_F(PosixSeat, AWatcherGetsTheWholeScreenThenWhatChanges) {
  screen.Write("Play Zembrit");
  std::unique_ptr<Seat> seat = Offer();
  std::unique_ptr<SeatPeer> peer = Watcher(*seat);
  EXPECT_TRUE(seat->Watched());
  EXPECT_TRUE(support::SameScreen(peer->Mirror.Screen(), screen));

  screen.GotoXY(1, 24);
  screen.Write("Time Left : 45");
  seat->Present();
  std::optional<seat::Frame> change = peer->Next();
  ASSERT_TRUE(change.has_value());
  EXPECT_LT(change->Payload.size(), 40u);
  EXPECT_TRUE(support::SameScreen(peer->Mirror.Screen(), screen));
  seat->Present();
  EXPECT_FALSE(peer->Next().has_value());  // nothing changed, nothing sent
}

TEST_F(PosixSeat, TheWatchersKeysAreTheLocalKeyboardsButForTheShell) {
  std::unique_ptr<Seat> seat = Offer();
  std::unique_ptr<SeatPeer> peer = Watcher(*seat);
  peer->Send(FrameType::kKeys, std::string("a\0A\0 b", 6));  // a, F7, Alt+D, b
  Pump(*seat);
  std::string keys;
  while (seat->KeyReady()) keys.push_back(static_cast<char>(seat->ReadKey()));
  EXPECT_EQ(keys, std::string("a\0Ab", 4));
}

TEST_F(PosixSeat, ASecondWatcherIsRefusedWithAReason) {
  std::unique_ptr<Seat> seat = Offer();
  std::unique_ptr<SeatPeer> first = Watcher(*seat);
  SeatPeer second(kSocket);
  Pump(*seat);
  ASSERT_TRUE(second.Next().has_value());  // the status
  second.Send(FrameType::kWatch, seat::EncodeWatch());
  Pump(*seat);
  std::optional<seat::Frame> answer = second.Next();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->Type, FrameType::kRefused);
  EXPECT_NE(seat::RefusalText(answer->Payload).find("Another sysop is watching node 3"), std::string::npos);
  second.Next(1000);
  EXPECT_TRUE(second.Gone());
  EXPECT_TRUE(seat->Watched());
}

// Whatever a watcher sends that is no frame of its own ends that watcher;
// the seat goes on, and the next sysop may take it.
TEST_F(PosixSeat, AMalformedFrameEndsTheWatcherNotTheSeat) {
  const std::string messages[] = {
      std::string("\x11\x01", 2),                                  // shorter than a header
      seat::EncodeFrame(FrameType::kKeys, "ab").substr(0, 4),      // a length that disagrees
      seat::EncodeFrame(static_cast<FrameType>(99), "x"),          // a type nobody knows
      seat::EncodeFrame(FrameType::kScreen, "x"),                  // the door's own frame
      seat::EncodeFrame(FrameType::kKeys, std::string("a\0", 2)),  // an extended key cut off
      seat::EncodeFrame(FrameType::kKeys, ""),                     // no keys
      std::string(seat::kMaxFrame + 1, '\x11'),                    // too long
  };
  std::unique_ptr<Seat> seat = Offer();
  for (const std::string& message : messages) {
    SCOPED_TRACE(message.size());
    std::unique_ptr<SeatPeer> peer = Watcher(*seat);
    ASSERT_TRUE(seat->Watched());
    peer->SendMessage(message);
    Pump(*seat);
    EXPECT_FALSE(seat->Watched());
    EXPECT_FALSE(seat->KeyReady());
    peer->Next(1000);
    EXPECT_TRUE(peer->Gone());
  }
}

TEST_F(PosixSeat, AWatcherOfAnotherVersionIsRefused) {
  std::unique_ptr<Seat> seat = Offer();
  SeatPeer peer(kSocket);
  Pump(*seat);
  peer.Next();
  peer.Send(FrameType::kWatch, std::string(1, '\x02'));
  Pump(*seat);
  std::optional<seat::Frame> answer = peer.Next();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->Type, FrameType::kRefused);
  EXPECT_FALSE(seat->Watched());
}

// Even with the socket open to everyone, a process of another user is
// refused by the door itself.
TEST_F(PosixSeat, AnotherUsersProcessIsRefused) {
  std::unique_ptr<Seat> seat = Offer();
  ASSERT_EQ(chmod("nodes", 0755), 0);
  ASSERT_EQ(chmod(kSocket.c_str(), 0666), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
    SeatPeer peer(kSocket);
    if (!peer.Connected()) _exit(4);
    std::optional<seat::Frame> answer = peer.Next(5000);
    bool refused = answer && answer->Type == FrameType::kRefused &&
                   seat::RefusalText(answer->Payload).find("only for the user the door runs as") != std::string::npos;
    _exit(refused ? 0 : 5);
  }
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) Pump(*seat);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(seat->Watched());
}

// A watcher that reads nothing stalls no one: the door goes on presenting,
// its frames find no room and are dropped, and once the watcher reads
// again it gets a whole picture, so it shows the screen as it is.
TEST_F(PosixSeat, ASlowWatcherGetsAWholePictureOnceItReadsAgain) {
  std::unique_ptr<Seat> seat = Offer();
  std::unique_ptr<SeatPeer> peer = Watcher(*seat);
  constexpr int kPresents = 3000;
  for (int i = 0; i < kPresents; ++i) {
    screen.GotoXY(1, 1 + i % 23);
    screen.Write(std::string(79, static_cast<char>('A' + i % 26)));
    seat->Present();
  }
  int frames = 0;
  while (peer->Next(100)) ++frames;
  EXPECT_LT(frames, kPresents);
  EXPECT_FALSE(support::SameScreen(peer->Mirror.Screen(), screen));
  Pump(*seat);  // room again
  while (peer->Next(100)) ++frames;
  EXPECT_TRUE(support::SameScreen(peer->Mirror.Screen(), screen));
  EXPECT_TRUE(seat->Watched());
}

TEST_F(PosixSeat, ACrashRemovesTheSocket) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    SignalWatch signals;
    std::unique_ptr<Seat> seat = Offer();
    if (!seat || !fs::exists(fs::symlink_status(kSocket))) _exit(3);
    raise(SIGSEGV);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
  EXPECT_TRUE(fs::is_directory("nodes"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(kSocket)));
}

}  // namespace
}  // namespace door::posix
