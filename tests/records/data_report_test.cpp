/*
 * Writes Pascal-style binary record files into a scratch installation, some consistent and some
 * damaged, and checks what the data tool prints, reports and returns for them. Tests put files in
 * place through the fixture's writer, then either run the tool's entry point in-process with
 * captured streams or call the reading, showing and checking functions directly. One table drives
 * the damage tests: each starts from the consistent installation, applies a single change, and
 * compares the lines of the check with the expected pieces in order. The last tests run the built
 * program through a shell, where the exit status and the system's own permission answers count.
 * The exit codes expected are 0 for success, 1 for problems found and 2 for usage errors or data
 * that cannot be read.
 */
#include "records/data_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/scratch_dir.h"
#include "support/stored_records.h"

namespace records {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;
using R6 = std::array<uint8_t, 6>;

// ---- Records written by hand from the byte tables ---------------------------

constexpr R6 kZero{0, 0, 0, 0, 0, 0};
// A six-byte Pascal real: the first byte is the exponent plus 129, the top bit of the last byte is
// the sign, and the other 39 bits are the fraction after an implied 1, least significant byte
// first. Here 0x87 is 135, so the exponent is 6, and 0x48 / 128 is 0.5625: 64 * 1.5625 = 100.
constexpr R6 k100{0x87, 0, 0, 0, 0, 0x48};
// Exponent 0x8D - 129 = 12 and fraction 0x1C40 / 0x8000: 4096 + 904 = 5000.
constexpr R6 k5000{0x8D, 0, 0, 0, 0x40, 0x1C};
// Exponent 0x8E - 129 = 13 and fraction 0x40E4 / 0x8000: 8192 + 4153 = 12345. The fifth byte is
// the low part of the fraction, so this value also shows a swapped byte order.
constexpr R6 k12345{0x8E, 0, 0, 0, 0xE4, 0x40};
// Exponent 0 and fraction 0 give 1; the 0x80 in the last byte is the sign bit alone.
constexpr R6 kMinusOne{0x81, 0, 0, 0, 0, 0x80};
// Same fraction as 100 with exponent 3: 8 * 1.5625 = 12.5, a score with a part after the point.
constexpr R6 kTwelveAndAHalf{0x84, 0, 0, 0, 0, 0x48};
// Exponent 0x80 - 129 = -1 and no fraction: 0.5. Only a zero first byte means zero, so this is a
// value although its other five bytes are 0.
constexpr R6 kAHalf{0x80, 0, 0, 0, 0, 0};

using support::HallBytes;
using support::PlayerFileBytes;
using support::Spit;
using support::StatsBytes;
using support::StoredStats;
using support::TopTenBytes;

// The settings of the installation the tests start from.
const StoredStats kGoodStats{1, 255, 10, k12345, "Dana Whitfield", "Jan", "01/15/24", 11};

// ---- An installation in a scratch directory ---------------------------------

class DataReportTest : public ::testing::Test {
 protected:
  // The members are initialized before this body runs, so dir_ is already usable. Tests that need
  // another kind of data directory remove or rename this one first.
  DataReportTest() { fs::create_directory(dir_ / "data"); }

  // Paths are relative to the installation, not to its data directory. The parent directory must
  // already exist when a test writes below it.
  void Write(const std::string& relative, const Bytes& bytes) { Spit(dir_ / relative, bytes); }
  // A consistent installation: two players, their top ten, settings, a champion.
  void WriteGoodInstallation() {
    // Each record's first value repeats its position in the file, which the check compares. After
    // the name come total score, today's score, rounds played, rounds allowed, minutes and the day
    // last played.
    Write("data/Zembrit.Dat", PlayerFileBytes({{0, "Dana Whitfield", k12345, k100, 3, 10, 25, "01/15/24"},
                                               {1, "lee", k5000, kZero, 0, 10, 30, "Never"}}));
    // Same names and scores as the player records, highest first. The places not given here read
    // as No-One with a score of 0.
    Write("data/HighScor.Dat", TopTenBytes({{"Dana Whitfield", k12345}, {"lee", k5000}}));
    Write("data/Stats.Dat", StatsBytes(kGoodStats));
    // The hall's months count from 1, so 2 is February; in the JSON list it is element 1.
    Write("data/HallFame.Dat", HallBytes("Mar", {{2, {"Dana Whitfield", k12345}}}));
  }

  // What one run of the tool left behind, whether it ran in-process or as a program: exit code,
  // standard output and standard error.
  struct Run {
    int Code;
    std::string Out;
    std::string Err;
  };
  // Runs the tool inside the test process. The write test is passed in, so readOnly_ decides what
  // counts as writable instead of the real permissions.
  Run Tool(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = RunDataTool(args, out, err, Writable());
    return {code, out.str(), err.str()};
  }
  // Stands in for the system's answer, which is always yes for root: every
  // entry may be written but those named read-only, relative to the installation.
  WriteTest Writable() const {
    // The lambda keeps a pointer to the fixture and reads readOnly_ when it is called, so it must
    // not outlive the test.
    return [this](const fs::path& path) {
      std::error_code error;
      // Entries are compared as file system objects, not as text, so "." matches the
      // installation's own path. With the error code overload a path that does not exist counts as
      // no match instead of throwing.
      return std::none_of(readOnly_.begin(), readOnly_.end(),
                          [&](const std::string& entry) { return fs::equivalent(dir_ / entry, path, error); });
    };
  }
  // Every entry below the installation with its contents.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      // Entries that are not regular files keep this marker, so a new or vanished directory still
      // changes the snapshot.
      std::string contents = "<dir>";
      if (entry.is_regular_file()) {
        std::ifstream in(entry.path(), std::ios::binary);
        contents.assign(std::istreambuf_iterator<char>(in), {});
      }
      // Only names and contents are compared; a changed time or permission would not show.
      tree[fs::relative(entry.path(), dir_).string()] = contents;
    }
    return tree;
  }

  // Must stay declared before dir_: members are initialized in declaration order, and dir_ takes
  // its value from this one.
  support::ScratchDir scratch_;
  const fs::path dir_ = scratch_.Path();
  // Entries relative to the installation that Writable answers no for; empty unless a test fills
  // it.
  std::vector<std::string> readOnly_;
};

