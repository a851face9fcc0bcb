// An installation in a scratch directory, the records it starts from, and
// zembrit-data run on it with the tests answering whether an entry may be
// written.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "records/installation_check.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"
#include "support/stored_records.h"
#include "tools/data_tool.h"

namespace tools {

using Bytes = std::string;
using R6 = std::array<uint8_t, 6>;

// ---- Records written by hand from the byte tables ---------------------------

inline constexpr R6 kZero{0, 0, 0, 0, 0, 0};
inline constexpr R6 k100{0x87, 0, 0, 0, 0, 0x48};
inline constexpr R6 k5000{0x8D, 0, 0, 0, 0x40, 0x1C};
inline constexpr R6 k12345{0x8E, 0, 0, 0, 0xE4, 0x40};
inline constexpr R6 kMinusOne{0x81, 0, 0, 0, 0, 0x80};
inline constexpr R6 kTwelveAndAHalf{0x84, 0, 0, 0, 0, 0x48};
inline constexpr R6 kAHalf{0x80, 0, 0, 0, 0, 0};

// The settings of the installation the tests start from.
inline const support::StoredStats kGoodStats{1, 255, 10, k12345, "Dana Whitfield", "Jan", "01/15/24", 11};

// ---- An installation in a scratch directory ---------------------------------

class DataToolTest : public ::testing::Test {
 protected:
  DataToolTest() { std::filesystem::create_directory(dir_ / "data"); }

  void Write(const std::string& relative, const Bytes& bytes) { support::Spit(dir_ / relative, bytes); }
  // A consistent installation: two players, their top ten, settings, a champion.
  void WriteGoodInstallation() {
    using support::PlayerFileBytes;
    Write("data/Zembrit.Dat", PlayerFileBytes({{0, "Dana Whitfield", k12345, k100, 3, 10, 25, "01/15/24"},
                                               {1, "lee", k5000, kZero, 0, 10, 30, "Never"}}));
    Write("data/HighScor.Dat", support::TopTenBytes({{"Dana Whitfield", k12345}, {"lee", k5000}}));
    Write("data/Stats.Dat", support::StatsBytes(kGoodStats));
    Write("data/HallFame.Dat", support::HallBytes("Mar", {{2, {"Dana Whitfield", k12345}}}));
  }

  struct Run {
    int Code;
    std::string Out;
    std::string Err;
  };
  Run Tool(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = RunDataTool(args, out, err, Writable());
    return {code, out.str(), err.str()};
  }
  // Stands in for the system's answer, which is always yes for root: every
  // entry may be written but those named read-only, relative to the installation.
  records::WriteTest Writable() const {
    return [this](const std::filesystem::path& path) {
      std::error_code error;
      return std::none_of(readOnly_.begin(), readOnly_.end(), [&](const std::string& entry) {
        return std::filesystem::equivalent(dir_ / entry, path, error);
      });
    };
  }
  // Every entry below the installation with its contents.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
      std::string contents = "<dir>";
      if (entry.is_regular_file()) {
        std::ifstream in(entry.path(), std::ios::binary);
        contents.assign(std::istreambuf_iterator<char>(in), {});
      }
      tree[std::filesystem::relative(entry.path(), dir_).string()] = contents;
    }
    return tree;
  }

  support::ScratchDir scratch_;
  const std::filesystem::path dir_ = scratch_.Path();
  std::vector<std::string> readOnly_;
};

// Some line of the text holds the pieces in this order.
inline bool HasLine(const std::string& text, const std::vector<std::string>& pieces) {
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

}  // namespace tools
