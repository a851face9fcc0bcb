#include "records/misplaced_entries.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "door/file_names.h"
#include "records/busy_lock.h"
#include "records/data_files.h"
#include "records/shown_text.h"

namespace records {

namespace fs = std::filesystem;

namespace {

struct Kind {
  fs::file_type Type;
  const char* Name;
};

constexpr Kind kKinds[] = {
    {fs::file_type::not_found, "nothing"},     {fs::file_type::regular, "a file"},
    {fs::file_type::directory, "a directory"}, {fs::file_type::symlink, "a link"},
    {fs::file_type::fifo, "a FIFO"},           {fs::file_type::character, "a character device"},
    {fs::file_type::block, "a block device"},  {fs::file_type::socket, "a socket"},
};

std::string_view KindName(fs::file_type type) {
  for (const Kind& kind : kKinds) {
    if (kind.Type == type) return kind.Name;
  }
  return "something that cannot be reached";
}

struct DataFile {
  const char* Path;
  const char* Role;
};

constexpr DataFile kDataFiles[] = {
    {kPlayerFile, "the player file"},           {kHighScoreFile, "the top-ten file"}, {kStatsFile, "the stats file"},
    {kHallOfFameFile, "the hall-of-fame file"}, {kBusyFile, "the lock file"},
};

}  // namespace

std::string Misplaced(const fs::path& path, fs::file_type wanted) {
  std::error_code error;
  fs::file_type own = fs::symlink_status(path, error).type();
  if (own == wanted) return {};
  if (own != fs::file_type::symlink) return std::string(KindName(own));
  fs::file_type target = fs::status(path, error).type();
  if (target == wanted) return {};
  std::string link = "a link to " + std::string(KindName(target));
  fs::path to = fs::read_symlink(path, error);
  return error ? link : link + " (" + ShownPath(to) + ")";
}

// The data directory is listed once for all of its files.
void RequireDataFiles() {
  const fs::path folder = OnDisk(kDataDirectory);
  const door::FolderNames names(folder.string());
  for (const DataFile& file : kDataFiles) {
    const std::optional<std::string> entry = names.Find(fs::path(file.Path).filename().string());
    if (!entry) continue;  // a missing file is made when needed
    const fs::path path = folder / *entry;
    std::error_code error;
    const fs::file_type type = fs::status(path, error).type();
    // A missing file (a link to nothing too) is made when needed; what cannot
    // be looked at is reported by the open that needs it.
    if (error || type == fs::file_type::regular) continue;
    const int code = type == fs::file_type::directory ? EISDIR : EINVAL;
    FileError(code, "open " + ShownPath(path) + ": " + Misplaced(path, fs::file_type::regular) + " where " + file.Role +
                        " should be");
  }
}

}  // namespace records