// Returns the whole line around the first match, without its line break. In "a\nbc\nd" the needle
// "c" is at 3, the break before it at 1 and the one after it at 4, giving "bc". A missing needle
// gives an empty string, on which the caller's first expected piece then fails.
std::string LineWith(const std::string& text, std::string_view needle) {
  size_t at = text.find(needle);
  if (at == std::string::npos) return {};
  size_t start = text.rfind('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  // On a last line without a break, find returns npos and the length becomes far too large; substr
  // cuts it to what is left.
  return text.substr(start, text.find('\n', at) - start);
}

// Each search starts behind the previous piece, so order counts and pieces cannot overlap. The
// text may be a single line or the whole output. The ASSERT leaves only this helper; the calling
// test goes on.
void ExpectInOrder(const std::string& line, const std::vector<std::string>& pieces) {
  size_t at = 0;
  for (const std::string& piece : pieces) {
    size_t found = line.find(piece, at);
    ASSERT_NE(found, std::string::npos) << "\"" << piece << "\" in \"" << line << "\"";
    at = found + piece.size();
  }
}

// ---- show --------------------------------------------------------------------

TEST_F(DataReportTest, ShowPrintsEveryRecord) {
  WriteGoodInstallation();
  Run run = Tool({"show", dir_.string()});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const std::string& out = run.Out;
  ExpectInOrder(LineWith(out, "Bells"), {"Bells", "On"});
  ExpectInOrder(LineWith(out, "Sysop level"), {"Sysop level", "255"});
  ExpectInOrder(LineWith(out, "Turns per day"), {"Turns per day", "10"});
  ExpectInOrder(LineWith(out, "Data version"), {"Data version", "11"});
  ExpectInOrder(LineWith(out, "Created month"), {"Created month", "Jan"});
  ExpectInOrder(LineWith(out, "Last day"), {"Last day", "01/15/24"});
  ExpectInOrder(out, {"Today's high score", "12,345", "Dana Whitfield"});
  // The pieces run from one heading to the next, which pins the order of the sections as well as
  // that of the places.
  ExpectInOrder(out, {"Top ten", "data/HighScor.Dat", "1", "Dana Whitfield", "12,345", "2", "lee", "5,000", "10",
                      "No-One", "0", "Hall of fame"});
  ExpectInOrder(out, {"Hall of fame", "Mar", "Jan", "No-one", "Feb", "Dana Whitfield", "12,345", "Dec", "No-one"});
  ExpectInOrder(out, {"Players", "data/Zembrit.Dat", "2 players"});
  // The name also stands in the high score, top ten and hall sections, so the search begins at the
  // players heading to get the player's own line.
  ExpectInOrder(LineWith(out.substr(out.find("Players")), "Dana Whitfield"),
                {"0", "Dana Whitfield", "12,345", "100", "3 of 10", "25", "01/15/24"});
  ExpectInOrder(LineWith(out.substr(out.find("Players")), "lee"), {"1", "lee", "5,000", "0", "0 of 10", "30", "Never"});
}

TEST_F(DataReportTest, ShowsScoresAsTheyAreStored) {
  // A negative and a fractional score are damage to the check, but show prints them unrounded and
  // still succeeds. Fields not given here take the defaults of the stored player.
  Write("data/Zembrit.Dat", PlayerFileBytes({{0, "Broken", kMinusOne, kTwelveAndAHalf}}));
  Run run = Tool({"show", dir_.string()});
  ASSERT_EQ(run.Code, 0) << run.Err;
  ExpectInOrder(LineWith(run.Out, "Broken"), {"Broken", "-1", "12.5"});
}

TEST_F(DataReportTest, FindsTheFilesOfADosInstallationInAnyCase) {
  // Plain remove works only while the directory is empty, so this has to come before any file is
  // written.
  fs::remove(dir_ / "data");
  fs::create_directory(dir_ / "DATA");
  Write("DATA/ZEMBRIT.DAT", PlayerFileBytes({{0, "Dana Whitfield", k12345}}));
  Write("DATA/HIGHSCOR.DAT", TopTenBytes({{"Dana Whitfield", k12345}}));
  Write("DATA/stats.dat", StatsBytes(kGoodStats));
  Write("DATA/HallFame.DAT", HallBytes("Mar", {}));
  InstallationData data = ReadInstallation(dir_);
  // Shown keeps the spelling found on disk, not the usual one, so messages name a file the sysop
  // can find.
  EXPECT_EQ(data.PlayerFile.Shown, "DATA/ZEMBRIT.DAT");
  EXPECT_EQ(data.StatsFile.Shown, "DATA/stats.dat");
  ASSERT_EQ(data.Players.size(), 1u);
  EXPECT_EQ(data.Players[0].Name.Text(), "Dana Whitfield");
  // Fatal, because the lines below dereference these optional records.
  ASSERT_TRUE(data.HighScores && data.Stats && data.Champions);
  EXPECT_EQ(data.Stats->SysopLevel, 255);
  EXPECT_EQ(data.Champions->Month.Text(), "Mar");
  EXPECT_EQ(Tool({"check", dir_.string()}).Code, 0);
}

TEST_F(DataReportTest, MissingFilesAreShownAsMissing) {
  // The fixture has made an empty data directory and nothing else, so all four files are absent at
  // once.
  Run run = Tool({"show", dir_.string()});
  ASSERT_EQ(run.Code, 0) << run.Err;
  for (const char* file : {"Stats.Dat", "HighScor.Dat", "HallFame.Dat", "Zembrit.Dat"}) {
    EXPECT_NE(run.Out.find(std::string("data/") + file + " not found"), std::string::npos) << file;
  }
  nlohmann::json json = nlohmann::json::parse(Tool({"show", "--json", dir_.string()}).Out);
  EXPECT_TRUE(json["Files"]["Stats.Dat"].is_null());
  EXPECT_TRUE(json["Stats"].is_null());
  EXPECT_TRUE(json["HighScores"].is_null());
  EXPECT_TRUE(json["HallOfFame"].is_null());
  EXPECT_TRUE(json["Players"].is_null());
  EXPECT_EQ(Tool({"check", dir_.string()}).Code, 0) << "a new installation has no files yet";
}

TEST_F(DataReportTest, JsonHoldsEveryRecordWithScoresAsNumbers) {
  WriteGoodInstallation();
  Run run = Tool({"show", "--json", dir_.string()});
  ASSERT_EQ(run.Code, 0) << run.Err;
  nlohmann::json json = nlohmann::json::parse(run.Out);
  EXPECT_EQ(json["Files"]["Zembrit.Dat"]["Path"], "data/Zembrit.Dat");
  // A player record takes 162 bytes, so two of them make 324. The other tests of sizes and partial
  // records rest on the same number.
  EXPECT_EQ(json["Files"]["Zembrit.Dat"]["Size"], 2 * 162);
  EXPECT_EQ(json["Files"]["HallFame.Dat"]["Size"], 548);
  const auto& stats = json["Stats"];
  EXPECT_EQ(stats["BellsOn"], true);
  EXPECT_EQ(stats["SysopLevel"], 255);
  EXPECT_EQ(stats["TurnsPerDay"], 10);
  EXPECT_EQ(stats["DataVersion"], 11);
  EXPECT_EQ(stats["CreatedMonth"], "Jan");
  EXPECT_EQ(stats["LastDay"], "01/15/24");
  EXPECT_EQ(stats["TodayHighScore"], 12345);
  EXPECT_EQ(stats["TodayHighName"], "Dana Whitfield");

  // The table has a fixed ten places, so the unused ones are listed too instead of ending after
  // the two scores.
  ASSERT_EQ(json["HighScores"].size(), 10u);
  EXPECT_EQ(json["HighScores"][0]["Place"], 1);
  EXPECT_EQ(json["HighScores"][0]["Name"], "Dana Whitfield");
  EXPECT_TRUE(json["HighScores"][0]["Score"].is_number());
  EXPECT_EQ(json["HighScores"][0]["Score"], 12345);
  EXPECT_EQ(json["HighScores"][9]["Name"], "No-One");
  EXPECT_EQ(json["HighScores"][9]["Score"], 0);

  EXPECT_EQ(json["HallOfFame"]["Month"], "Mar");
  ASSERT_EQ(json["HallOfFame"]["Champions"].size(), 12u);
  EXPECT_EQ(json["HallOfFame"]["Champions"][1]["Month"], "Feb");
  EXPECT_EQ(json["HallOfFame"]["Champions"][1]["Name"], "Dana Whitfield");
  EXPECT_EQ(json["HallOfFame"]["Champions"][1]["Score"], 12345);
  EXPECT_EQ(json["HallOfFame"]["Champions"][11]["Name"], "No-one");

  ASSERT_EQ(json["Players"].size(), 2u);
  const auto& dana = json["Players"][0];
  EXPECT_EQ(dana["Position"], 0);
  EXPECT_EQ(dana["RecordIndex"], 0);
  EXPECT_EQ(dana["Name"], "Dana Whitfield");
  EXPECT_EQ(dana["TotalScore"], 12345);
  EXPECT_EQ(dana["TodayScore"], 100);
  EXPECT_EQ(dana["RoundsPlayed"], 3);
  EXPECT_EQ(dana["RoundsAllowed"], 10);
  EXPECT_EQ(dana["MinutesToday"], 25);
  EXPECT_EQ(dana["LastPlayed"], "01/15/24");
  EXPECT_EQ(json["Players"][1]["TotalScore"], 5000);
}

TEST_F(DataReportTest, JsonKeepsScoresThatAreNotWhole) {
  // The same damaged record as in the text test: JSON must carry -1 and 12.5 as numbers, neither
  // cut to whole numbers nor turned into text.
  Write("data/Zembrit.Dat", PlayerFileBytes({{0, "Broken", kMinusOne, kTwelveAndAHalf}}));
  nlohmann::json json = nlohmann::json::parse(Tool({"show", "--json", dir_.string()}).Out);
  EXPECT_EQ(json["Players"][0]["TotalScore"], -1);
  EXPECT_EQ(json["Players"][0]["TodayScore"], 12.5);
}

// Names come from boards and copied files: code page 437 letters show as
// themselves, control bytes as their PC glyphs, never as controls.
TEST_F(DataReportTest, TextsAreShownAsTheirGlyphsAndNeverAsControls) {
  // In code page 437 byte 0x82 is an accented e, 0x1B a left arrow and 0x07 a bullet. The escape
  // byte followed by [2J would clear a terminal if it were printed raw; the quote and backslash
  // test the JSON escaping.
  Write("data/Zembrit.Dat", PlayerFileBytes({{0, "Jos\x82 \x1b[2J\"q\\\x07"}}));
  Run text = Tool({"show", dir_.string()});
  Run json = Tool({"show", "--json", dir_.string()});
  for (const Run* run : {&text, &json}) {
    ASSERT_EQ(run->Code, 0) << run->Err;
    // The cast matters where char is signed: the bytes of UTF-8 letters would be negative there
    // and count as controls. Line breaks are allowed, as both outputs have lines.
    EXPECT_EQ(std::count_if(run->Out.begin(), run->Out.end(),
                            [](char c) { return (static_cast<uint8_t>(c) < 0x20 && c != '\n') || c == 0x7F; }),
              0);
  }
  EXPECT_NE(text.Out.find("Jos\u00e9 \u2190[2J\"q\\\u2022"), std::string::npos) << text.Out;
  // Compared after parsing, since the raw JSON holds the quote and the backslash in escaped form.
  nlohmann::json parsed = nlohmann::json::parse(json.Out);
  EXPECT_EQ(parsed["Players"][0]["Name"], "Jos\u00e9 \u2190[2J\"q\\\u2022");
}

TEST_F(DataReportTest, ReadsTheLengthByteAsTheCapacityAtMost) {
  // The final 200 overrides the name's length byte, while the field has room for 30 characters.
  // Trusting the byte would read 170 bytes past the name into other fields and beyond the 162-byte
  // record.
  Write("data/Zembrit.Dat", PlayerFileBytes({{0, std::string(30, 'A'), kZero, kZero, 0, 10, 30, "Never", 0, 200}}));
  InstallationData data = ReadInstallation(dir_);
  ASSERT_EQ(data.Players.size(), 1u);
  EXPECT_EQ(data.Players[0].Name.Text(), std::string(30, 'A'));
  EXPECT_EQ(Tool({"show", dir_.string()}).Code, 0);
}

// ---- check -------------------------------------------------------------------

TEST_F(DataReportTest, CheckFindsNothingInAConsistentInstallation) {
  WriteGoodInstallation();
  Run run = Tool({"check", dir_.string()});
  EXPECT_EQ(run.Code, 0) << run.Out;
  EXPECT_NE(run.Out.find("No problems found"), std::string::npos);
}

using Line = std::vector<std::string>;  // pieces of one line, in order
// A piece of a line that stands for the installation's own path.
const std::string kInstallation = "<installation>";

// What show does with the damage: it shows what it can read, and stops with
// a message where the data directory or a data file is not one.
enum class Show { Works, Stops };

// A data directory damaged in one way, and what check says of it.
struct Damage {
  // Becomes part of the test's name, so it must be unique and made of letters and digits only.
  const char* Name;
  // A plain function pointer, so the lambdas in the table cannot capture; all they get is the path
  // of the data directory. It returns void, which lets a lambda use ASSERT macros.
  void (*Apply)(const fs::path& data);
  std::vector<Line> Reported;  // none: check finds nothing
  Show Shows = Show::Works;
  std::vector<std::string> ReadOnly = {};  // entries below the installation this user cannot write
};

// Found by the test framework through the argument's type; without it a failing case would be
// printed as raw bytes.
void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.Name; }

