#include "records/bulletin.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "door/door_output.h"
#include "door/program_end.h"
#include "records/high_scores.h"
#include "support/caller_terminal.h"
#include "support/door_fixture.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace records {
namespace {

namespace fs = std::filesystem;

// ---- The expected bytes, written from the picture's table ------------------

// "ESC" in a piece stands for byte 27, as the table writes it.
std::string T(std::string_view piece) {
  std::string out;
  for (size_t i = 0; i < piece.size(); ++i) {
    if (piece.substr(i, 3) == "ESC") {
      out += '\x1b';
      i += 2;
    } else {
      out += piece[i];
    }
  }
  return out;
}
std::string Times(int count, std::string_view piece) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}
std::string Blanks(int count) { return std::string(static_cast<size_t>(count), ' '); }

const std::string kLow = "\xDC";    // ▄
const std::string kLeft = "\xDD";   // ▌
const std::string kFull = "\xDB";   // █
const std::string kRight = "\xDE";  // ▐
const std::string kLine = "\xC4";   // ─
const std::string kTopL = "\xDA";   // ┌
const std::string kTopR = "\xBF";   // ┐
const std::string kVert = "\xB3";   // │
const std::string kBotL = "\xC0";   // └
const std::string kBotR = "\xD9";   // ┘
const std::string kHigh = "\xDF";   // ▀
const std::string kCrLf = "\r\n";

std::string ExpectedHead() {
  std::string head;
  head += T("ESC[7CESC[0;1;30;47m ") + Times(57, kLow) + T(" ESC[40m") + kCrLf;
  head +=
      T("ESC[0;1mESC[7CESC[0;1;30;47m ") + kLeft + T("ESC[0;1;34;47m") + Times(55, kFull) + T("ESC[40mESC[A") + kCrLf;
  head += T("ESC[64CESC[0;1;30;47m") + kRight + T(" ESC[40m") + kCrLf;
  head += T("ESC[0;1mESC[7CESC[0;1;30;47m ") + kLeft + T("ESC[0;1;34;47m") + kFull + kFull + T(" ESC[0;1;47m") + kTopL +
          Times(43, kLine) + T("ESC[40mESC[A") + kCrLf;
  head += T("ESC[56CESC[47m") + Times(4, kLine) + T("ESC[0;30;47m") + kTopR + T(" ESC[0;1;34;47m") + kFull + kFull +
          T("ESC[0;1;30;47m") + kRight + T(" ESC[40m") + kCrLf;
  head += T("ESC[0;1mESC[7CESC[0;1;30;47m ") + kLeft + T("ESC[0;1;34;47m") + kFull + kFull + T(" ESC[0;1;47m") + kVert +
          Blanks(13) + T("ESC[0;1;30;47m  Zembrit!  Top TeESC[40mESC[A") + kCrLf;
  head += T("ESC[44CESC[47mn") + Blanks(15) + T("ESC[0;30;47m") + kVert +
          T(" ESC[0;1;34;44mESC[0;1;34;44m ESC[0;1;34;47m") + kFull + T("ESC[0;1;30;47m") + kRight + T(" ESC[40m") +
          kCrLf;
  head += T("ESC[0;1mESC[7CESC[0;1;30;47m ") + kLeft + T("ESC[0;1;34;47m") + kFull + kFull + T(" ESC[0;1;47m") + kBotL +
          T("ESC[0;30;47m") + Times(33, kLine) + T("ESC[40mESC[A") + kCrLf;
  head += T("ESC[46CESC[47m") + Times(14, kLine) + kBotR + T(" ESC[0;1;34;44mESC[0;1;34;44m ESC[0;1;34;47m") + kFull +
          T("ESC[0;1;30;47m") + kRight + T(" ESC[40m") + kCrLf;
  head += T("ESC[0;1mESC[7CESC[0;1;30;47m ") + kLeft + T("ESC[0;1;34;47m") + Times(5, kFull) + T("ESC[0;1;34;44m") +
          Times(39, kLow) + T("ESC[40mESC[A") + kCrLf;
  head += T("ESC[53CESC[44m") + Times(10, kLow) + T("ESC[0;1;34;47m") + kFull + T("ESC[0;1;30;47m") + kRight +
          T(" ESC[40mESC[0m") + kCrLf;
  head += Blanks(7) + T("ESC[47m ESC[40m") + Times(57, T("ESC[0;1;30;47m") + kLow + T("ESC[40m")) +
          T("ESC[47m ESC[40m") + kCrLf;
  return head;
}

