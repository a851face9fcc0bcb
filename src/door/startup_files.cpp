#include "door/startup_files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <span>
#include <vector>

#include "door/caller_line.h"
#include "door/command_line.h"
#include "door/console_message.h"
#include "door/door_session.h"
#include "door/drop_file_lines.h"
#include "door/file_names.h"
#include "door/host/files.h"
#include "door/host/host.h"
#include "door/program_end.h"
#include "util/text_format.h"

namespace door {

namespace fs = std::filesystem;

namespace {

// ---- Reading -------------------------------------------------------------

Files& StartupFiles() { return SystemFiles(); }

// A file start-up reads, opened only when it is a regular file: a FIFO
// would wait for a writer and a device never ends, so reading either would
// hold the door for ever. -1 when it is not opened.
int OpenRegularFile(const fs::path& path) {
  const int fd = StartupFiles().Open(path.string(), Files::Mode::kRead);
  if (fd < 0) return -1;
  FileInfo info;
  if (StartupFiles().Info(fd, info) == 0 && info.Regular) return fd;
  StartupFiles().Close(fd);
  return -1;
}

// What a text file gives its reader: its first lines. Failed after an
// error while reading.
std::string LeadingLinesOf(int fd, int lines, bool& failed) {
  LeadingLines leading(lines);
  std::array<uint8_t, 4096> chunk;
  for (int64_t offset = 0; !leading.Complete();) {
    const long got = StartupFiles().ReadAt(fd, chunk, offset);
    failed = got < 0;
    if (got <= 0) break;
    // Bytes after the lines it holds are passed over.
    for (uint8_t byte : std::span(chunk).first(static_cast<size_t>(got))) leading.Take(static_cast<char>(byte));
    offset += got;
  }
  return leading.Bytes();
}

// The error number when closing failed, else 0.
int CloseFile(int fd) {
  errno = 0;
  if (StartupFiles().Close(fd) == 0) return 0;
  return errno != 0 ? errno : EIO;
}

// ---- The configuration ---------------------------------------------------

// A configuration error leaves the door without a configuration, which the
// closing credit tells apart from a drop-file error.
[[noreturn]] void ConfigurationError(const std::string& message) {
  DoorSession.ConfigLoaded = false;
  StartupError(message);
}

// A caller on a line is on line whatever speed the drop file gives; a drop
// file that says 0 (standard I/O, a socket) shows this one on the status
// line.
constexpr int32_t kOnLineRate = 38400;

// Takes the lines into DoorSession and gives line 1, the board type.
std::string TakeLines(const std::string& name, const ConfigurationFile& file) {
  std::string shownName = ConsoleSafe(name);
  if (!file.Opened) ConfigurationError("■ ERROR: Unable to open file '" + shownName + "'!");

  const Configuration& values = file.Values;
  DoorSession.DropPath = values.DropPath;
  DoorSession.BoardName = values.BoardName;
  DoorSession.SysopName = values.SysopName;
  DoorSession.LockedRate = values.LockedRate;
  DoorSession.CallerLinePath = values.CallerLinePath;
  if (values.Malformed || file.ReadFailed) {
    ConfigurationError("■ Error in configuration file '" + shownName + "'!");
  }
  if (file.CloseError != 0) throw RunTimeError{file.CloseError, "closing " + name};
  return values.BoardType;
}

// Line 7: only a caller on line has a terminal to speak to, so a local
// logon never looks at it.
void TakeCharacterSet(std::string_view line) {
  std::optional<CharacterSet> named = CharacterSetNamed(line);
  if (!named) {
    ConfigurationError("■ Error in configuration--invalid character set '" + ConsoleSafe(util::UpperCase(line)) + "'!");
  }
  DoorSession.CallerCharset = *named;
}

// The sysop at the console types the caller's name.
void LocalLogon() {
  ConsoleMessage("■ Local Logon");
  for (;;) {
    TheHost().WriteConsole("■ Please enter your name: ");
    std::optional<std::string> typed = TheHost().ReadConsoleLine();
    if (!typed) throw ProgramExit{kStartupFailed};  // the console is closed: nobody can answer
    if (!typed->empty()) {
      DoorSession.UserName = Cut255(util::Printable(*typed));
      return;
    }
  }
}

// Not cut at 255: a path cut after its separator was added would lose it
// and name another file.
void AddSeparator(std::string& path) {
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
}

// The drop directory of the command line, or of line 2 with its {node}
// filled in, with a separator.
std::optional<std::string> DropDirectory(const CommandLine& line, std::string_view lineTwo) {
  std::optional<std::string> directory = DropDirectoryOf(line, lineTwo);
  if (directory) AddSeparator(*directory);
  return directory;
}

void TakeCaller(const DropFileCaller& caller) {
  DoorSession.UserName = caller.UserName;
  DoorSession.UserAlias = caller.UserAlias;
  DoorSession.UserCity = caller.UserCity;
  DoorSession.UserPhone = caller.UserPhone;
  DoorSession.AnsiEnabled = caller.AnsiEnabled;
  DoorSession.SecurityLevel = caller.SecurityLevel;
  DoorSession.BaudRate = caller.BaudRate;
  DoorSession.TimeLimit = caller.TimeLimit;
  DoorSession.ComPort = caller.ComPort;
  DoorSession.NodeNumber = caller.NodeNumber;
  DoorSession.ErrorCorrected = caller.ErrorCorrected;
}

// A caller with no line has a speed of 0, whatever the drop file says (a
// DOOR32.SYS gives a local caller's too); one on a line never has.
void TakeCallersLine(const DropFileCaller& caller) {
  DoorSession.Line = ChooseCallerLine(DoorSession.CallerLinePath, caller);
  if (DoorSession.Line.Kind == LineKind::kLocal) {
    DoorSession.BaudRate = 0;
  } else if (DoorSession.BaudRate == 0) {
    DoorSession.BaudRate = kOnLineRate;
  }
}

// ---- The drop files ------------------------------------------------------

[[noreturn]] void NotFound(std::string_view dropPath, std::string_view file) {
  StartupError("■ ERROR: " + DropFileShown(dropPath, file) + " not found!");
}

fs::path FoundOrNotFound(std::string_view dropPath, std::string_view file) {
  std::optional<fs::path> path = FindDropFile(std::string(dropPath) + std::string(file));
  if (!path) NotFound(dropPath, file);
  return *path;
}

[[noreturn]] void NotOpened(std::string_view dropPath, std::string_view file) {
  StartupError("■ ERROR opening file:  " + DropFileShown(dropPath, file) + "!");
}

// A text format's file read, or why not; nothing is reported.
struct TextFile {
  bool Found = false;
  bool Opened = false;
  DropFileRead Read;
};

TextFile ReadTextFile(const DropFormat& format, std::string_view dropPath) {
  TextFile file;
  std::optional<fs::path> path = FindDropFile(std::string(dropPath) + format.FileName);
  file.Found = path.has_value();
  if (!file.Found) return file;
  const int fd = OpenRegularFile(*path);
  file.Opened = fd >= 0;
  if (!file.Opened) return file;
  bool failed = false;
  std::string bytes = LeadingLinesOf(fd, format.Lines, failed);
  if (CloseFile(fd) != 0) failed = true;
  file.Read = format.Read({bytes, failed, {}}, dropPath);
  return file;
}

DropFileRead ReadTextFiles(const DropFormat& format, std::string_view dropPath) {
  TextFile file = ReadTextFile(format, dropPath);
  if (!file.Found) NotFound(dropPath, format.FileName);
  if (!file.Opened) NotOpened(dropPath, format.FileName);
  return file.Read;
}

// What a drop file that names the caller's line says, read before the host
// is made; a caller with no line when it cannot be read (start-up reads it
// again and reports that).
DropFileCaller QuietDropFile(const CommandLine& line, const Configuration& values) {
  const DropFormat* format = DropFormatOfBoard(util::UpperCase(values.BoardType));
  if (format == nullptr || !format->NamesTheLine) return {};
  std::optional<std::string> directory = DropDirectory(line, values.DropPath);
  if (!directory) return {};
  TextFile file = ReadTextFile(*format, *directory);
  if (!file.Opened || !file.Read.Error.empty()) return {};
  return file.Read.Caller;
}

// Record number `index` (from 0) of a file of fixed-size records; nothing
// when the index is before the start or the record cannot be read whole.
std::string RecordOf(const fs::path& path, int64_t index, size_t size, std::string_view dropPath,
                     std::string_view file) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) NotOpened(dropPath, file);
  std::vector<uint8_t> record(size);
  bool read =
      index >= 0 && StartupFiles().ReadAt(fd, record, index * static_cast<int64_t>(size)) == static_cast<long>(size);
  if (CloseFile(fd) != 0) read = false;
  if (!read) return {};
  return std::string(record.begin(), record.end());
}