// Adds the damage as a parameter to the same fixture, so each case gets its own scratch
// installation.
class CheckTest : public DataReportTest, public ::testing::WithParamInterface<Damage> {};

// Some line of the text holds the pieces in this order.
bool HasLine(const std::string& text, const std::vector<std::string>& pieces) {
  // Unlike LineWith, this tries each line until one holds all the pieces, so an earlier line with
  // only the first piece does no harm.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    size_t at = 0;
    bool all = true;
    for (const std::string& piece : pieces) {
      size_t found = line.find(piece, at);
      all = all && found != std::string::npos;
      if (!all) break;
      at = found + piece.size();
    }
    if (all) return true;
  }
  return false;
}

// Each case changes the consistent installation, and one that writes a file replaces it whole. The
// lambdas run inside the test, not when the table is built.
const Damage kDamages[] = {
    {"PartialPlayerRecord",
     [](const fs::path& data) {
       // Three records make 486 bytes; growing the file to 500 leaves 14 bytes of a fourth, the
       // remainder the message must give.
       Bytes file = PlayerFileBytes({{0, "Dana Whitfield"}, {1, "lee"}, {2, "Mo"}});
       file.resize(500);
       Spit(data / "Zembrit.Dat", file);
     },
     {{"data/Zembrit.Dat", "500 bytes", "not a multiple", "162", "14 bytes"}}},
    {"IndexOffItsPosition",
     [](const fs::path& data) {
       Spit(data / "Zembrit.Dat", PlayerFileBytes({{0, "Dana Whitfield"}, {5, "lee"}}));
     },
     {{"data/Zembrit.Dat record 1", "RecordIndex is 5", "position 1"}}},
    {"NegativeIndex",
     [](const fs::path& data) {
       Spit(data / "Zembrit.Dat", PlayerFileBytes({{-1, "Dana"}}));
     },
     {{"record 0", "RecordIndex is -1", "position 0"}}},
    {"NameLengthOverCapacity",
     [](const fs::path& data) {
       Spit(data / "Zembrit.Dat", PlayerFileBytes({{0, "Dana", kZero, kZero, 0, 10, 30, "Never", 0, 40}}));
     },
     {{"record 0", "Name", "length byte of 40", "capacity of 30"}}},
    {"LastPlayedLengthOverCapacity",
     [](const fs::path& data) {
       // The 9 stands one place after the name's length byte and sets that of LastPlayed, one
       // above its capacity of 8.
       Spit(data / "Zembrit.Dat", PlayerFileBytes({{0, "Dana", kZero, kZero, 0, 10, 30, "01/15/24", 0, -1, 9}}));
     },
     {{"record 0", "LastPlayed", "length byte of 9", "capacity of 8"}}},
    {"NegativeTotalScore",
     [](const fs::path& data) {
       Spit(data / "Zembrit.Dat", PlayerFileBytes({{0, "Dana", kMinusOne}}));
     },
     {{"record 0", "TotalScore", "negative", "-1"}}},
    {"TodayScoreNotWhole",
     [](const fs::path& data) {
       Spit(data / "Zembrit.Dat", PlayerFileBytes({{0, "Dana", kZero, kTwelveAndAHalf}}));
     },
     {{"record 0", "TodayScore", "not a whole number", "12.5"}}},
    {"SameNameInAnotherCase",
     [](const fs::path& data) {
       // Names are compared without regard to case. The report belongs to the later record and
       // points back to the earlier one.
       Spit(data / "Zembrit.Dat", PlayerFileBytes({{0, "Dana Whitfield"}, {1, "lee"}, {2, "DANA whitfield"}}));
     },
     {{"record 2", "DANA whitfield", "record 0", "Dana Whitfield"}}},
    {"SameFirstThirtyCharacters",
     [](const fs::path& data) {
       // The second one's length byte says 40: it reads as its first 30.
       Spit(data / "Zembrit.Dat",
            PlayerFileBytes(
                {{0, std::string(30, 'x')}, {1, std::string(30, 'X'), kZero, kZero, 0, 10, 30, "Never", 0, 40}}));
     },
     {{"record 1", "also record 0"}}},
    {"TopTenNameOverCapacity",
     [](const fs::path& data) {
       Bytes table = TopTenBytes({{"Dana", k100}});
       // The names stand first in the table, 31 bytes apart: a length byte and 30 characters.
       // Offset 93 is therefore the length byte of the fourth name, and 31 is one over its
       // capacity.
       table[31 * 3] = 31;
       Spit(data / "HighScor.Dat", table);
     },
     {{"data/HighScor.Dat place 4", "Name", "length byte of 31"}}},
    {"TopTenNegativeScore",
     [](const fs::path& data) {
       Spit(data / "HighScor.Dat", TopTenBytes({{"Dana", kMinusOne}}));
     },
     {{"data/HighScor.Dat place 1", "Score", "negative"}}},
    {"TopTenWithoutAWholeRecord",
     [](const fs::path& data) { Spit(data / "HighScor.Dat", {}); },
     {{"data/HighScor.Dat", "no whole record", "0 bytes", "rebuilds the top ten from the players"}}},
    {"TopTenPartialRecord",
     [](const fs::path& data) {
       Bytes table = TopTenBytes({});
       // The whole table takes 470 bytes, so 30 bytes are left over behind a record that is
       // complete.
       table.resize(500);
       Spit(data / "HighScor.Dat", table);
     },
     {{"data/HighScor.Dat", "500 bytes", "not a multiple", "470"}}},
    {"StatsLastDayOverCapacity",
     [](const fs::path& data) {
       StoredStats stats = kGoodStats;
       // Overrides only the length byte; the stored day itself stays as in the good settings.
       stats.LastDayLength = 11;
       Spit(data / "Stats.Dat", StatsBytes(stats));
     },
     {{"data/Stats.Dat", "LastDay", "length byte of 11", "capacity of 10"}}},
    {"StatsHighScoreNotWhole",
     [](const fs::path& data) {
       StoredStats stats = kGoodStats;
       stats.HighScore = kAHalf;
       Spit(data / "Stats.Dat", StatsBytes(stats));
     },
     {{"data/Stats.Dat", "TodayHighScore", "not a whole number", "0.5"}}},
    {"StatsTwoRecords",
     [](const fs::path& data) {
       Bytes stats = StatsBytes(kGoodStats);
       Bytes twice = stats;
       // Twice the size is an exact multiple of the record, so a check of the remainder alone
       // would miss it.
       twice.insert(twice.end(), stats.begin(), stats.end());
       Spit(data / "Stats.Dat", twice);
     },
     {{"data/Stats.Dat", "holds 2 records"}}},
    {"HallMonthOverCapacity",
     [](const fs::path& data) { Spit(data / "HallFame.Dat", HallBytes("Mar", {}, 0, 4)); },
     {{"data/HallFame.Dat", "Month", "length byte of 4", "capacity of 3"}}},
    {"HallNegativeScore",
     [](const fs::path& data) {
       Spit(data / "HallFame.Dat", HallBytes("Mar", {{7, {"Dana", kMinusOne}}}));
     },
     {{"data/HallFame.Dat Jul", "Score", "negative"}}},
    {"TwoSpellingsOfOneFile",
     [](const fs::path& data) {
       // The good installation already holds Zembrit.Dat, so on a case-sensitive file system both
       // now exist. The report must name the one that is read and the one that is not.
       Spit(data / "ZEMBRIT.DAT", PlayerFileBytes({{0, "Dana Whitfield"}}));
     },
     {{"data/ZEMBRIT.DAT", "another spelling", "data/Zembrit.Dat"}}},

    // What the game takes in its stride.
    {"EmptyPlayerFile", [](const fs::path& data) { Spit(data / "Zembrit.Dat", {}); }, {}},
    {"NewInstallationWithoutFiles",
     [](const fs::path& data) {
       for (const char* name : {"Zembrit.Dat", "HighScor.Dat", "Stats.Dat", "HallFame.Dat"}) fs::remove(data / name);
     },
     {}},
    {"PlayerFileLinkedToAFile",
     [](const fs::path& data) {
       // The link's target is resolved from the directory the link is in, so ../players.bin means
       // the file moved beside data. A link to a regular file is as good as the file.
       fs::rename(data / "Zembrit.Dat", data.parent_path() / "players.bin");
       fs::create_symlink("../players.bin", data / "Zembrit.Dat");
     },
     {}},
    {"NamesLikeATornTail",
     [](const fs::path& data) {
       // Each name misses the pattern in one way: suffix in capitals, no number, a dash without a
       // number after it, a missing dot, or another file's name. The suffix must be lower case,
       // though the file name before it may be in any case.
       for (const char* name :
            {"Zembrit.Dat.324.TORN", "Zembrit.Dat.x.torn", "Zembrit.Dat.324-.torn", "Zembrit.Dat..torn",
             "Zembrit.Dat.-2.torn", "Zembrit.Dat.torn", "Zembrit.Dat324.torn", "Stats.Dat.0.torn"}) {
         Spit(data / name, "x");
       }
       // This name fits the pattern, but a directory is not a tail set aside.
       fs::create_directory(data / "Zembrit.Dat.0.torn");
     },
     {}},

    // The torn tails the game set aside, for the sysop to look at.
    {"TornTailSetAside",
     [](const fs::path& data) { Spit(data / "Zembrit.Dat.324.torn", Bytes(57, 'x')); },
     {{"data/Zembrit.Dat.324.torn: 57 bytes set aside from a torn player file"}}},
    {"EveryTornTailSetAside",
     [](const fs::path& data) {
       // Covers a number alone, a number with a counter behind a dash, and another spelling of the
       // player file. All three must be listed, not just the first.
       Spit(data / "Zembrit.Dat.324.torn", Bytes(57, 'x'));
       Spit(data / "Zembrit.Dat.324-2.torn", Bytes(10, 'y'));
       Spit(data / "ZEMBRIT.DAT.0.torn", Bytes(100, 'z'));
     },
     {{"data/Zembrit.Dat.324.torn: 57 bytes set aside"},
      {"data/Zembrit.Dat.324-2.torn: 10 bytes set aside"},
      {"data/ZEMBRIT.DAT.0.torn: 100 bytes set aside"}}},

    // Files of one record that hold less: the game makes new ones.
    {"TopTenCutShort",
     [](const fs::path& data) { Spit(data / "HighScor.Dat", TopTenBytes({}).substr(0, 469)); },
     {{"data/HighScor.Dat", "no whole record", "469 bytes", "rebuilds the top ten"}}},
    {"StatsWithoutAWholeRecord",
     [](const fs::path& data) { Spit(data / "Stats.Dat", StatsBytes(kGoodStats).substr(0, 390)); },
     {{"data/Stats.Dat", "no whole record", "390 bytes", "losing the sysop's settings and the day's high score"}}},
    {"HallWithoutAWholeRecord",
     [](const fs::path& data) { Spit(data / "HallFame.Dat", {}); },
     {{"data/HallFame.Dat", "no whole record", "0 bytes", "losing the champions"}}},

    // Something else where the game wants a directory or a file.
    {"DataDirectoryIsAFile",
     [](const fs::path& data) {
       // The directory holds the four good files, so it has to be removed with its contents before
       // a file can take its name.
       fs::remove_all(data);
       Spit(data, "x");
     },
     {{"data: a file where the data directory should be"}},
     Show::Stops},
    {"DataDirectoryIsALinkToNothing",
     [](const fs::path& data) {
       fs::remove_all(data);
       // The target does not exist, so the entry is there but leads nowhere. The message differs
       // from the one for a missing data directory and gives the link's target in parentheses.
       fs::create_directory_symlink("gone", data);
     },
     {{"data: a link to nothing (gone) where the data directory should be"}},
     Show::Stops},
    {"TwoSpellingsOfTheDataDirectory",
     [](const fs::path& data) { fs::create_directory(data.parent_path() / "DATA"); },
     {{"DATA: another spelling of data, which is the one read here"}}},
    {"PlayerFileIsADirectory",
     [](const fs::path& data) {
       fs::remove(data / "Zembrit.Dat");
       fs::create_directory(data / "Zembrit.Dat");
     },
     {{"data/Zembrit.Dat: a directory where the player file should be"}},
     Show::Stops},
    {"StatsIsAFifo",
     [](const fs::path& data) {
       fs::remove(data / "Stats.Dat");
       // Opening a FIFO for reading waits until someone writes to it, so the tool has to look at
       // the entry's type before opening it, or this case would hang.
       ASSERT_EQ(mkfifo((data / "Stats.Dat").c_str(), 0644), 0);
     },
     {{"data/Stats.Dat: a FIFO where the stats file should be"}},
     Show::Stops},
    {"HallIsALinkToADevice",
     [](const fs::path& data) {
       fs::remove(data / "HallFame.Dat");
       // Reading /dev/zero never reaches an end. The type must be judged through the link, before
       // any attempt to read the whole file.
       fs::create_symlink("/dev/zero", data / "HallFame.Dat");
     },
     {{"data/HallFame.Dat: a link to a character device (/dev/zero) where the hall-of-fame file should be"}},
     Show::Stops},
    {"TopTenIsALinkToADirectory",
     [](const fs::path& data) {
       fs::remove(data / "HighScor.Dat");
       // The dot is resolved from the link's place, so the link leads to the data directory
       // itself.
       fs::create_directory_symlink(".", data / "HighScor.Dat");
     },
     {{"data/HighScor.Dat: a link to a directory (.)"}},
     Show::Stops},
    {"BulletinIsADirectory",
     [](const fs::path& data) { fs::create_directory(data.parent_path() / "ZMB_TOP.ANS"); },
     {{"ZMB_TOP.ANS: a directory where the bulletin should be"}}},

    // Entries the user running the game may not write.
    {"InstallationNotWritable",
     [](const fs::path&) {},
     {{kInstallation, ": cannot be written by this user"}},
     Show::Works,
     {"."}},
    {"DataDirectoryNotWritable",
     [](const fs::path&) {},
     {{"data: cannot be written by this user"}},
     Show::Works,
     {"data"}},
    {"PlayerFileNotWritable",
     [](const fs::path&) {},
     {{"data/Zembrit.Dat: cannot be written by this user"}},
     Show::Works,
     {"data/Zembrit.Dat"}},
    {"HallNotWritable",
     [](const fs::path&) {},
     {{"data/HallFame.Dat: cannot be written"}},
     Show::Works,
     {"data/HallFame.Dat"}},
};

