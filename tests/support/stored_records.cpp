#include "support/stored_records.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace support {

namespace {

void Put(std::string& bytes, size_t offset, std::string_view field) {
  std::copy(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

void PutScore(std::string& bytes, size_t offset, const StoredScore& score) {
  std::copy(score.Bytes.begin(), score.Bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

void PutCounted(std::string& bytes, size_t offset, std::string_view text, int length = -1) {
  bytes[offset] = static_cast<char>(length < 0 ? text.size() : static_cast<size_t>(length));
  Put(bytes, offset + 1, text);
}

}  // namespace

// The exponent byte is 129 plus the place of the top bit; the 39 bits below
// that bit follow, least significant byte first, with the sign bit clear.
std::string WholeScore(uint32_t n) {
  std::string bytes(6, '\0');
  if (n == 0) return bytes;
  int top = 31 - std::countl_zero(n);
  uint64_t field = (uint64_t{n} << (39 - top)) & ((uint64_t{1} << 39) - 1);
  bytes[0] = static_cast<char>(129 + top);
  for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<char>(field >> (8 * i));
  return bytes;
}

std::string LittleEndian(int64_t value, int size) {
  std::string bytes(static_cast<size_t>(size), '\0');
  for (int i = 0; i < size; ++i)
    bytes[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint64_t>(value) >> (8 * i));
  return bytes;
}

std::string Counted(std::string_view text) { return static_cast<char>(text.size()) + std::string(text); }

StoredScore::StoredScore(uint32_t whole) {
  const std::string bytes = WholeScore(whole);
  std::copy(bytes.begin(), bytes.end(), Bytes.begin());
}

StoredScore::StoredScore(const std::array<uint8_t, 6>& bytes) : Bytes(bytes) {}

// The offsets are the layout tables' own.

std::string PlayerBytes(const StoredPlayer& p) {
  std::string bytes(kStoredPlayerSize, p.Fill);
  Put(bytes, 0, LittleEndian(p.RecordIndex, 4));
  PutCounted(bytes, 4, p.Name, p.NameLength);
  PutScore(bytes, 35, p.Total);
  PutScore(bytes, 41, p.Today);
  Put(bytes, 47, LittleEndian(p.Played, 2));
  Put(bytes, 49, LittleEndian(p.Allowed, 2));
  Put(bytes, 51, LittleEndian(p.Minutes, 2));
  PutCounted(bytes, 53, p.LastPlayed, p.LastPlayedLength);
  return bytes;
}

std::string PlayerFileBytes(const std::vector<StoredPlayer>& players) {
  std::string file;
  for (const StoredPlayer& p : players) file += PlayerBytes(p);
  return file;
}

std::string StatsBytes(const StoredStats& s) {
  std::string bytes(kStoredStatsSize, s.Fill);
  bytes[0] = static_cast<char>(s.BellsOn);
  Put(bytes, 1, LittleEndian(s.SysopLevel, 2));
  Put(bytes, 3, LittleEndian(s.TurnsPerDay, 2));
  PutScore(bytes, 5, s.HighScore);
  PutCounted(bytes, 11, s.HighName);
  PutCounted(bytes, 267, s.CreatedMonth);
  PutCounted(bytes, 278, s.LastDay, s.LastDayLength);
  Put(bytes, 289, LittleEndian(s.DataVersion, 2));
  return bytes;
}

std::string TopTenBytes(const std::vector<StoredPlace>& places, char fill, char reserved) {
  std::string bytes(kStoredTopTenSize, fill);
  std::fill(bytes.begin() + 370, bytes.end(), reserved);
  for (size_t k = 0; k < 10; ++k) {
    const StoredPlace place = k < places.size() ? places[k] : StoredPlace{"No-One", 0};
    PutCounted(bytes, 31 * k, place.Name);
    PutScore(bytes, 310 + 6 * k, place.Score);
  }
  return bytes;
}

std::string HallBytes(std::string_view month, const StoredChampions& champions, char fill, int monthLength) {
  std::string bytes(kStoredHallSize, fill);
  PutCounted(bytes, 0, month, monthLength);
  for (int m = 1; m <= 12; ++m) {
    auto found = champions.find(m);
    bytes = WithChampion(std::move(bytes), m, found != champions.end() ? found->second : StoredChampion{"No-one", 0});
  }
  return bytes;
}

std::string WithChampion(std::string hall, int month, const StoredChampion& champion) {
  const size_t entry = static_cast<size_t>(month - 1);
  PutCounted(hall, 4 + 31 * entry, champion.Name);
  PutScore(hall, 376 + 6 * entry, champion.Score);
  return hall;
}

}  // namespace support
