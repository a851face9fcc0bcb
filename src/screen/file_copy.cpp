#include "screen/file_copy.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "door/door_output.h"
#include "door/door_session.h"
#include "door/host/host.h"
#include "door/program_end.h"
#include "screen/console.h"
#include "util/file_tests.h"
#include "util/text_format.h"

namespace screen {

namespace {

constexpr size_t kBlockSize = 4096;
constexpr int64_t kBarCells = 40;
constexpr int64_t kFewestBlocksPerCell = 10;  // below this the bar is filled at the end

// Code page 437 glyphs of the progress box.
constexpr std::string_view kBarCell = "\xDB";  // █
constexpr std::string_view kPlainCell = ".";
constexpr std::string_view kErrorMark = "\x07\xFE";  // BEL, then ■

// A place on the screen, noted while the box is drawn and used by the copy.
struct ScreenPlace {
  uint8_t Column = 1;
  uint8_t Row = 1;
};

struct CopyBoxPlaces {
  ScreenPlace From;
  ScreenPlace To;
  ScreenPlace BytesToCopy;
  ScreenPlace BytesCopied;
  ScreenPlace Bar;
  ScreenPlace Percent;
};

CopyBoxPlaces Places;

// One piece of a row of the box: a text repeated Count times, in the frame's
// dark grey or the labels' cyan; the cursor is noted after it when asked.
enum class Ink { kFrame, kLabel };
struct BoxPiece {
  Ink Paint;
  std::string_view Text;
  int16_t Count = 1;
  ScreenPlace* NoteAfter = nullptr;
};
using BoxRow = std::span<const BoxPiece>;

// ╔ ─ ╗ │ █ ╠ ╣ ╚ ╝ ░ ▀ of code page 437.
constexpr std::string_view kTopLeft = "\xC9";
constexpr std::string_view kTopRight = "\xBB";
constexpr std::string_view kLine = "\xC4";
constexpr std::string_view kSideGap = "\xB3 ";  // the left edge and a blank
constexpr std::string_view kTeeLeft = "\xCC";
constexpr std::string_view kTeeRight = "\xB9";
constexpr std::string_view kBottomLeft = "\xC8";
constexpr std::string_view kBottomRight = "\xBC";
constexpr std::string_view kShade = "\xB0";
constexpr std::string_view kShadowBelow = "\xDF";
constexpr std::string_view kShadowSide = "\xDB";
constexpr std::string_view kSideShadow = "\xB3\xDB";  // the right edge and its shadow

constexpr BoxPiece kTopRow[] = {{Ink::kFrame, kTopLeft}, {Ink::kFrame, kLine, 60}, {Ink::kFrame, kTopRight}};
constexpr BoxPiece kFromRow[] = {{Ink::kFrame, kSideGap},
                                 {Ink::kLabel, "From : ", 1, &Places.From},
                                 {Ink::kFrame, " ", 52},
                                 {Ink::kFrame, kSideShadow}};
constexpr BoxPiece kToRow[] = {{Ink::kFrame, kSideGap},
                               {Ink::kLabel, "To   : ", 1, &Places.To},
                               {Ink::kFrame, " ", 52},
                               {Ink::kFrame, kSideShadow}};
constexpr BoxPiece kDividerRow[] = {
    {Ink::kFrame, kTeeLeft}, {Ink::kFrame, kLine, 60}, {Ink::kFrame, kTeeRight}, {Ink::kFrame, kShadowSide}};
constexpr BoxPiece kBytesToCopyRow[] = {{Ink::kFrame, kSideGap},
                                        {Ink::kLabel, "Bytes to copy : ", 1, &Places.BytesToCopy},
                                        {Ink::kFrame, " ", 43},
                                        {Ink::kFrame, kSideShadow}};
constexpr BoxPiece kBytesCopiedRow[] = {{Ink::kFrame, kSideGap},
                                        {Ink::kLabel, "Bytes copied  : ", 1, &Places.BytesCopied},
                                        {Ink::kFrame, " ", 43},
                                        {Ink::kFrame, kSideShadow}};
constexpr BoxPiece kBarRow[] = {{Ink::kFrame, "\xB3    ", 1, &Places.Bar},
                                {Ink::kLabel, kShade, 40},
                                {Ink::kLabel, " ", 1, &Places.Percent},
                                {Ink::kLabel, "    % complete "},
                                {Ink::kFrame, kSideShadow}};
constexpr BoxPiece kBottomRow[] = {
    {Ink::kFrame, kBottomLeft}, {Ink::kFrame, kLine, 60}, {Ink::kFrame, kBottomRight}, {Ink::kFrame, kShadowSide}};
constexpr BoxPiece kShadowRow[] = {{Ink::kFrame, "  "}, {Ink::kFrame, kShadowBelow, 61}};

constexpr BoxRow kCopyBox[] = {kTopRow,         kFromRow,    kToRow,  kDividerRow, kBytesToCopyRow,
                               kBytesCopiedRow, kDividerRow, kBarRow, kBottomRow,  kShadowRow};

constexpr std::string_view kBoxIndent = "        ";

ScreenPlace Here() {
  const door::TextScreen& screen = door::TheHost().Screen();
  return {static_cast<uint8_t>(screen.CursorX()), static_cast<uint8_t>(screen.CursorY())};
}

void MoveTo(ScreenPlace place) { door::DoorGotoXY(place.Column, place.Row); }

void DrawPiece(const BoxPiece& piece) {
  if (piece.Paint == Ink::kFrame) {
    ColorDarkGray();
  } else {
    ColorCyan();
  }
  SayRepeat(piece.Text, piece.Count);
  if (piece.NoteAfter != nullptr) *piece.NoteAfter = Here();
}

// The file's own failures end the program like a failed data file.
[[noreturn]] void Fail(const std::string& what) { throw door::RunTimeError{errno != 0 ? errno : EIO, what}; }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const std::string& name, const char* mode) {
  errno = 0;
  File file(std::fopen(name.c_str(), mode));
  if (!file) Fail(std::string("open ") + name);
  return file;
}

// A directory opens here as a stream that fails at the first read; DOS
// refuses to open it, and so does the copy, before anything is created.
File OpenSource(const std::string& name) {
  File file = Open(name, "rb");
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) {
    errno = EISDIR;
    Fail("open " + name);
  }
  return file;
}