TEST_P(CheckTest, ReportsWhatIsWrong) {
  const Damage& damage = GetParam();
  // The order counts: the damage is applied to a complete installation, and most cases rely on the
  // files they do not touch being good.
  WriteGoodInstallation();
  damage.Apply(dir_ / "data");
  readOnly_ = damage.ReadOnly;
  Run run = Tool({"check", dir_.string()});
  EXPECT_EQ(run.Err, "");
  // Taken by value, because the placeholder is replaced in the copy while the table stays as it
  // is. The scratch path is not known when the table is built.
  for (Line line : damage.Reported) {
    std::replace(line.begin(), line.end(), kInstallation, dir_.string());
    EXPECT_TRUE(HasLine(run.Out, line)) << testing::PrintToString(line) << " in\n" << run.Out;
  }
  if (damage.Reported.empty()) {
    EXPECT_EQ(run.Code, 0);
    // Compared whole, so any extra line fails a case that should be harmless. For damaged cases
    // further problems may appear beside the expected ones.
    EXPECT_EQ(run.Out, "No problems found.\n");
  } else {
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Out.find("found."), std::string::npos) << run.Out;
  }
  // Show runs on the same damage. Read-only entries and bad values do not stop it; an entry of the
  // wrong kind does, with code 2.
  Run show = Tool({"show", dir_.string()});
  EXPECT_EQ(show.Code, damage.Shows == Show::Works ? 0 : 2) << show.Err;
}