std::string ExpectedEmptyPanelRow() {
  return Blanks(7) + T("ESC[47m ESC[40mESC[0;1;30;47m") + kLeft + T("ESC[40m") + Blanks(54) + T(" ESC[0;1;30;47m") +
         kRight + T("ESC[40mESC[47m ESC[40m") + kCrLf;
}

std::string ExpectedTail() {
  return ExpectedEmptyPanelRow() + Blanks(7) + T("ESC[47m ESC[40m") +
         Times(57, T("ESC[0;1;30;47m") + kHigh + T("ESC[40m")) + T("ESC[47m ESC[40mESC[0mESC[255D") + kCrLf;
}

// A place line around its hand-written parts: the number piece, the colour,
// the name field (name and blanks) and the score field (blanks and digits).
std::string ExpectedPlace(const std::string& number, const std::string& color, const std::string& name,
                          const std::string& score) {
  return Blanks(7) + T("ESC[47m ESC[40mESC[0;1;30;47m") + kLeft + T("ESC[40m") + number + color + name +
         T("ESC[0;1;33m $ ") + color + score + T("  ESC[0;1;30;47m") + kRight + T("ESC[40mESC[47m ESC[40m") + kCrLf;
}

const std::string kFirst = T("ESC[0;1;29m");
const std::string kOther = T("ESC[0;1;34m");

HighScoreTable TableOf(const std::vector<std::pair<std::string, double>>& places) {
  HighScoreTable table;
  for (size_t k = 0; k < table.Names.size(); ++k) {
    bool filled = k < places.size();
    table.Names[k].Assign(filled ? places[k].first : kNoOne);
    table.Scores[k] = Real6::FromValue(filled ? places[k].second : 0);
  }
  return table;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end + 2 - start));
  }
  EXPECT_EQ(start, text.size()) << "bytes after the last line end";
  return lines;
}