void Close(File& file, const std::string& name) {
  errno = 0;
  if (std::fclose(file.release()) != 0) Fail("close " + name);
}

int64_t SizeOf(std::FILE* file, const std::string& name) {
  errno = 0;
  if (std::fseek(file, 0, SEEK_END) != 0) Fail("seek " + name);
  long size = std::ftell(file);
  if (size < 0) Fail("size " + name);
  if (std::fseek(file, 0, SEEK_SET) != 0) Fail("seek " + name);
  return size;
}

[[noreturn]] void SayError(bool box, const std::string& message) {
  if (box) ColorYellow();
  SayLn(std::string(kErrorMark) + " Error : " + message);
  if (box) ColorLightGray();
  throw door::ProgramExit{1};
}

std::string PercentText(int percent) {
  std::string text = util::IntToText(percent);
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  return text;
}

// The running counts of the copy loop, 64 bits wide so that a file past
// 2 GB counts on without overflowing.
struct Progress {
  int64_t CellBlocks = 0;
  int64_t PercentBytes = 0;
  int64_t Blocks = 0;
  int64_t Copied = 0;
  int64_t SinceStep = 0;
  int64_t Cells = 0;  // drawn so far
  int Percent = 0;
};

void CountBlock(Progress& progress, bool box) {
  if (progress.CellBlocks < kFewestBlocksPerCell) return;
  ++progress.Blocks;
  progress.Copied += kBlockSize;
  progress.SinceStep += kBlockSize;
  if (progress.Blocks != progress.CellBlocks) return;
  // A size that is no whole number of cells' worth gives a block or two
  // past the last cell: the bar stops at its 40 cells.
  if (progress.Cells < kBarCells) {
    ++progress.Cells;
    ColorCyan();
    Say(box ? kBarCell : kPlainCell);
  }
  if (box) {
    ScreenPlace back = Here();
    ColorWhite();
    MoveTo(Places.BytesCopied);
    Say(std::to_string(progress.Copied));
    MoveTo(back);
  }
  progress.Blocks = 0;
}