INSTANTIATE_TEST_SUITE_P(Damages, CheckTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DataReportTest, CheckReportsEveryProblemItFinds) {
  // Record 0 has a wrong index and a negative total; record 1 has a fractional score and repeats
  // the name in another case. Its index of 1 is right, which the last expectation uses.
  Write("data/Zembrit.Dat", PlayerFileBytes({{3, "Dana", kMinusOne}, {1, "dana", kZero, kTwelveAndAHalf}}));
  std::vector<std::string> problems = CheckInstallation(ReadInstallation(dir_), Writable());
  // Both texts must be in the same problem, so a match spread over two messages does not count.
  auto reported = [&](std::string_view a, std::string_view b) {
    return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
      return p.find(a) != std::string::npos && p.find(b) != std::string::npos;
    });
  };
  EXPECT_TRUE(reported("record 0", "RecordIndex is 3"));
  EXPECT_TRUE(reported("record 0", "TotalScore is negative"));
  EXPECT_TRUE(reported("record 1", "TodayScore is not a whole number"));
  EXPECT_TRUE(reported("record 1", "also record 0"));
  EXPECT_FALSE(reported("record 1", "RecordIndex"));
}

// ---- Damaged files of every shape --------------------------------------------

TEST_F(DataReportTest, ReadsEveryLengthOfThePlayerFile) {
  // The indexes fit and the names differ, so a partial record at the end is the only thing the
  // check can find at any length.
  Bytes full = PlayerFileBytes({{0, "Dana Whitfield", k12345}, {1, "lee", k100}});
  for (size_t length = 0; length <= full.size(); ++length) {
    Write("data/Zembrit.Dat", Bytes(full.begin(), full.begin() + static_cast<long>(length)));
    InstallationData data = ReadInstallation(dir_);
    // Only whole records are read: 200 bytes give one player and 38 bytes left over, so check
    // returns 1. At 0, 162 and 324 bytes nothing is left over and it returns 0.
    EXPECT_EQ(data.Players.size(), length / 162) << length;
    bool partial = length % 162 != 0;
    EXPECT_EQ(Tool({"check", dir_.string()}).Code, partial ? 1 : 0) << length;
  }
}

