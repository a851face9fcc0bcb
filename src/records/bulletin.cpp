#include "records/bulletin.h"

#include <array>
#include <span>
#include <string_view>

#include "door/door_output.h"
#include "records/data_files.h"
#include "records/high_scores.h"
#include "screen/console.h"
#include "screen/notice_box.h"
#include "util/text_format.h"

namespace records {

namespace {

// The picture's bytes are code page 437 and ANSI: \x1b is ESC, \xDC the
// lower half block, \xDD the left half, \xDB the full block, \xDE the right
// half, \xDF the upper half, \xC4 \xDA \xBF \xB3 \xC0 \xD9 the thin box lines.
struct Piece {
  int Count;
  std::string_view Text;
};
using Line = std::span<const Piece>;

constexpr std::string_view kLowerHalf = "\xDC";
constexpr std::string_view kFullBlock = "\xDB";
constexpr std::string_view kHorizontal = "\xC4";
constexpr std::string_view kBlank = " ";

// The title box: lines 2, 4, 6, 8 and 10 end with a cursor up, so each is
// continued on its own screen row by the line after it.
constexpr Piece kLine1[] = {{1, "\x1b[7C\x1b[0;1;30;47m "}, {57, kLowerHalf}, {1, " \x1b[40m"}};
constexpr Piece kLine2[] = {
    {1, "\x1b[0;1m\x1b[7C\x1b[0;1;30;47m \xDD\x1b[0;1;34;47m"}, {55, kFullBlock}, {1, "\x1b[40m\x1b[A"}};
constexpr Piece kLine3[] = {{1, "\x1b[64C\x1b[0;1;30;47m\xDE \x1b[40m"}};
constexpr Piece kLine4[] = {{1, "\x1b[0;1m\x1b[7C\x1b[0;1;30;47m \xDD\x1b[0;1;34;47m\xDB\xDB \x1b[0;1;47m\xDA"},
                            {43, kHorizontal},
                            {1, "\x1b[40m\x1b[A"}};
constexpr Piece kLine5[] = {{1, "\x1b[56C\x1b[47m"},
                            {4, kHorizontal},
                            {1, "\x1b[0;30;47m\xBF \x1b[0;1;34;47m\xDB\xDB\x1b[0;1;30;47m\xDE \x1b[40m"}};
constexpr Piece kLine6[] = {{1, "\x1b[0;1m\x1b[7C\x1b[0;1;30;47m \xDD\x1b[0;1;34;47m\xDB\xDB \x1b[0;1;47m\xB3"},
                            {13, kBlank},
                            {1, "\x1b[0;1;30;47m  Zembrit!  Top Te\x1b[40m\x1b[A"}};
constexpr Piece kLine7[] = {
    {1, "\x1b[44C\x1b[47mn"},
    {15, kBlank},
    {1, "\x1b[0;30;47m\xB3 \x1b[0;1;34;44m\x1b[0;1;34;44m \x1b[0;1;34;47m\xDB\x1b[0;1;30;47m\xDE \x1b[40m"}};
constexpr Piece kLine8[] = {
    {1, "\x1b[0;1m\x1b[7C\x1b[0;1;30;47m \xDD\x1b[0;1;34;47m\xDB\xDB \x1b[0;1;47m\xC0\x1b[0;30;47m"},
    {33, kHorizontal},
    {1, "\x1b[40m\x1b[A"}};
constexpr Piece kLine9[] = {{1, "\x1b[46C\x1b[47m"},
                            {14, kHorizontal},
                            {1, "\xD9 \x1b[0;1;34;44m\x1b[0;1;34;44m \x1b[0;1;34;47m\xDB\x1b[0;1;30;47m\xDE \x1b[40m"}};
constexpr Piece kLine10[] = {{1, "\x1b[0;1m\x1b[7C\x1b[0;1;30;47m \xDD\x1b[0;1;34;47m"},
                             {5, kFullBlock},
                             {1, "\x1b[0;1;34;44m"},
                             {39, kLowerHalf},
                             {1, "\x1b[40m\x1b[A"}};
constexpr Piece kLine11[] = {
    {1, "\x1b[53C\x1b[44m"}, {10, kLowerHalf}, {1, "\x1b[0;1;34;47m\xDB\x1b[0;1;30;47m\xDE \x1b[40m\x1b[0m"}};

// The list panel around the places.
constexpr Piece kPanelTop[] = {
    {7, kBlank}, {1, "\x1b[47m \x1b[40m"}, {57, "\x1b[0;1;30;47m\xDC\x1b[40m"}, {1, "\x1b[47m \x1b[40m"}};
constexpr Piece kPanelEmptyRow[] = {{7, kBlank},
                                    {1, "\x1b[47m \x1b[40m\x1b[0;1;30;47m\xDD\x1b[40m"},
                                    {54, kBlank},
                                    {1, " \x1b[0;1;30;47m\xDE\x1b[40m\x1b[47m \x1b[40m"}};
constexpr Piece kPanelBottom[] = {{7, kBlank},
                                  {1, "\x1b[47m \x1b[40m"},
                                  {57, "\x1b[0;1;30;47m\xDF\x1b[40m"},
                                  {1, "\x1b[47m \x1b[40m\x1b[0m\x1b[255D"}};

constexpr Line kHeadLines[] = {kLine1, kLine2, kLine3,  kLine4,  kLine5,    kLine6,        kLine7,
                               kLine8, kLine9, kLine10, kLine11, kPanelTop, kPanelEmptyRow};
constexpr Line kTailLines[] = {kPanelEmptyRow, kPanelBottom};

// A place line, piece by piece; the number and the name's colour are the
// place's own.
struct PlaceStyle {
  std::string_view Number;
  std::string_view NameColor;
};
constexpr std::string_view kFirstColor = "\x1b[0;1;29m";
constexpr std::string_view kOtherColor = "\x1b[0;1;34m";
constexpr std::array<PlaceStyle, 10> kPlaces = {{
    {"  \x1b[0;1m1 ", kFirstColor},
    {"  \x1b[0;1m2 ", kOtherColor},
    {"  \x1b[0;1m3 ", kOtherColor},
    {"  \x1b[0;1m4 ", kOtherColor},
    {"  \x1b[0;1m5 ", kOtherColor},
    {"  \x1b[0;1m6 ", kOtherColor},
    {"  \x1b[0;1m7 ", kOtherColor},
    {"  \x1b[0;1m8 ", kOtherColor},
    {"  \x1b[0;1m9 ", kOtherColor},
    {" \x1b[0;1m10 ", kOtherColor},
}};
constexpr std::string_view kPlaceLeftEdge = "       \x1b[47m \x1b[40m\x1b[0;1;30;47m\xDD\x1b[40m";
constexpr std::string_view kDollar = "\x1b[0;1;33m $ ";
constexpr std::string_view kPlaceRightEdge = "  \x1b[0;1;30;47m\xDE\x1b[40m\x1b[47m \x1b[40m";
constexpr size_t kNameWidth = 29;
constexpr int kScoreWidth = 16;

constexpr std::string_view kLineEnd = "\r\n";

void AppendLine(std::string& out, Line line) {
  for (const Piece& piece : line) {
    for (int i = 0; i < piece.Count; ++i) out += piece.Text;
  }
  out += kLineEnd;
}

// A name from the data file goes into a file that boards send to callers:
// a control byte in it would reach their terminals as one.
std::string ShownName(const CountedString<30>& name) {
  std::string text = util::Printable(name.Text());
  if (text.size() < kNameWidth) text.append(kNameWidth - text.size(), ' ');
  return text;
}

std::string PaddedScore(const Real6& score) { return util::PadLeft(ScoreText(score), kScoreWidth); }

void AppendPlace(std::string& out, const HighScoreTable& table, size_t place) {
  const PlaceStyle& style = kPlaces[place];
  out += kPlaceLeftEdge;
  out += style.Number;
  out += style.NameColor;
  out += ShownName(table.Names[place]);
  out += kDollar;
  out += style.NameColor;
  out += PaddedScore(table.Scores[place]);
  out += kPlaceRightEdge;
  out += kLineEnd;
}

// The notice while the bulletin is written.
constexpr screen::NoticeLine kWritingLines[] = {{5, "Writing Bulletins...   Please Hold...."}};
constexpr screen::NoticeBox kWritingBox{12, 2, 73, 9, 4, 6, kWritingLines};

}  // namespace

std::string TopTenBulletin(const HighScoreTable& table) {
  std::string out;
  for (Line line : kHeadLines) AppendLine(out, line);
  for (size_t place = 0; place < kPlaces.size(); ++place) AppendPlace(out, table, place);
  for (Line line : kTailLines) AppendLine(out, line);
  return out;
}

void ShowWritingBulletins() {
  screen::ClearScreen();
  screen::NewLine();
  screen::DrawNoticeBox(kWritingBox);
  door::DoorGotoXY(1, static_cast<int16_t>(kWritingBox.Bottom));
}

// Replaced in one step: until then a board reading it gets the whole of
// the old one.
void WriteTopTenBulletin() {
  const std::string text = TopTenBulletin(TopTen.HighScores);
  ReplaceFile(kBulletinFile, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

}  // namespace records