// PCBOARD.SYS gives the caller's record number in USERS. When it holds no
// whole record, USERS is not opened: the reader says PCBOARD.SYS could not
// be read.
DropFileRead ReadWithUsers(const DropFormat& format, std::string_view dropPath) {
  fs::path pcboardPath = FoundOrNotFound(dropPath, format.FileName);
  fs::path usersPath = FoundOrNotFound(dropPath, format.UsersFile);
  std::string pcboard = RecordOf(pcboardPath, 0, kPcboardSysSize, dropPath, format.FileName);
  std::string user;
  if (std::optional<int64_t> userIndex = PcboardUsersIndex(pcboard)) {
    user = RecordOf(usersPath, *userIndex, kUsersRecordSize, dropPath, format.UsersFile);
  }
  return format.Read({pcboard, false, user}, dropPath);
}

}  // namespace

ConfigurationFile ReadConfigurationFile(const std::vector<std::string>& words) {
  ConfigurationFile file;
  if (words.empty()) return file;
  file.Command = ParseCommandLine(words);
  const int fd = OpenRegularFile(file.Command->ConfigFile);
  if (fd < 0) return file;

  file.Opened = true;
  file.Values = ReadConfiguration(LeadingLinesOf(fd, kConfigurationLines, file.ReadFailed));
  file.CloseError = CloseFile(fd);
  return file;
}