TEST(TopTenBulletin, EmptyTableGivesTenPlacesOfNoOne) {
  std::string expected = ExpectedHead() + ExpectedEmptyPanelRow();
  for (char digit = '1'; digit <= '9'; ++digit) {
    expected += ExpectedPlace(T("  ESC[0;1m") + digit + " ", digit == '1' ? kFirst : kOther, "No-One" + Blanks(23),
                              Blanks(16) + "0");
  }
  expected += ExpectedPlace(T(" ESC[0;1m10 "), kOther, "No-One" + Blanks(23), Blanks(16) + "0");
  expected += ExpectedTail();

  std::string bulletin = TopTenBulletin(TableOf({}));
  EXPECT_EQ(SplitLines(bulletin).size(), 25u);
  std::vector<std::string> got = SplitLines(bulletin);
  std::vector<std::string> want = SplitLines(expected);
  for (size_t i = 0; i < want.size() && i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
  EXPECT_EQ(bulletin, expected);
}

TEST(TopTenBulletin, FullTableWithLongNames) {
  HighScoreTable table = TableOf({{"Maximilian Bartholomew Fairfax", 1234567},  // 30 characters
                                  {"Dana Whitfield", 123456},
                                  {"Twenty-nine characters long!!", 100000},
                                  {"lee", 99999},
                                  {"Mo", 12345},
                                  {"Ann-Marie O'Neil", 5000},
                                  {"X", 1000},
                                  {"Quinn", 999},
                                  {"Sam", 100},
                                  {"Pat", 0}});
  std::vector<std::string> lines = SplitLines(TopTenBulletin(table));
  ASSERT_EQ(lines.size(), 25u);
  const std::string number[] = {T("  ESC[0;1m1 "), T("  ESC[0;1m2 "), T("  ESC[0;1m3 "), T("  ESC[0;1m4 "),
                                T("  ESC[0;1m5 "), T("  ESC[0;1m6 "), T("  ESC[0;1m7 "), T("  ESC[0;1m8 "),
                                T("  ESC[0;1m9 "), T(" ESC[0;1m10 ")};
  const std::string names[] = {"Maximilian Bartholomew Fairfax",
                               "Dana Whitfield" + Blanks(15),
                               "Twenty-nine characters long!!",
                               "lee" + Blanks(26),
                               "Mo" + Blanks(27),
                               "Ann-Marie O'Neil" + Blanks(13),
                               "X" + Blanks(28),
                               "Quinn" + Blanks(24),
                               "Sam" + Blanks(26),
                               "Pat" + Blanks(26)};
  const std::string scores[] = {Blanks(8) + "1,234,567", Blanks(10) + "123,456", Blanks(10) + "100,000",
                                Blanks(11) + "99,999",   Blanks(11) + "12,345",  Blanks(12) + "5,000",
                                Blanks(12) + "1,000",    Blanks(14) + "999",     Blanks(14) + "100",
                                Blanks(16) + "0"};
  for (size_t k = 0; k < 10; ++k) {
    EXPECT_EQ(lines[13 + k], ExpectedPlace(number[k], k == 0 ? kFirst : kOther, names[k], scores[k]))
        << "place " << k + 1;
  }
  EXPECT_EQ(lines[12], ExpectedEmptyPanelRow());
  EXPECT_EQ(lines[23], ExpectedEmptyPanelRow());
}

TEST(TopTenBulletin, PlaceTenHasOneBlankBeforeItsNumber) {
  std::vector<std::pair<std::string, double>> places(9, {"Someone", 500});
  places.push_back({"Tenth Player", 250});
  std::vector<std::string> lines = SplitLines(TopTenBulletin(TableOf(places)));
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[22], ExpectedPlace(T(" ESC[0;1m10 "), kOther, "Tenth Player" + Blanks(17), Blanks(14) + "250"));
  EXPECT_EQ(lines[21], ExpectedPlace(T("  ESC[0;1m9 "), kOther, "Someone" + Blanks(22), Blanks(14) + "500"));
}

TEST(TopTenBulletin, ControlBytesInANameNeverReachTheFile) {
  HighScoreTable table = TableOf({{"Evil\x1b[2J\x07Name", 10}});
  std::vector<std::string> lines = SplitLines(TopTenBulletin(table));
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[13], ExpectedPlace(T("  ESC[0;1m1 "), kFirst, "Evil?[2J?Name" + Blanks(16), Blanks(15) + "10"));
}

// ---- The picture on a terminal ---------------------------------------------

// The terminal of a caller reading the bulletin: controls and ASCII as they
// are, every other byte as its code page 437 glyph.
constexpr support::TerminalOptions kReader{.Bytes = support::Charset::kCp437AsciiControls};

constexpr char32_t kGlyphLow = U'\u2584';
constexpr char32_t kGlyphLeft = U'\u258C';
constexpr char32_t kGlyphRight = U'\u2590';
constexpr char32_t kGlyphHigh = U'\u2580';