TEST_F(DataReportTest, EveryFlippedByteIsShownOrReportedWithoutFault) {
  WriteGoodInstallation();
  for (const char* name : {"Zembrit.Dat", "HighScor.Dat", "Stats.Dat", "HallFame.Dat"}) {
    fs::path path = dir_ / "data" / name;
    std::ifstream in(path, std::ios::binary);
    Bytes original((std::istreambuf_iterator<char>(in)), {});
    in.close();
    for (size_t i = 0; i < original.size(); ++i) {
      // Starts from the original each time, so exactly one byte is wrong in each round.
      Bytes flipped = original;
      // Turns over all eight bits, so a zero byte becomes 255; a length byte of 3 becomes 252, far
      // over any capacity.
      flipped[i] ^= 0xFF;
      Spit(path, flipped);
      InstallationData data = ReadInstallation(dir_);
      std::string text = ShowText(data);
      // Tests only that the text is valid JSON; accept returns false on bad input instead of
      // throwing.
      EXPECT_TRUE(nlohmann::json::accept(ShowJson(data))) << name << " byte " << i;
      // What it reports depends on the byte, so the result is dropped; the call only has to
      // return.
      static_cast<void>(CheckInstallation(data, Writable()));
      ASSERT_EQ(text.find('\x1b'), std::string::npos) << name << " byte " << i;
    }
    // Puts the good file back, or its last flipped byte would still be there while the next file
    // is tested.
    Spit(path, original);
  }
}