void StepPercent(Progress& progress) {
  if (progress.SinceStep < progress.PercentBytes) return;
  ++progress.Percent;
  progress.SinceStep = 0;
  ScreenPlace back = Here();
  MoveTo(Places.Percent);
  ColorWhite();
  Say(PercentText(progress.Percent));
  MoveTo(back);
}

// The copy for both kinds of caller: the box shows its progress in the
// places DrawCopyBox noted, the plain form writes lines and dots. True when
// the destination took every byte.
bool CopyShowing(std::string_view fileName, std::string_view directory, bool box) {
  const std::string name(fileName);
  if (!util::FileExists(name)) SayError(box, "File " + name + " does not exist!");
  File source = OpenSource(util::PlatformPath(name));

  std::string folder = util::PlatformPath(directory);
  if (folder.empty() || folder.back() != '/') folder += '/';
  if (!util::DirExists(folder)) SayError(box, "Directory " + folder + " does not exist!");
  const std::string destination = folder + name;
  File target = Open(destination, "wb");
  // Unbuffered, so a full disk shows in the write of the block itself.
  std::setvbuf(target.get(), nullptr, _IONBF, 0);

  if (box) {
    ColorWhite();
    MoveTo(Places.From);
    Say(name);
    MoveTo(Places.To);
    Say(destination);
  } else {
    SayLn("Copy From : " + name);
    SayLn("Copy To   : " + destination);
  }

  const int64_t size = SizeOf(source.get(), name);
  const std::string sizeText = util::RealToText(static_cast<double>(size), 10);
  Progress progress;
  progress.CellBlocks = (size / static_cast<int64_t>(kBlockSize)) / kBarCells;
  progress.PercentBytes = size / 100;

  if (box) {
    MoveTo(Places.BytesToCopy);
    Say(sizeText);
    MoveTo(Places.Bar);
  } else {
    SayLn("Filesize  : " + sizeText);
    NewLine();
    NewLine();
  }

  bool whole = true;
  char block[kBlockSize];
  for (;;) {
    errno = 0;
    size_t got = std::fread(block, 1, kBlockSize, source.get());
    if (got < kBlockSize && std::ferror(source.get()) != 0) Fail("read " + name);
    CountBlock(progress, box);
    if (box) StepPercent(progress);
    if (std::fwrite(block, 1, got, target.get()) < got) {
      whole = false;  // the disk is full: what was written stays
      break;
    }
    if (got == 0) break;
  }

  if (progress.CellBlocks < kFewestBlocksPerCell) {
    ColorCyan();
    SayRepeat(box ? kBarCell : kPlainCell, kBarCells);
  }
  if (box) {
    ColorWhite();
    MoveTo(Places.BytesCopied);
    Say(sizeText);
    MoveTo(Places.Percent);
    Say("100");
  }
  NewLines(4);
  Close(source, name);
  Close(target, destination);
  return whole;
}

bool CopyWithBox(std::string_view fileName, std::string_view directory) {
  return CopyShowing(fileName, directory, true);
}

bool CopyPlain(std::string_view fileName, std::string_view directory) {
  return CopyShowing(fileName, directory, false);
}

}  // namespace

void DrawCopyBox() {
  NewLines(2);
  for (BoxRow row : kCopyBox) {
    Say(kBoxIndent);
    for (const BoxPiece& piece : row) DrawPiece(piece);
    NewLine();
  }
}

bool CopyFile(std::string_view fileName, std::string_view directory) {
  ClearScreen();
  if (door::DoorSession.AnsiEnabled) {
    DrawCopyBox();
    return CopyWithBox(fileName, directory);
  }
  return CopyPlain(fileName, directory);
}

}  // namespace screen
