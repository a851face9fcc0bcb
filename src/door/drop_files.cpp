#include "door/drop_files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <span>

#include "door/console_message.h"
#include "door/door_session.h"
#include "door/drop_file_lines.h"
#include "util/text_format.h"

namespace door {

namespace fs = std::filesystem;

namespace {

// Where a value read from a drop file goes. The last four wait for the
// whole file before they land in DoorSession.
enum class Field {
  kName,
  kAlias,
  kCity,
  kPhone,
  kSecurity,
  kTime,
  kAnsi,
  kPort,
  kBaud,
  kNode,
  kErrorCorrected,
  kFirstName,
  kLastName,
  kSpeedCode,
  kSecondsLeft,
};

// How one line of a text drop file is read.
enum class Reading {
  kText,
  kNumber,
  kSpeed,          // a number on a speed line: KB, Local give 0
  kSpeedWithPort,  // a speed line, read only when the port read before is not 0
  kPort,           // the port from the fourth character of the line
  kFlag,           // true when the line is Word
  kNotFlag,        // true when the line is anything but Word
  kCode,           // the whole line as a whole number, 0 when it is not one
};

// One line read; the lines between rows are skipped.
struct LineRule {
  int Line;
  Reading How;
  Field Into;
  const char* Word = "";
};

// The values that land only once the whole file was read.
struct Pending {
  std::string FirstName;
  std::string LastName;
  int32_t SpeedCode = 0;
  int32_t SecondsLeft = 0;
};

// A text format: its file, its lines, its reading message and what it does
// with the values once the file was read.
struct TextFormat {
  const char* FileName;
  std::span<const LineRule> Lines;
  const char* ReadingLead;
  const char* ReadingEnd;
  void (*Finish)(const Pending&);
};

constexpr const char* kReadingLead = "■ ERROR reading from file: ";

// ---- Storing values ------------------------------------------------------

// 16-bit fields hold a number outside their range at the nearest value.
int16_t Clamp16(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

void StoreText(Field into, std::string text, Pending& pending) {
  switch (into) {
    case Field::kName: DoorSession.UserName = std::move(text); break;
    case Field::kAlias: DoorSession.UserAlias = std::move(text); break;
    case Field::kCity: DoorSession.UserCity = std::move(text); break;
    case Field::kPhone: DoorSession.UserPhone = std::move(text); break;
    case Field::kFirstName: pending.FirstName = std::move(text); break;
    case Field::kLastName: pending.LastName = std::move(text); break;
    default: break;
  }
}

void StoreNumber(Field into, int32_t value, Pending& pending) {
  switch (into) {
    case Field::kSecurity: DoorSession.SecurityLevel = Clamp16(value); break;
    case Field::kTime: DoorSession.TimeLimit = Clamp16(value); break;
    case Field::kPort: DoorSession.ComPort = Clamp16(value); break;
    case Field::kBaud: DoorSession.BaudRate = value; break;
    case Field::kNode: DoorSession.NodeNumber = Clamp16(value); break;
    case Field::kSpeedCode: pending.SpeedCode = value; break;
    case Field::kSecondsLeft: pending.SecondsLeft = value; break;
    default: break;
  }
}

void StoreFlag(Field into, bool on) {
  if (into == Field::kAnsi) DoorSession.AnsiEnabled = on;
  if (into == Field::kErrorCorrected && on) DoorSession.ErrorCorrected = true;  // only ever set
}

void ReadLine(const LineRule& rule, DropFileLines& lines, Pending& pending) {
  switch (rule.How) {
    case Reading::kText: StoreText(rule.Into, lines.Text(), pending); break;
    case Reading::kNumber: StoreNumber(rule.Into, lines.Number(), pending); break;
    case Reading::kSpeed: StoreNumber(rule.Into, lines.SpeedNumber(), pending); break;
    case Reading::kSpeedWithPort:
      if (DoorSession.ComPort != 0) {
        StoreNumber(rule.Into, lines.SpeedNumber(), pending);
      } else {
        lines.Skip();
      }
      break;
    case Reading::kPort: StoreNumber(rule.Into, lines.PortFromText(), pending); break;
    case Reading::kFlag: StoreFlag(rule.Into, lines.Flag(rule.Word)); break;
    case Reading::kNotFlag: StoreFlag(rule.Into, !lines.Flag(rule.Word)); break;
    case Reading::kCode:
      StoreNumber(rule.Into, util::WholeNumber(lines.RawText()).value_or(0), pending);
      break;
  }
}

// ---- Messages ------------------------------------------------------------

// The drop path as the sysop wrote it: an upper-cased path would name
// another directory here.
std::string PathShown() { return ConsoleSafe(DoorSession.DropPath); }

[[noreturn]] void NotFound(std::string_view file) {
  StartupError("■ ERROR: " + PathShown() + std::string(file) + " not found!");
}

[[noreturn]] void NotOpened(std::string_view file) {
  StartupError("■ ERROR opening file:  " + PathShown() + std::string(file) + "!");
}

[[noreturn]] void NotRead(std::string_view lead, std::string_view file, std::string_view end) {
  StartupError(std::string(lead) + PathShown() + std::string(file) + std::string(end));
}

fs::path FoundOrNotFound(std::string_view file) {
  std::optional<fs::path> path = FindDropFile(DoorSession.DropPath + std::string(file));
  if (!path) NotFound(file);
  return *path;
}

// ---- The text formats ----------------------------------------------------

void NoFinish(const Pending&) {}

void FinishDoorSys(const Pending&) {
  if (DoorSession.ComPort == 0) DoorSession.BaudRate = 0;
}

void FinishDorinfo(const Pending& pending) {
  DoorSession.UserName = Cut255(pending.FirstName + " " + pending.LastName);
  DoorSession.UserAlias = DoorSession.UserName;
}

void FinishCallinfo(const Pending& pending) {
  // Speed codes 0-4; 5 is a local caller, and an unknown code leaves 0 too.
  constexpr std::array<int32_t, 6> kSpeeds = {2400, 300, 1200, 9600, 19200, 0};
  if (pending.SpeedCode >= 0 && pending.SpeedCode < static_cast<int32_t>(kSpeeds.size())) {
    DoorSession.BaudRate = kSpeeds[static_cast<size_t>(pending.SpeedCode)];
  }
  DoorSession.UserAlias = DoorSession.UserName;
}

void FinishAliasIsName(const Pending&) { DoorSession.UserAlias = DoorSession.UserName; }

void FinishChainTxt(const Pending& pending) {
  int32_t seconds = pending.SecondsLeft;
  int32_t minutes = seconds / 60 - (seconds % 60 < 0 ? 1 : 0);  // rounded down
  DoorSession.TimeLimit = Clamp16(minutes);
}

constexpr LineRule kDoorSys[] = {
    {1, Reading::kPort, Field::kPort},
    {2, Reading::kSpeedWithPort, Field::kBaud},
    {4, Reading::kNumber, Field::kNode},
    {10, Reading::kText, Field::kName},
    {11, Reading::kText, Field::kCity},
    {12, Reading::kText, Field::kPhone},
    {15, Reading::kNumber, Field::kSecurity},
    {19, Reading::kNumber, Field::kTime},  // minutes left
    {20, Reading::kFlag, Field::kAnsi, "GR"},
    {36, Reading::kText, Field::kAlias},
    {38, Reading::kFlag, Field::kErrorCorrected, "Y"},
};

constexpr LineRule kDorinfo[] = {
    {4, Reading::kPort, Field::kPort},
    {5, Reading::kSpeed, Field::kBaud},  // "2400 BAUD,N,8,1"
    {7, Reading::kText, Field::kFirstName},
    {8, Reading::kText, Field::kLastName},
    {9, Reading::kText, Field::kCity},
    {10, Reading::kFlag, Field::kAnsi, "1"},
    {11, Reading::kNumber, Field::kSecurity},
    {12, Reading::kNumber, Field::kTime},  // minutes left
};

constexpr LineRule kCallinfo[] = {
    {1, Reading::kText, Field::kName},
    {2, Reading::kCode, Field::kSpeedCode},
    {3, Reading::kText, Field::kCity},
    {4, Reading::kNumber, Field::kSecurity},
    {5, Reading::kNumber, Field::kTime},  // minutes left
    {6, Reading::kFlag, Field::kAnsi, "COLOR"},
    {17, Reading::kText, Field::kPhone},
    {29, Reading::kPort, Field::kPort},
    {33, Reading::kNotFlag, Field::kErrorCorrected, "Normal Connection"},
    {35, Reading::kNumber, Field::kNode},
};

constexpr LineRule kSfdoors[] = {
    {2, Reading::kText, Field::kName},
    {5, Reading::kSpeed, Field::kBaud},
    {6, Reading::kNumber, Field::kPort},
    {7, Reading::kNumber, Field::kTime},  // minutes left
    {10, Reading::kFlag, Field::kAnsi, "TRUE"},
    {11, Reading::kNumber, Field::kSecurity},
    {21, Reading::kFlag, Field::kErrorCorrected, "TRUE"},
    {24, Reading::kNumber, Field::kNode},
};

constexpr LineRule kChainTxt[] = {
    {2, Reading::kText, Field::kAlias},
    {3, Reading::kText, Field::kName},  // the caller's own name
    {11, Reading::kNumber, Field::kSecurity},
    {14, Reading::kFlag, Field::kAnsi, "1"},
    {16, Reading::kNumber, Field::kSecondsLeft},
    {20, Reading::kSpeed, Field::kBaud},
    {21, Reading::kNumber, Field::kPort},
};

constexpr LineRule kTribbsSys[] = {
    {2, Reading::kText, Field::kName},      {4, Reading::kNumber, Field::kSecurity},
    {6, Reading::kFlag, Field::kAnsi, "Y"}, {7, Reading::kNumber, Field::kTime},  // minutes left
    {11, Reading::kNumber, Field::kNode},   {12, Reading::kNumber, Field::kPort},
    {13, Reading::kSpeed, Field::kBaud},    {16, Reading::kFlag, Field::kErrorCorrected, "Y"},
    {19, Reading::kText, Field::kAlias},
};

const TextFormat kDoorSysFormat{"DOOR.SYS", kDoorSys, "■ ERROR: Could not read from file: ", "",
                                FinishDoorSys};
const TextFormat kDorinfoFormat{"DORINFO1.DEF", kDorinfo, kReadingLead, "", FinishDorinfo};
const TextFormat kCallinfoFormat{"CALLINFO.BBS", kCallinfo, kReadingLead, "!", FinishCallinfo};
const TextFormat kSfdoorsFormat{"SFDOORS.DAT", kSfdoors, kReadingLead, "!", FinishAliasIsName};
const TextFormat kChainTxtFormat{"CHAIN.TXT", kChainTxt, kReadingLead, "!", FinishChainTxt};
const TextFormat kTribbsSysFormat{"TRIBBS.SYS", kTribbsSys, kReadingLead, "!", NoFinish};

void ReadTextFormat(const TextFormat& format) {
  fs::path path = FoundOrNotFound(format.FileName);
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) NotOpened(format.FileName);

  DropFileLines lines(in);
  Pending pending;
  int next = 1;
  for (const LineRule& rule : format.Lines) {
    for (; next < rule.Line; ++next) lines.Skip();
    ReadLine(rule, lines, pending);
    ++next;
  }
  bool failed = lines.Failed();
  if (in.rdbuf()->close() == nullptr) failed = true;
  if (failed) NotRead(format.ReadingLead, format.FileName, format.ReadingEnd);
  format.Finish(pending);
}

// ---- PCBOARD.SYS and USERS -----------------------------------------------

constexpr size_t kPcboardSysSize = 128;
constexpr size_t kUsersRecordSize = 400;
constexpr size_t kUserRecordNumberAt = 23;

enum class Record { kPcboardSys, kUsers };

// How a field of fixed bytes is read.
enum class Bytes {
  kText,        // NULs and blanks trimmed, control bytes as "?"
  kNumberText,  // such a text as a whole number; 0 when it is not one
  kFlag,        // true when the byte is Is
  kInt16,       // 16-bit little-endian signed
  kByte,        // the byte's value, 0-255
  kDigit,       // the byte minus the code of "0"
};

struct ByteRule {
  Record From;
  size_t Offset;
  size_t Size;
  Bytes How;
  Field Into;
  char Is = 0;
};

constexpr ByteRule kPcboard[] = {
    {Record::kPcboardSys, 10, 1, Bytes::kFlag, Field::kErrorCorrected, '1'},
    {Record::kPcboardSys, 11, 1, Bytes::kFlag, Field::kAnsi, 'Y'},
    {Record::kPcboardSys, 18, 5, Bytes::kNumberText, Field::kBaud},  // "2400 " or "Local"
    {Record::kPcboardSys, 84, 25, Bytes::kText, Field::kName},
    {Record::kPcboardSys, 109, 2, Bytes::kInt16, Field::kTime},  // minutes left
    {Record::kPcboardSys, 111, 1, Bytes::kByte, Field::kNode},
    {Record::kPcboardSys, 125, 1, Bytes::kDigit, Field::kPort},
    {Record::kUsers, 25, 24, Bytes::kText, Field::kCity},
    {Record::kUsers, 61, 13, Bytes::kText, Field::kPhone},
    {Record::kUsers, 107, 1, Bytes::kByte, Field::kSecurity},
};

std::string FixedText(std::string_view bytes) {
  size_t first = bytes.find_first_not_of(std::string_view(" \0", 2));
  if (first == std::string_view::npos) return {};
  size_t last = bytes.find_last_not_of(std::string_view(" \0", 2));
  return util::Printable(bytes.substr(first, last - first + 1));
}

uint8_t ByteAt(std::string_view record, size_t offset) {
  return static_cast<uint8_t>(record[offset]);
}

uint16_t Word16At(std::string_view record, size_t offset) {
  return static_cast<uint16_t>(ByteAt(record, offset) | ByteAt(record, offset + 1) << 8);
}

void ReadBytes(const ByteRule& rule, std::string_view record, Pending& pending) {
  std::string_view bytes = record.substr(rule.Offset, rule.Size);
  switch (rule.How) {
    case Bytes::kText: StoreText(rule.Into, FixedText(bytes), pending); break;
    case Bytes::kNumberText:
      StoreNumber(rule.Into, util::WholeNumber(FixedText(bytes)).value_or(0), pending);
      break;
    case Bytes::kFlag: StoreFlag(rule.Into, bytes[0] == rule.Is); break;
    case Bytes::kInt16:
      StoreNumber(rule.Into, static_cast<int16_t>(Word16At(record, rule.Offset)), pending);
      break;
    case Bytes::kByte: StoreNumber(rule.Into, ByteAt(record, rule.Offset), pending); break;
    case Bytes::kDigit: StoreNumber(rule.Into, ByteAt(record, rule.Offset) - '0', pending); break;
  }
}

// Record number `index` (from 0) of a file of fixed-size records; a
// negative index is a move before the start.
std::string ReadRecord(const fs::path& path, int64_t index, size_t size, std::string_view file) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) NotOpened(file);
  std::string record(size, '\0');
  bool read = index >= 0 && in.seekg(index * static_cast<int64_t>(size)) &&
              in.read(record.data(), static_cast<std::streamsize>(size));
  if (in.rdbuf()->close() == nullptr) read = false;
  if (!read) NotRead(kReadingLead, file, "!");
  return record;
}

}  // namespace