// ---- Reading only ------------------------------------------------------------

TEST_F(DataReportTest, NeitherCommandChangesOrCreatesAnything) {
  WriteGoodInstallation();
  Write("data/busy.$$$", {'B', 'U', 'S', 'Y', '\r', '\n'});  // another node's lock: neither waited for nor touched
  // Taken after the lock file is written, so removing or changing the lock would show up in the
  // comparison below.
  auto before = Snapshot();
  EXPECT_EQ(Tool({"show", dir_.string()}).Code, 0);
  EXPECT_EQ(Tool({"show", "--json", dir_.string()}).Code, 0);
  EXPECT_EQ(Tool({"check", dir_.string()}).Code, 0);
  EXPECT_EQ(Snapshot(), before);
}

// ---- Usage and unreadable directories ----------------------------------------

TEST_F(DataReportTest, UsageErrorsExitWithTwo) {
  // No command, an unknown one, too many directories, an option the command does not take, an
  // unknown option, and an option without a command. The messages go to standard error, so
  // standard output stays empty for a script.
  const std::vector<std::vector<std::string>> cases = {
      {}, {"frobnicate"}, {"show", "a", "b"}, {"check", "--json"}, {"show", "--bogus"}, {"--json"},
  };
  for (const auto& args : cases) {
    Run run = Tool(args);
    EXPECT_EQ(run.Code, 2) << testing::PrintToString(args);
    EXPECT_NE(run.Err.find("Usage: zembrit-data"), std::string::npos);
    EXPECT_EQ(run.Out, "");
  }
  // Help that was asked for is not an error: the same usage text goes to standard output with code
  // 0.
  Run help = Tool({"--help"});
  EXPECT_EQ(help.Code, 0);
  EXPECT_NE(help.Out.find("Usage: zembrit-data"), std::string::npos);
}