TEST(TopTenBulletinOnScreen, DrawsThePanelTitleAndPlacesWhereTheyBelong) {
  HighScoreTable table = TableOf({{"Dana Whitfield", 1234567}, {"lee", 123456}});
  support::CallerTerminal terminal(kReader);
  terminal.Receive(TopTenBulletin(table));

  // The title box on rows 1-6, from column 8 to 66.
  EXPECT_EQ(terminal.Glyphs(1, 9, 65), std::u32string(57, kGlyphLow));
  EXPECT_EQ(terminal.Glyph(8, 1), U' ');
  EXPECT_EQ(terminal.Glyph(7, 1), U' ');
  EXPECT_EQ(terminal.Glyph(9, 2), kGlyphLeft);
  EXPECT_EQ(terminal.Glyph(65, 2), kGlyphRight);
  EXPECT_EQ(terminal.Glyph(13, 3), U'\u250C');
  EXPECT_EQ(terminal.Glyph(61, 3), U'\u2510');
  EXPECT_EQ(terminal.Glyphs(4, 27, 45), U"  Zembrit!  Top Ten");
  EXPECT_EQ(terminal.Glyph(13, 4), U'\u2502');
  EXPECT_EQ(terminal.Glyph(61, 4), U'\u2502');
  EXPECT_EQ(terminal.Glyph(13, 5), U'\u2514');
  EXPECT_EQ(terminal.Glyph(61, 5), U'\u2518');
  EXPECT_EQ(terminal.Glyph(65, 6), kGlyphRight);
  VTermColor titleBackground = terminal.Cell(29, 4).bg;
  ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&titleBackground));
  EXPECT_EQ(titleBackground.indexed.idx, 7);

  // The list panel on rows 7-20, its places on rows 9-18.
  EXPECT_EQ(terminal.Glyphs(7, 9, 65), std::u32string(57, kGlyphLow));
  EXPECT_EQ(terminal.Glyphs(20, 9, 65), std::u32string(57, kGlyphHigh));
  for (int row : {8, 19}) {
    EXPECT_EQ(terminal.Glyph(9, row), kGlyphLeft) << row;
    EXPECT_EQ(terminal.Glyph(65, row), kGlyphRight) << row;
  }
  for (int place = 1; place <= 10; ++place) {
    int row = 8 + place;
    EXPECT_EQ(terminal.Glyph(9, row), kGlyphLeft) << place;
    EXPECT_EQ(terminal.Glyph(12, row), U'0' + place % 10) << place;
    EXPECT_EQ(terminal.Glyph(44, row), U'$') << place;
    EXPECT_NE(terminal.Glyph(62, row), U' ') << place;
    EXPECT_EQ(terminal.Glyphs(row, 63, 64), U"  ") << place;
    EXPECT_EQ(terminal.Glyph(65, row), kGlyphRight) << place;
  }
  EXPECT_EQ(terminal.Glyphs(9, 10, 42), U"  1 Dana Whitfield" + std::u32string(15, U' '));
  EXPECT_EQ(terminal.Glyphs(9, 46, 62), U"        1,234,567");
  EXPECT_EQ(terminal.Glyphs(10, 14, 16), U"lee");
  EXPECT_EQ(terminal.Glyphs(18, 11, 19), U"10 No-One");
  EXPECT_EQ(terminal.Glyphs(18, 46, 62), std::u32string(16, U' ') + U"0");
  VTermColor nameColor = terminal.Cell(14, 10).fg;
  ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&nameColor));
  EXPECT_EQ(nameColor.indexed.idx % 8, 4);  // blue

  EXPECT_EQ(terminal.CursorRow(), 21);  // below the picture
  EXPECT_EQ(terminal.CursorColumn(), 1);
}

TEST(TopTenBulletinOnScreen, AThirtyCharacterNamePushesItsLineOneColumnRight) {
  support::CallerTerminal terminal(kReader);
  terminal.Receive(TopTenBulletin(TableOf({{"Maximilian Bartholomew Fairfax", 5}})));
  EXPECT_EQ(terminal.Glyphs(9, 14, 43), U"Maximilian Bartholomew Fairfax");
  EXPECT_EQ(terminal.Glyph(45, 9), U'$');
  EXPECT_EQ(terminal.Glyph(63, 9), U'5');
  EXPECT_EQ(terminal.Glyph(66, 9), kGlyphRight);
  EXPECT_EQ(terminal.Glyph(65, 10), kGlyphRight);
}

// ---- The file --------------------------------------------------------------

class BulletinFileTest : public ::testing::Test {
 protected:
  BulletinFileTest() {
    ResetHighScores();
    TopTen.HighScores = TableOf({{"Dana Whitfield", 12345}, {"lee", 500}});
  }
  ~BulletinFileTest() override { ResetHighScores(); }

