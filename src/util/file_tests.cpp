#include "util/file_tests.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace util {

namespace {

constexpr size_t kDirectoryLimit = 67;  // the longest directory the test looks at

// "*" any run of characters, "?" any one.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  size_t p = 0;
  size_t n = 0;
  size_t star = std::string_view::npos;
  size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool AnyEntryMatches(const std::filesystem::path& pattern) {
  std::string last = pattern.filename().string();
  if (last.find_first_of("*?") == std::string::npos) return false;
  std::filesystem::path parent = pattern.has_parent_path() ? pattern.parent_path() : ".";
  std::error_code error;
  for (std::filesystem::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
    if (MatchesPattern(last, it->path().filename().string())) return true;
  }
  return false;
}

}  // namespace

std::string PlatformPath(std::string_view path) {
  std::string name(path);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

// DOS reads "dir." as "dir" and "dir\." as the directory itself; here the
// name is tested as it is, with "." only after a trailing separator.
bool DirExists(std::string_view path) {
  std::string name = PlatformPath(path.substr(0, kDirectoryLimit));
  if (name.empty() || name.back() == '/') name += '.';
  std::error_code error;
  return std::filesystem::is_directory(name, error);
}

// Any entry counts, as a directory search with every attribute finds it: a
// directory, a link whatever it points to, a pattern that matches something.
bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  std::filesystem::path path = PlatformPath(name);
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) return true;
  return AnyEntryMatches(path);
}

}  // namespace util