// ---- The readers ---------------------------------------------------------

void ReadDoorSys() { ReadTextFormat(kDoorSysFormat); }
void ReadDorinfo() { ReadTextFormat(kDorinfoFormat); }
void ReadCallinfo() { ReadTextFormat(kCallinfoFormat); }
void ReadSfdoors() { ReadTextFormat(kSfdoorsFormat); }
void ReadChainTxt() { ReadTextFormat(kChainTxtFormat); }
void ReadTribbsSys() { ReadTextFormat(kTribbsSysFormat); }

void ReadPcboard() {
  fs::path pcboardPath = FoundOrNotFound("PCBOARD.SYS");
  fs::path usersPath = FoundOrNotFound("USERS");
  std::string pcboard = ReadRecord(pcboardPath, 0, kPcboardSysSize, "PCBOARD.SYS");
  int64_t userIndex = int64_t{Word16At(pcboard, kUserRecordNumberAt)} - 1;  // counted from 1
  std::string user = ReadRecord(usersPath, userIndex, kUsersRecordSize, "USERS");

  Pending unused;
  for (const ByteRule& rule : kPcboard) {
    ReadBytes(rule, rule.From == Record::kPcboardSys ? pcboard : user, unused);
  }
  DoorSession.UserAlias = DoorSession.UserName;
}

// ---- Finding files -------------------------------------------------------

namespace {

bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<fs::path> FindDropFile(std::string_view name) {
  std::string slashed(name);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  fs::path full(slashed);
  std::string wanted = full.filename().string();
  if (wanted.empty()) return std::nullopt;
  if (IsRegularFile(full)) return full;

  // Another case of the name; of several, the first in byte order, so the
  // same directory always gives the same file.
  fs::path folder = full.parent_path();
  if (folder.empty()) folder = ".";
  std::optional<fs::path> found;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& candidate = it->path();
    std::string entry = candidate.filename().string();
    if (!SameIgnoringCase(entry, wanted) || !IsRegularFile(candidate)) continue;
    if (!found || entry < found->filename().string()) found = candidate;
  }
  return found;
}

bool DropFileExists(std::string_view name) {
  return !name.empty() && FindDropFile(name).has_value();
}

void TrimBlanks(std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, first);
}

}  // namespace door
