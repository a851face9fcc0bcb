// What the caller's lines on POSIX share: a descriptor the caller's bytes
// come in on and one the door's go out on (the same one for a serial
// device); the receive queue, which takes XON and XOFF out of the stream;
// and the output, gathered until Flush writes it in large pieces. While the
// caller's XOFF stands, Flush keeps what it has not sent and returns, so the
// door goes on (its watchdogs, the sysop's keys) and the first flush after
// the release sends it; closing the line ends the hold. Flush drops what it
// holds once the line has taken nothing for about two minutes (CTS held
// off), so a stuck line never holds the door for ever; a request to end the
// door (a stop signal) cuts that wait short. A line that speaks a protocol
// of its own (telnet) sees what comes in before the door does, and answers
// the caller itself.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "door/host/host.h"
#include "door/host/receive_queue.h"

namespace door {

class PosixLine : public Line {
 public:
  // The serial driver's budget of 2160 timer ticks at 18.2 a second.
  static constexpr int kSendBudgetMs = 118681;
  // How long a flush still waits for the line once the door is to end.
  static constexpr int kStopGraceMs = 250;

  bool IsOpen() const override { return inFd_ >= 0; }
  bool ByteWaiting() override;
  uint8_t ReadByte() override;
  void Send(std::string_view bytes) override;
  void Flush() override;
  bool CarrierDetected() override;
  int PollFd() const override;

 protected:
  // outBlocks: the output descriptor is in blocking mode (standard output,
  // whose mode the board shares), so it is written only when poll says it
  // takes more, and in pieces a pipe takes whole.
  void Attach(int inFd, int outFd, bool outBlocks);
  void Detach();
  // The caller's hold ends (the line closes or the carrier went).
  void EndHold();
  // The door is leaving: the hold ends and what it kept goes out.
  void FinishOutput();
  bool Held() const { return held_; }
  // The last flush had to give up on bytes the line would not take.
  bool FlushGaveUp() const { return gaveUp_; }

  // The carrier as the line's own signals tell it.
  virtual bool CarrierSignal() = 0;
  // Stops or restarts the device's sending when the caller's XOFF comes or
  // goes, so bytes already written wait too.
  virtual void HoldOutput(bool /*hold*/) {}

  // What came in on the line; all of it is the caller's unless the line
  // takes something out first (then it hands the rest to TakeIn).
  virtual void Received(std::string_view bytes) { TakeIn(bytes); }
  void TakeIn(std::string_view bytes);
  // Bytes the line itself sends the caller (a protocol's answers): they
  // leave at the next flush, which comes at once when the door looks for
  // input. Past 128 KiB waiting to leave, a caller who sends without
  // reading gets no more answers.
  void Answer(std::string_view bytes);
  // The system calls on the descriptors: read(2) and write(2), unless a
  // line needs its own.
  virtual ssize_t ReadFrom(int fd, char* buffer, size_t size);
  virtual ssize_t WriteTo(int fd, const char* bytes, size_t size);

 private:
  void Pump();
  void NoteHold();
  void LoseCarrier();
  int BudgetLeft(uint64_t progressAt) const;
  bool WriteSome(size_t& sent, int ms);
  bool WaitWritable(int ms);

  ReceiveQueue rx_;
  std::string out_;
  int inFd_ = -1;
  int outFd_ = -1;
  bool outBlocks_ = false;
  bool hungUp_ = false;  // end of file, EIO or EPIPE: the other side is gone
  bool held_ = false;    // HoldOutput(true) is in force
  bool gaveUp_ = false;
  bool answered_ = false;  // Answer queued bytes that no flush has sent yet
};

}  // namespace door
