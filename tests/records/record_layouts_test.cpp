#include "records/record_layouts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>

namespace records {
namespace {

// Golden records are laid down byte by byte from the layout tables, without
// the encoder.
template <size_t N>
void Place(std::array<uint8_t, N>& record, size_t offset, std::initializer_list<uint8_t> bytes) {
  for (uint8_t byte : bytes) record.at(offset++) = byte;
}

template <size_t N>
void PlaceText(std::array<uint8_t, N>& record, size_t offset, std::string_view text) {
  record.at(offset++) = static_cast<uint8_t>(text.size());
  for (char c : text) record.at(offset++) = static_cast<uint8_t>(c);
}

template <size_t N>
void PlaceReserved(std::array<uint8_t, N>& record, size_t offset) {
  for (size_t i = 0; i < 100; ++i) record.at(offset + i) = static_cast<uint8_t>(0xA0 + i);
}

Reserved ReservedPattern() {
  Reserved reserved;
  for (size_t i = 0; i < reserved.size(); ++i) reserved[i] = static_cast<uint8_t>(0xA0 + i);
  return reserved;
}

Real6 Score(double value) { return Real6::FromValue(value); }

TEST(RecordLayoutsTest, PlayerRecordMatchesItsByteTable) {
  std::array<uint8_t, 162> golden{};
  Place(golden, 0, {0x45, 0x23, 0x01, 0x00});
  PlaceText(golden, 4, "John Smith");
  Place(golden, 35, {0x8D, 0x00, 0x00, 0x00, 0x40, 0x1C});
  Place(golden, 41, {0x87, 0x00, 0x00, 0x00, 0x00, 0x48});
  Place(golden, 47, {0x03, 0x00});
  Place(golden, 49, {0xFE, 0xFF});
  Place(golden, 51, {0x1E, 0x00});
  PlaceText(golden, 53, "01/02/93");
  PlaceReserved(golden, 62);

  PlayerRecord read;
  Decode(golden, read);
  EXPECT_EQ(read.RecordIndex, 0x12345);
  EXPECT_EQ(read.Name.Text(), "John Smith");
  EXPECT_EQ(read.TotalScore.Value(), 5000);
  EXPECT_EQ(read.TodayScore.Value(), 100);
  EXPECT_EQ(read.RoundsPlayed, 3);
  EXPECT_EQ(read.RoundsAllowed, -2);
  EXPECT_EQ(read.MinutesToday, 30);
  EXPECT_EQ(read.LastPlayed.Text(), "01/02/93");
  EXPECT_EQ(read.Reserved, ReservedPattern());

  PlayerRecord built;
  built.RecordIndex = 0x12345;
  built.Name.Assign("John Smith");
  built.TotalScore = Score(5000);
  built.TodayScore = Score(100);
  built.RoundsPlayed = 3;
  built.RoundsAllowed = -2;
  built.MinutesToday = 30;
  built.LastPlayed.Assign("01/02/93");
  built.Reserved = ReservedPattern();
  std::array<uint8_t, 162> written{};
  Encode(built, written);
  EXPECT_EQ(written, golden);
}

TEST(RecordLayoutsTest, HighScoreTableMatchesItsByteTable) {
  std::array<uint8_t, 470> golden{};
  PlaceText(golden, 0, "Ann");
  PlaceText(golden, 31, "Bob");
  PlaceText(golden, 279, "No-One");
  Place(golden, 310, {0x8E, 0x00, 0x00, 0x00, 0xE4, 0x40});
  Place(golden, 316, {0x8D, 0x00, 0x00, 0x00, 0x40, 0x1C});
  Place(golden, 364, {0x81, 0x00, 0x00, 0x00, 0x00, 0x80});
  PlaceReserved(golden, 370);

  HighScoreTable read;
  Decode(golden, read);
  EXPECT_EQ(read.Names[0].Text(), "Ann");
  EXPECT_EQ(read.Names[1].Text(), "Bob");
  EXPECT_EQ(read.Names[5].Text(), "");
  EXPECT_EQ(read.Names[9].Text(), "No-One");
  EXPECT_EQ(read.Scores[0].Value(), 12345);
  EXPECT_EQ(read.Scores[1].Value(), 5000);
  EXPECT_EQ(read.Scores[5].Value(), 0);
  EXPECT_EQ(read.Scores[9].Value(), -1);
  EXPECT_EQ(read.Reserved, ReservedPattern());

  HighScoreTable built;
  built.Names[0].Assign("Ann");
  built.Names[1].Assign("Bob");
  built.Names[9].Assign("No-One");
  built.Scores[0] = Score(12345);
  built.Scores[1] = Score(5000);
  built.Scores[9] = Score(-1);
  built.Reserved = ReservedPattern();
  std::array<uint8_t, 470> written{};
  Encode(built, written);
  EXPECT_EQ(written, golden);
}

TEST(RecordLayoutsTest, DailyStatsMatchesItsByteTable) {
  std::array<uint8_t, 391> golden{};
  Place(golden, 0, {0x01});
  Place(golden, 1, {0xFF, 0x00});
  Place(golden, 3, {0x0A, 0x00});
  Place(golden, 5, {0x8D, 0x00, 0x00, 0x00, 0x40, 0x1C});
  PlaceText(golden, 11, "No-One");
  PlaceText(golden, 267, "Jan");
  PlaceText(golden, 278, "12/31/99");
  Place(golden, 289, {0x0B, 0x00});
  PlaceReserved(golden, 291);

  DailyStats read;
  Decode(golden, read);
  EXPECT_EQ(read.BellsOn, 1);
  EXPECT_EQ(read.SysopLevel, 255);
  EXPECT_EQ(read.TurnsPerDay, 10);
  EXPECT_EQ(read.TodayHighScore.Value(), 5000);
  EXPECT_EQ(read.TodayHighName.Text(), "No-One");
  EXPECT_EQ(read.CreatedMonth.Text(), "Jan");
  EXPECT_EQ(read.LastDay.Text(), "12/31/99");
  EXPECT_EQ(read.DataVersion, 11);
  EXPECT_EQ(read.Reserved, ReservedPattern());

  DailyStats built;
  built.BellsOn = 1;
  built.SysopLevel = 255;
  built.TurnsPerDay = 10;
  built.TodayHighScore = Score(5000);
  built.TodayHighName.Assign("No-One");
  built.CreatedMonth.Assign("Jan");
  built.LastDay.Assign("12/31/99");
  built.DataVersion = 11;
  built.Reserved = ReservedPattern();
  std::array<uint8_t, 391> written{};
  Encode(built, written);
  EXPECT_EQ(written, golden);
}

TEST(RecordLayoutsTest, HallOfFameMatchesItsByteTable) {
  std::array<uint8_t, 548> golden{};
  PlaceText(golden, 0, "Feb");
  PlaceText(golden, 4, "Ann");
  PlaceText(golden, 35, "No-one");
  PlaceText(golden, 345, "Zed");
  Place(golden, 376, {0x87, 0x00, 0x00, 0x00, 0x00, 0x48});
  Place(golden, 442, {0x8E, 0x00, 0x00, 0x00, 0xE4, 0x40});
  PlaceReserved(golden, 448);

  HallOfFame read;
  Decode(golden, read);
  EXPECT_EQ(read.Month.Text(), "Feb");
  EXPECT_EQ(read.Names[0].Text(), "Ann");
  EXPECT_EQ(read.Names[1].Text(), "No-one");
  EXPECT_EQ(read.Names[11].Text(), "Zed");
  EXPECT_EQ(read.Scores[0].Value(), 100);
  EXPECT_EQ(read.Scores[1].Value(), 0);
  EXPECT_EQ(read.Scores[11].Value(), 12345);
  EXPECT_EQ(read.Reserved, ReservedPattern());

  HallOfFame built;
  built.Month.Assign("Feb");
  built.Names[0].Assign("Ann");
  built.Names[1].Assign("No-one");
  built.Names[11].Assign("Zed");
  built.Scores[0] = Score(100);
  built.Scores[11] = Score(12345);
  built.Reserved = ReservedPattern();
  std::array<uint8_t, 548> written{};
  Encode(built, written);
  EXPECT_EQ(written, golden);
}

// Reading any bytes and writing the record back gives the same bytes, with
// every byte of the record tried at every value.
template <typename Record, size_t N>
void ExpectEveryByteKept() {
  std::mt19937 random(N);
  std::array<uint8_t, N> bytes;
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  for (size_t i = 0; i < N; ++i) {
    const uint8_t original = bytes[i];
    for (int value = 0; value < 256; ++value) {
      bytes[i] = static_cast<uint8_t>(value);
      Record record;
      Decode(bytes, record);
      std::array<uint8_t, N> written{};
      Encode(record, written);
      ASSERT_EQ(written, bytes) << "byte " << i << " = " << value;
    }
    bytes[i] = original;
  }
}

TEST(RecordLayoutsTest, AnyBytesReadAndWrittenBackAreUnchanged) {
  ExpectEveryByteKept<PlayerRecord, kPlayerRecordSize>();
  ExpectEveryByteKept<HighScoreTable, kHighScoreTableSize>();
  ExpectEveryByteKept<DailyStats, kDailyStatsSize>();
  ExpectEveryByteKept<HallOfFame, kHallOfFameSize>();
}

TEST(RecordLayoutsTest, ALengthByteOverTheCapacityReadsAsTheCapacity) {
  std::array<uint8_t, 162> bytes;
  bytes.fill('x');
  bytes[4] = 200;   // Name, capacity 30
  bytes[53] = 255;  // LastPlayed, capacity 8
  PlayerRecord record;
  Decode(bytes, record);
  EXPECT_EQ(record.Name.Text(), std::string(30, 'x'));
  EXPECT_EQ(record.Name.StoredLength(), 200);
  EXPECT_EQ(record.LastPlayed.Text(), std::string(8, 'x'));

  std::array<uint8_t, 548> hall{};
  hall[0] = 4;  // Month, capacity 3
  Place(hall, 1, {'M', 'a', 'r'});
  HallOfFame read;
  Decode(hall, read);
  EXPECT_EQ(read.Month.Text(), "Mar");
}

TEST(RecordLayoutsTest, ANonZeroBooleanByteIsKeptAsRead) {
  std::array<uint8_t, 391> bytes{};
  bytes[0] = 0x7F;
  DailyStats stats;
  Decode(bytes, stats);
  EXPECT_NE(stats.BellsOn, 0);
  std::array<uint8_t, 391> written{};
  Encode(stats, written);
  EXPECT_EQ(written[0], 0x7F);
}

}  // namespace
}  // namespace records