  static std::string Contents(const fs::path& path) { return support::Slurp(path); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  support::ScratchDir scratch_{support::Enter::Yes};
  const fs::path dir_ = scratch_.Path();
};

const std::string kOldBulletin = "the bulletin of yesterday\r\n";

TEST_F(BulletinFileTest, WritesTheTableInMemoryAndNothingElse) {
  WriteTopTenBulletin();
  EXPECT_EQ(Contents("ZMB_TOP.ANS"), TopTenBulletin(TopTen.HighScores));
  EXPECT_EQ(Entries(), std::vector<std::string>{"ZMB_TOP.ANS"});
}

TEST_F(BulletinFileTest, ReplacesTheOldBulletinInOneStep) {
  std::ofstream("ZMB_TOP.ANS", std::ios::binary) << kOldBulletin;
  // A board that opened the old bulletin goes on reading the old one whole.
  std::ifstream reader("ZMB_TOP.ANS", std::ios::binary);
  WriteTopTenBulletin();
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), kOldBulletin);
  EXPECT_EQ(Contents("ZMB_TOP.ANS"), TopTenBulletin(TopTen.HighScores));
  EXPECT_EQ(Entries(), std::vector<std::string>{"ZMB_TOP.ANS"});
}

// A file size limit makes the write fail even for root, as a full disk would.
TEST_F(BulletinFileTest, KeepsTheOldBulletinWhenTheWriteFails) {
  std::ofstream("ZMB_TOP.ANS", std::ios::binary) << kOldBulletin;
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int code = door::RunTimeErrorCode(WriteTopTenBulletin);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);

  EXPECT_EQ(code, EFBIG);
  EXPECT_EQ(Contents("ZMB_TOP.ANS"), kOldBulletin);
  EXPECT_EQ(Entries(), std::vector<std::string>{"ZMB_TOP.ANS"}) << "the temporary file is removed";
}

TEST_F(BulletinFileTest, KeepsWhatIsThereWhenItCannotBeReplaced) {
  fs::create_directory("ZMB_TOP.ANS");
  std::ofstream("ZMB_TOP.ANS/inside", std::ios::binary) << "x";
  EXPECT_NE(door::RunTimeErrorCode(WriteTopTenBulletin), 0);
  EXPECT_TRUE(fs::is_directory("ZMB_TOP.ANS"));
  EXPECT_EQ(Contents("ZMB_TOP.ANS/inside"), "x");
  EXPECT_EQ(Entries(), std::vector<std::string>{"ZMB_TOP.ANS"});
}

TEST_F(BulletinFileTest, EndsWithTheSystemsErrorWhenNoFileCanBeCreated) {
  // A directory removed under the running door: nothing can be created in it.
  fs::create_directory("gone");
  fs::current_path("gone");
  fs::remove(dir_ / "gone");
  EXPECT_EQ(door::RunTimeErrorCode(WriteTopTenBulletin), ENOENT);
  fs::current_path(dir_);
}

// ---- The notice --------------------------------------------------------------

class WritingBulletinsTest : public door::DoorTest {};

TEST_F(WritingBulletinsTest, DrawsTheNoticeAndLeavesTheCursorOnItsBottomRow) {
  CallerAt(2400);
  ShowWritingBulletins();
  EXPECT_EQ(Row(1), "");
  EXPECT_NE(Row(5).find("Writing Bulletins...   Please Hold...."), std::string::npos) << Row(5);
  size_t textColumn = Row(5).find("Writing") + 1;
  EXPECT_GT(textColumn, 12u);
  EXPECT_LT(textColumn + 38, 73u);
  const door::TextScreen& screen = host.Screen();
  for (int row = 2; row <= 9; ++row) {
    EXPECT_NE(screen.At(12, row).Attr & 0x70, 0) << "left edge, row " << row;
    EXPECT_NE(screen.At(73, row).Attr & 0x70, 0) << "right edge, row " << row;
    EXPECT_EQ(screen.At(11, row).Attr & 0x70, 0) << "left of the frame, row " << row;
    EXPECT_EQ(screen.At(74, row).Attr & 0x70, 0) << "right of the frame, row " << row;
  }
  EXPECT_EQ(Row(10), "");
  EXPECT_EQ(screen.CursorX(), 1);
  EXPECT_EQ(screen.CursorY(), 9);
  EXPECT_EQ(door::CurrentForeground(), 7);
  EXPECT_EQ(door::CurrentBackground(), 0);
  EXPECT_NE(TakeSent().find("Writing Bulletins...   Please Hold...."), std::string::npos);
}

}  // namespace
}  // namespace records
