#include "records/data_files.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <optional>
#include <vector>
#include <algorithm>
#include <system_error>

#include "door/program_end.h"

namespace records {

namespace {

constexpr int kReadPastEnd = 100;
constexpr int kWriteIncomplete = 101;

// The error number of the failure just seen; a run-time error never carries
// 0, which would read as an orderly end.
int LastError() { return errno != 0 ? errno : EIO; }

// Every read and write starts with a seek to its record, so a stream that
// was last written is never read without one in between.
void SeekRecord(std::FILE* file, int32_t index, size_t recordSize, const std::string& path) {
  const long long offset = static_cast<long long>(index) * static_cast<long long>(recordSize);
  errno = 0;
  if (file == nullptr) FileError(EBADF, "seek " + path);
  if (index < 0 || offset > LONG_MAX) FileError(EINVAL, "seek " + path);
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) FileError(LastError(), "seek " + path);
}

namespace fs = std::filesystem;

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The entry of the folder whose name is this part in another case; of
// several, the first in byte order, so a folder always gives the same one.
std::optional<std::string> OtherCase(const fs::path& folder, const std::string& part) {
  std::optional<std::string> found;
  std::error_code error;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
       it.increment(error)) {
    std::string name = it->path().filename().string();
    if (SameIgnoringCase(name, part) && (!found || name < *found)) found = name;
  }
  return found;
}

}  // namespace

std::string OnDisk(std::string_view path) {
  fs::path resolved;
  for (const fs::path& part : fs::path(path)) {
    fs::path next = resolved / part;
    if (!Exists(next) && part != "." && part != "..") {
      if (std::optional<std::string> other = OtherCase(resolved, part.string())) next = resolved / *other;
    }
    resolved = next;
  }
  return resolved.string();
}

RecordFile::RecordFile(const char* path, size_t recordSize) : path_(path), recordSize_(recordSize) {}

RecordFile::~RecordFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool RecordFile::TryOpen() {
  if (file_ != nullptr) std::fclose(file_);
  errno = 0;
  path_ = OnDisk(path_);
  file_ = std::fopen(path_.c_str(), "r+b");
  return file_ != nullptr;  // errno tells the caller why not
}

void RecordFile::OpenOrCreate() {
  if (TryOpen()) return;
  // Only a missing file is created: an existing one that cannot be opened
  // must never be truncated.
  if (errno != ENOENT) FileError(LastError(), "open " + path_);
  Create();
}

void RecordFile::Create() {
  if (file_ != nullptr) std::fclose(file_);
  errno = 0;
  path_ = OnDisk(path_);
  file_ = std::fopen(path_.c_str(), "w+b");
  if (file_ == nullptr) FileError(LastError(), "create " + path_);
}

int32_t RecordFile::RecordCount() {
  errno = 0;
  if (file_ == nullptr) FileError(EBADF, "size " + path_);
  if (std::fseek(file_, 0, SEEK_END) != 0) FileError(LastError(), "seek " + path_);
  const long size = std::ftell(file_);
  if (size < 0) FileError(LastError(), "size " + path_);
  const auto count = static_cast<unsigned long>(size) / recordSize_;
  return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

void RecordFile::Read(int32_t index, std::span<uint8_t> record) {
  SeekRecord(file_, index, recordSize_, path_);
  if (std::fread(record.data(), 1, record.size(), file_) != record.size()) {
    FileError(std::ferror(file_) != 0 ? LastError() : kReadPastEnd, "read " + path_);
  }
}

void RecordFile::Write(int32_t index, std::span<const uint8_t> record) {
  SeekRecord(file_, index, recordSize_, path_);
  // Flushed at once, so that a full disk is reported by the write itself.
  if (std::fwrite(record.data(), 1, record.size(), file_) != record.size() || std::fflush(file_) != 0) {
    FileError(kWriteIncomplete, "write " + path_);
  }
}

void RecordFile::Close() {
  if (file_ == nullptr) return;
  std::FILE* file = file_;
  file_ = nullptr;
  errno = 0;
  if (std::fclose(file) != 0) FileError(LastError(), "close " + path_);
}

namespace quiet {

bool HoldsARecord(const char* path, size_t recordSize) {
  try {
    RecordFile file(path, recordSize);
    if (!file.TryOpen()) return false;
    bool whole = file.RecordCount() >= 1;
    file.Close();
    return whole;
  } catch (const door::RunTimeError&) {
    return true;
  }
}

void CreateEmpty(const char* path) {
  try {
    RecordFile file(path, 1);
    file.Create();
    file.Close();
  } catch (const door::RunTimeError&) {
  }
}

bool ReadRecord(const char* path, int32_t index, std::span<uint8_t> record) {
  std::vector<uint8_t> bytes(record.size());
  try {
    RecordFile file(path, record.size());
    if (!file.TryOpen()) return false;
    file.Read(index, bytes);
    file.Close();
  } catch (const door::RunTimeError&) {
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), record.begin());
  return true;
}

void WriteRecord(const char* path, std::span<const uint8_t> record) {
  try {
    RecordFile file(path, record.size());
    if (!file.TryOpen()) return;
    file.Write(0, record);
    file.Close();
  } catch (const door::RunTimeError&) {
  }
}

}  // namespace quiet

bool RemoveFile(const char* path) { return std::remove(OnDisk(path).c_str()) == 0; }

// Any entry of that name counts, as a directory search finds it: a directory
// too, and a link whatever it points to.
bool FileExists(const char* path) {
  return Exists(OnDisk(path));
}

void FileError(int code, const std::string& what) { throw door::RunTimeError{code, what}; }

}  // namespace records