TEST_F(DataReportTest, UnreadableInstallationsExitWithTwoAndSayWhy) {
  fs::create_directories(dir_ / "nodata");
  // The temporary stream is destroyed at the end of the statement, which writes and closes the
  // file before the tool looks at it.
  std::ofstream(dir_ / "plainfile") << "x";
  // Makes the parents too, and a directory where the stats file belongs.
  fs::create_directories(dir_ / "statsdir" / "data" / "Stats.Dat");
  struct Case {
    fs::path Directory;
    std::string Says;
    // Both commands unless a case names its own; the last one leaves out check, which lists that
    // entry as a problem instead of stopping.
    std::vector<std::string> Commands = {"show", "check"};
  };
  const Case cases[] = {
      {dir_ / "missing", "no such directory"},
      {dir_ / "plainfile", "is not a directory"},
      {dir_ / "nodata", "holds no data directory"},
      {dir_ / "statsdir", "Stats.Dat is not a file", {"show"}},  // check reports it, as its table shows
  };
  for (const Case& c : cases) {
    for (const std::string& command : c.Commands) {
      Run run = Tool({command, c.Directory.string()});
      EXPECT_EQ(run.Code, 2) << command << " " << c.Directory;
      EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
      EXPECT_EQ(run.Out, "");
    }
  }
}

// ---- The built program ---------------------------------------------------------

class DataToolProcessTest : public DataReportTest {
 protected:
  // Runs the binary in a directory, its output collected beside the installation.
  // `runAs` goes before the program: a command that runs it as another user.
  Run Program(const std::string& arguments, const fs::path& workingDirectory, const std::string& runAs = "") {
    // Placed beside the installation, not inside it, so a snapshot taken before and after a run
    // does not see them.
    fs::path out = dir_.string() + ".out";
    fs::path err = dir_.string() + ".err";
    // The single quotes keep spaces in paths together, so a path must not contain a single quote
    // itself. The prefix applies to the program alone: the shell changes directory and opens the
    // output files as the current user.
    std::string command = "cd '" + workingDirectory.string() + "' && " + runAs + "'" + ZEMBRIT_DATA_BINARY + "' " +
                          arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    int status = std::system(command.c_str());
    // system returns a wait status, not an exit code. A shell that did not end normally gives -1,
    // which matches none of the expected codes.
    Run run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(err)};
    fs::remove(out);
    fs::remove(err);
    return run;
  }
  static std::string Read(const fs::path& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(DataToolProcessTest, ShowsChecksAndFailsAsTheSysopSeesIt) {
  WriteGoodInstallation();
  auto before = Snapshot();

  Run show = Program("show", dir_);  // the current directory by default
  EXPECT_EQ(show.Code, 0) << show.Err;
  EXPECT_NE(show.Out.find("Dana Whitfield"), std::string::npos);

  // Run from the root directory, so the installation can only come from the argument.
  Run json = Program("show --json '" + dir_.string() + "'", "/");
  ASSERT_EQ(json.Code, 0) << json.Err;
  EXPECT_EQ(nlohmann::json::parse(json.Out)["Players"][1]["Name"], "lee");

  EXPECT_EQ(Program("check", dir_).Code, 0);
  EXPECT_EQ(Snapshot(), before);

  // Replaces the player file only after the snapshot comparison, as this changes the installation
  // on purpose. The second record says 0 but stands at position 1.
  Write("data/Zembrit.Dat", PlayerFileBytes({{0, "Dana Whitfield"}, {0, "lee"}}));
  Run check = Program("check", dir_);
  EXPECT_EQ(check.Code, 1);
  EXPECT_NE(check.Out.find("RecordIndex is 0 but the record is at position 1"), std::string::npos) << check.Out;

  Run missing = Program("show '" + (dir_ / "nowhere").string() + "'", "/");
  EXPECT_EQ(missing.Code, 2);
  EXPECT_NE(missing.Err.find("no such directory"), std::string::npos);
  EXPECT_EQ(missing.Out, "");

  // Without arguments even the built program stops with a usage error; the current directory is a
  // default only once a command is given.
  EXPECT_EQ(Program("", "/").Code, 2);
}

// The system's own answer to whether the user may write. Root may write
// anything, so as root the program runs as an unprivileged user.
TEST_F(DataToolProcessTest, EntriesThisUserCannotWriteAreReported) {
  // Ends in a space so that it can be put straight before a command.
  const std::string kNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  std::string runAs;
  if (geteuid() == 0) {
    // Tries the change of user with a harmless command first. Where it is missing or not permitted
    // the test is skipped, since root's own answer would prove nothing.
    if (std::system((kNobody + "true 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "root cannot become another user here";
    runAs = kNobody;
  }
  WriteGoodInstallation();
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(dir_ / "data" / "Zembrit.Dat", readOnly);
  // The execute bits stay on: without them the directory could not be entered, and the files in it
  // would be out of reach instead of merely read-only.
  fs::permissions(dir_ / "data", readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  Run check = Program("check '" + dir_.string() + "'", "/", runAs);
  // Gives the owner write permission back before the results are judged, because entries in a
  // directory can only be removed while it is writable. The read-only file needs no such change.
  fs::permissions(dir_ / "data", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(check.Code, 1) << check.Out << check.Err;
  // The two lines are looked for among whatever else is reported, as another user may be unable to
  // write further entries too.
  EXPECT_TRUE(HasLine(check.Out, {"data: cannot be written by this user"})) << check.Out;
  EXPECT_TRUE(HasLine(check.Out, {"data/Zembrit.Dat: cannot be written by this user"})) << check.Out;
}

}  // namespace
}  // namespace records
