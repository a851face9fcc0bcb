// The process: start the door, run the visit, run the exit handler once on
// whatever ended it, hand the terminal back and return the exit code.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/door_startup.h"
#include "door/host/posix_lines.h"
#include "door/program_end.h"
#include "game/visit.h"
#include "records/busy_lock.h"

namespace {

constexpr char kUsage[] =
    "Usage: zembrit CONFIG [/L | IRQ] [-D DIR] [-N NUMBER]\n"
    "       zembrit --help | --version\n"
    "Runs one visit of the dice game for the caller whose drop file CONFIG names.\n"
    "CONFIG is the door's configuration file: board type, the drop file's directory,\n"
    "the board's name, the sysop's name, the locked rate (or 0) and, optionally, the\n"
    "caller's line (STDIO, SOCKET or a serial device). /L logs on locally; a number\n"
    "0-15 names an IRQ, accepted for old command lines. -D names this node's drop\n"
    "file directory instead of CONFIG's; -N gives the node number that {node} in\n"
    "CONFIG's directory stands for. See zembrit(6).\n";

// --help and --version answer on standard output, before anything else is
// read; any other command line is the door's.
std::optional<int> AnswerInformationRequest(const std::vector<std::string>& words) {
  if (words.size() != 1) return std::nullopt;
  if (words[0] == "--help" || words[0] == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (words[0] == "--version") {
    std::puts("zembrit " ZEMBRIT_VERSION);
    return 0;
  }
  return std::nullopt;
}

// Runs the exit handler; an end requested from inside it changes nothing.
void RunExitHandler() {
  try {
    door::DoorExitHandler();
  } catch (const door::ProgramExit&) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (std::optional<int> answered = AnswerInformationRequest(words)) return *answered;
  // Standard input and output are the sysop's keyboard and screen, unless
  // the caller is on them; the console falls back to standard error. The
  // configuration says which, so it is read first (and reported on once the
  // host is there).
  const door::ConfigurationFile configuration = door::ReadConfigurationFile(words);
  std::unique_ptr<door::PosixHost> host = door::MakeHostForCaller(door::CallerOnStandardIo(configuration));
  door::UseHost(*host);

  int code = 0;
  std::optional<door::RunTimeError> failure;
  try {
    door::DoorStartup(configuration);
    game::RunVisit();
  } catch (const door::ProgramExit& end) {
    code = end.Code;
  } catch (const door::RunTimeError& error) {
    code = error.Code;
    failure = error;
  }
  RunExitHandler();
  records::RemoveLeftLock();
  host.reset();  // the terminal as it was before the door started

  if (failure) {
    std::fprintf(stderr, "Runtime error %d: %s\n", failure->Code, failure->What.c_str());
  }
  return code;
}