bool CallerOnStandardIo(const ConfigurationFile& file) {
  if (!file.Command || !file.Command->Error.empty() || LocalLogonAsked(*file.Command) || !file.Opened) return false;
  return OnStandardIo(ChooseCallerLine(file.Values.CallerLinePath, QuietDropFile(*file.Command, file.Values)));
}

const DropFormat* TakeConfiguration(const ConfigurationFile& file) {
  if (!file.Command) ConfigurationError("■ ERROR: Config file name not specified on command line!");
  const CommandLine& line = *file.Command;
  if (!line.Error.empty()) ConfigurationError(line.Error);
  DoorSession.ConfigLoaded = true;
  std::string boardType = util::UpperCase(TakeLines(line.ConfigFile, file));

  if (LocalLogonAsked(line)) {
    LocalLogon();
    return nullptr;
  }

  std::optional<std::string> directory = DropDirectory(line, DoorSession.DropPath);
  if (!directory) {
    ConfigurationError("■ ERROR: Configuration line 2 names {node}, but the command line gives no -N NUMBER!");
  }
  DoorSession.DropPath = *directory;
  const DropFormat* format = DropFormatOfBoard(boardType);
  if (format == nullptr) {
    ConfigurationError("■ Error in configuration--invalid BBS type '" + ConsoleSafe(boardType) + "'!");
  }
  TakeCharacterSet(file.Values.CallerCharset);
  return format;
}

void TakeConfigurationAndCaller(const ConfigurationFile& file) {
  const DropFormat* format = TakeConfiguration(file);
  if (format == nullptr) return;  // a local logon

  DropFileRead read = ReadDropFiles(*format, DoorSession.DropPath);
  TakeCaller(read.Caller);  // after an error too: the door ends with what was read
  // The node the board names on the command line is this node, whatever
  // the drop file says (several formats carry none): the lock's holder line
  // and everything else that names the node take it.
  if (std::optional<int> node = file.Command->Node) DoorSession.NodeNumber = static_cast<int16_t>(*node);
  if (!read.Error.empty()) StartupError(read.Error);
  TakeCallersLine(read.Caller);
  if (DoorSession.LockedRate != 0) {
    ConsoleMessage("■ Serial port locked at: " + std::to_string(DoorSession.LockedRate));
  }
}

DropFileRead ReadDropFiles(const DropFormat& format, std::string_view dropPath) {
  return format.UsersFile == nullptr ? ReadTextFiles(format, dropPath) : ReadWithUsers(format, dropPath);
}

std::optional<fs::path> FindDropFile(std::string_view name) {
  std::string slashed(name);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  if (fs::path(slashed).filename().empty()) return std::nullopt;
  fs::path found = PathInAnyCase(slashed, LastPart::kRegularFile);
  std::error_code error;
  if (!fs::is_regular_file(found, error)) return std::nullopt;
  return found;
}

}  // namespace door
